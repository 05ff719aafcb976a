// Building an updated page from files, the way page 3, the embedded
// write-back and skelvane-cli all do it: the script template and the page
// read, the build request filled, the page built.
#pragma once

#include <string>
#include <vector>

#include "output/page_builder.h"
#include "output/page_change.h"
#include "page/form_numbering.h"

namespace skelvane {

struct BuildOutcome {
  enum Kind { kBuilt, kRefused, kFileError };
  Kind kind = kRefused;
  std::string page;     // kBuilt: the updated page, byte for byte
  std::string message;  // otherwise: what to tell the user
  std::string reason;   // kFileError: the system's reason ("Permission denied"); else empty
  std::vector<PageChange> changes;  // kBuilt: what the build changed, in page order
  // kBuilt: the line end the page as read uses most, for lines typed into
  // the result (see EditedResult).
  std::string line_end;
};

// Reads the template, then the page afresh, and builds. A file that cannot
// be read gives kFileError with its "Cannot open file PATH" and the reason
// (see FileError); a page the builder refuses gives kRefused and the
// builder's message.
[[nodiscard]] BuildOutcome BuildFromFiles(const std::string& template_path,
                                          const std::string& page_path, BuildChoices choices);

// The same for a page already read; `forms`, when given, are NumberForms of
// this very text, so that a big page is not numbered twice.
[[nodiscard]] BuildOutcome BuildFromPage(const std::string& template_path, std::string page,
                                         const std::vector<FormTag>* forms,
                                         BuildChoices choices);

// The same with the template's text already read (skelvane-cli's
// --template -, read once for all pages); never kFileError.
[[nodiscard]] BuildOutcome BuildWithTemplate(const std::string& script_template, std::string page,
                                             const std::vector<FormTag>* forms,
                                             BuildChoices choices);

}  // namespace skelvane
