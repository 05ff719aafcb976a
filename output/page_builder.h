// The page builder: the user's page, hooked to the processor and carrying
// the validation block, byte for byte as page 3 shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/page_change.h"
#include "page/form_numbering.h"

namespace skelvane {

inline constexpr std::string_view kMissingHeadMessage =
    "Error: Your HTML page does not contain <HEAD> or <BODY> tags. Skelvane cannot process "
    "this file.";
inline constexpr std::string_view kFormGoneMessage =
    "Skelvane cannot find the selected form in your HTML page. The page may have changed "
    "since it was loaded: please select it again.";
inline constexpr std::string_view kBlockHoldsFormMessage =
    "Skelvane cannot update this page: the validation block of an earlier run (from "
    "\"<!-- SKELVANE-BEGIN\" to \"<!-- SKELVANE-END\") holds the selected form's start tag, so "
    "removing the block would remove the form. Please repair or remove that block in your "
    "HTML page and try again.";
// A block that begins or ends inside the tag, or lies inside one of its values.
inline constexpr std::string_view kBlockCutsFormTagMessage =
    "Skelvane cannot update this page: the validation block of an earlier run (from "
    "\"<!-- SKELVANE-BEGIN\" to \"<!-- SKELVANE-END\") lies partly inside the selected form's "
    "start tag, so removing the block would remove part of the selected form's start tag. Please "
    "repair or remove that block in your HTML page and try again.";
inline constexpr std::string_view kInsertedHead = "<head>  </head>";

// What the author chose: everything a build needs besides the page and the
// script template.
struct BuildChoices {
  int selected_form = 1;
  std::string account_text;  // the account ID box as typed
  int form_number = 1;       // 1 to 10
  bool embedded = false;
  std::vector<std::string> rules;
  // On a page with neither a head end tag nor a body tag (an include file),
  // the validation block goes right in front of the form's start tag
  // instead of the build being refused; other pages take no notice.
  bool script_before_form = false;
};

struct BuildRequest {
  std::string page;                 // the page file's bytes, read afresh
  // Its forms, when the caller has numbered this very text already.
  const std::vector<FormTag>* forms = nullptr;
  std::string_view script_template; // skmodel.txt's bytes
  BuildChoices choices;
};

struct BuildResult {
  bool ok = false;
  std::string page;   // when ok
  std::string error;  // the message to show when not ok
  // When ok: what turned the request's page into `page` (see page_change.h).
  std::vector<PageChange> changes;
};

// Every byte of both texts counts, NUL bytes included. Fails, changing
// nothing, when a rule cannot travel in the page or names no field
// (WhyRuleCannotBeBuilt), the page is in an encoding Skelvane cannot read,
// the selected form is not in the page, an earlier validation block holds
// the form's start tag, or there are rules, the page has neither a head end
// tag nor a body tag and the script may not go before the form.
[[nodiscard]] BuildResult BuildUpdatedPage(BuildRequest request);

// The validation block of an earlier run, which the build removes: the
// first "<!-- SKELVANE-BEGIN" through the ">" behind the first
// "<!-- SKELVANE-END" after it; nothing when either is missing.
[[nodiscard]] std::optional<ByteRange> EarlierBlock(std::string_view page);

}  // namespace skelvane
