/*
 * Keeps the recent-page list in the settings profile and turns page paths into what the open
 * dialog, Save As, a drop and Try Offline need. ReadRecentPages reads keys page1 to page5 and
 * skips empty ones, WithRecentPage reorders that list, and RememberPage writes back only the keys
 * whose value changed. The rest is path handling on byte strings or QStrings and touches no file.
 */
#include "app/page_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "desktop/text_codec.h"
#include "job/settings.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace skelvane {
namespace {

// The index is zero-based: 0 gives "page1" and 4 gives "page5".
std::string RecentKey(size_t i) { return "page" + std::to_string(i + 1); }

// The profile trims blanks and quotes around a value and cuts it at a line
// break, so such a path would come back as another.
bool Keepable(std::string_view path) {
  // An empty path is refused too, since an empty value reads back as no entry.
  if (path.empty() || path.find_first_of("\r\n") != std::string_view::npos) return false;
  const std::string_view ends = " \t\"'";
  return ends.find(path.front()) == std::string_view::npos &&
         ends.find(path.back()) == std::string_view::npos;
}

}  // namespace

std::vector<std::string> ReadRecentPages() {
  std::string text;
  FileError error;
  std::vector<std::string> pages;
  // A settings file that is missing or cannot be read gives an empty list.
  if (!ReadWholeFile(ProfilePath(kSettingsFile), &text, &error)) return pages;
  for (size_t i = 0; i < kRecentPageCount; ++i) {
    std::string page = ProfileString(text, kRecentSection, RecentKey(i), "");
    if (!page.empty()) pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<std::string> WithRecentPage(std::vector<std::string> pages, const std::string& path) {
  // An existing copy moves to the front: {a, b, c} with b gives {b, a, c}. A new path pushes the
  // last one out once the list is full.
  std::erase(pages, path);
  pages.insert(pages.begin(), path);
  if (pages.size() > kRecentPageCount) pages.resize(kRecentPageCount);
  return pages;
}

void RememberPage(const std::string& path) {
  if (!Keepable(path)) return;
  // A page named relative to the folder the program started in.
  std::error_code ec;
  // On failure `ec` is set, and the path is kept as it was given.
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  const std::vector<std::string> before = ReadRecentPages();
  const std::vector<std::string> after = WithRecentPage(before, ec ? path : absolute);
  FileError error;
  for (size_t i = 0; i < after.size(); ++i) {
    // Keys whose value stays the same are not rewritten, so opening the latest page again writes
    // nothing.
    if (i < before.size() && before[i] == after[i]) continue;
    // The first failed write stops the rest, and its error is not shown.
    if (!WriteProfileString(kSettingsFile, kRecentSection, RecentKey(i), after[i], &error)) return;
  }
}

QString OpenFolder(const std::vector<std::string>& recent, const std::string& program_folder) {
  if (!recent.empty()) {
    const QFileInfo page(PathText(recent.front()));
    // When the latest page's folder is gone, the dialog starts in the program folder.
    if (page.absoluteDir().exists()) return page.absolutePath();
  }
  return PathText(program_folder);
}

SaveOffer SaveOfferFor(const std::string& page) {
  const QFileInfo file(PathText(page));
  const QString suffix = file.suffix();
  // A name without an extension is offered with "htm".
  return {file.absolutePath(), file.fileName(), suffix.isEmpty() ? QStringLiteral("htm") : suffix};
}

PageFolder PageFolderOf(const std::string& page) {
  const size_t slash = page.rfind('/');
  if (slash == std::string::npos) return {"", page};
  // A slash at the very start keeps "/" as the folder. An empty folder would mean the working
  // folder instead.
  return {page.substr(0, slash == 0 ? 1 : slash), page.substr(slash + 1)};
}

std::optional<QString> SaveTarget(const QString& chosen, const QString& suffix) {
  const QString name = QFileInfo(chosen).fileName();
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) return std::nullopt;
  // As Qt's own dialog decides; a platform's dialog may leave it to us. A
  // folder stays as chosen, for the write to refuse.
  if (name.isEmpty() || name.contains(QLatin1Char('.')) || QFileInfo(chosen).isDir()) return chosen;
  // Only a bare name without a dot gets here: "neu" gets the suffix, while "neu.bak" was returned
  // as chosen above.
  return chosen + QLatin1Char('.') + suffix;
}

std::optional<std::string> DroppedPage(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  // Several files, or one that is not local, bring no page.
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  std::string path = UrlPathBytes(urls.front());
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace skelvane
