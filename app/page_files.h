// Where pages come from and go besides Select's dialog: the pages opened
// lately (kept in skelvane.ini, section [Recent]), a page dropped on the
// window, and the name Save As offers. Paths are the file system's bytes.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop.h"

class QMimeData;

namespace skelvane {

inline constexpr std::string_view kRecentSection = "Recent";
inline constexpr size_t kRecentPageCount = 5;

// The recent pages, the latest first: keys page1 to page5 of [Recent].
[[nodiscard]] std::vector<std::string> ReadRecentPages();

// `pages` with `path` in front and no second copy of it, at most
// kRecentPageCount long.
[[nodiscard]] std::vector<std::string> WithRecentPage(std::vector<std::string> pages,
                                                      const std::string& path);

// Puts `path` in front of the recent pages. A path with a line break cannot
// be kept in a profile and is left out; a failed write costs only the list.
void RememberPage(const std::string& path);

// Where the open dialog starts: the folder of the latest recent page while
// that folder exists, else `program_folder`.
[[nodiscard]] QString OpenFolder(const std::vector<std::string>& recent,
                                 const std::string& program_folder);

// The page a drop brings: exactly one local file, else nothing.
[[nodiscard]] std::optional<std::string> DroppedPage(const QMimeData& data);

// What Save As offers for the page at `page`: its folder, its name and its
// extension, so that keeping the name replaces the page.
//   "/site/kontakt.php" -> {"/site", "kontakt.php", "php"}
//   "/site/README"      -> {"/site", "README", "htm"}
[[nodiscard]] SaveOffer SaveOfferFor(const std::string& page);

// The folder and the file name of the page at `page`, as Try Offline
// serves them (app/try_server.h):
//   "/site/order form.htm" -> {"/site", "order form.htm"}
//   "/order.htm"           -> {"/", "order.htm"}
//   "order.htm"            -> {"", "order.htm"}   (the working folder)
struct PageFolder {
  std::string folder;
  std::string name;
};
[[nodiscard]] PageFolder PageFolderOf(const std::string& page);

// The file Save As writes for the path chosen in its dialog: a name without
// an extension gets `suffix` ("/site/neu" -> "/site/neu.php"), unless it
// names a folder. A name that holds "*" or "?" gets nothing: dialogs and
// shells read these as patterns, and the name is a slip ("kontakt.htm*").
[[nodiscard]] std::optional<QString> SaveTarget(const QString& chosen, const QString& suffix);

}  // namespace skelvane
