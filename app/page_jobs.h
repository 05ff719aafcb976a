// The wizard's long steps as plain functions: loading a page, building the
// updated page, saving it, writing it back for the sibling editor. They touch no
// widget, so they run on a worker thread (app/background.h); the
// multiple-forms question comes in as a callback that the caller answers
// on the window's thread. Results and messages are those the window shows.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/text_codec.h"
#include "job/build_job.h"
#include "rules/rule_list.h"

namespace skelvane {

// Gets the decoded tag texts of the forms it can offer and the form
// selected so far; returns the form chosen (see job/page_loader.h).
using TagChooser = std::function<int(const QStringList& tag_texts, int selected)>;

struct PageLoad {
  enum Kind { kLoaded, kUnreadable, kNoForm, kFileError };
  Kind kind = kFileError;
  QString message;  // but for kLoaded: what to tell the user
  TextCodec codec = TextCodec::kUtf8;  // but for kFileError: the page's
  int selected_form = 1;               // kLoaded
  QStringList fields;                  // kLoaded, decoded
  RuleList rules;                      // kLoaded
};

// Reads the page at `path` (the file system's bytes) and loads it.
[[nodiscard]] PageLoad LoadPageJob(const std::string& path, int selected_before,
                                   const TagChooser& choose);

struct PageBuild {
  BuildOutcome outcome;
  TextCodec codec = TextCodec::kUtf8;  // of the built page
  // With `for_box` and a built page: the text the result box shows (see
  // BoxText), and where each change's result range stands in it.
  QString box_text;
  std::vector<BoxSpan> change_spans;
  // The refusal has been put to the user as a question: no message box
  // tells it again.
  bool told = false;
};

[[nodiscard]] PageBuild BuildPageJob(const std::string& template_path, const std::string& page_path,
                                     BuildChoices choices, bool for_box);

struct PageSave {
  bool written = false;
  QString message;  // when not written: why
  // Written: hard links of the file replaced besides the one written,
  // which keep the old page.
  size_t other_links = 0;
  // When that is why: the first character of the edited text that the
  // page's encoding cannot hold, and where it stands.
  QString unencodable;
  qsizetype unencodable_at = -1;
};

// Saves the updated page to `path`: `built` as the engine made it, or with
// `edited` (the result box's text, each line end "\n") the built page as
// edited (see output/edited_result.h), in `codec`. An edited text that
// holds a character `codec` cannot hold writes nothing, as Add refuses it.
[[nodiscard]] PageSave SavePageJob(const std::string& path,
                                   std::shared_ptr<const std::string> built,
                                   std::optional<QString> edited, TextCodec codec,
                                   const std::string& line_end);

struct WriteBack {
  bool written = false;
  size_t other_links = 0;  // written: see PageSave
  QString write_error;    // when not written
  QString profile_error;  // written, but val_comp could not be recorded
};

// A line for the message after a write that left `other_links` hard links
// with the old page; empty for none.
[[nodiscard]] QString OtherLinksNote(size_t other_links);

// Writes the updated page over the editor's page and records val_comp=1 in
// the editor's settings file.
[[nodiscard]] WriteBack WriteBackJob(const std::string& path, const std::string& bytes);

}  // namespace skelvane
