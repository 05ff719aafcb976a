// Rewriting the chosen form's start tag for the hosted processor.
//
// The tag (up to, not including, its ">", plus one blank) loses its
// onsubmit attribute when there are rules, and its action, enctype and
// webbot-action attributes when the processor is hooked up; the processor
// action and the submit hook are appended; the hidden account field goes
// right behind the ">", replacing the one an earlier run left there.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/change_log.h"
#include "output/processor_account.h"
#include "page/form_numbering.h"

namespace skelvane {

// Where a hooked form posts, and the hidden field that names the account
// and form number there ("12864-1").
inline constexpr std::string_view kProcessorAddress =
    "https://www.skelvane.com/cgi-bin/process.cgi";
inline constexpr std::string_view kAccountFieldName = "skelvane";

inline constexpr std::string_view kProcessorActionText =
    " action=\"https://www.skelvane.com/cgi-bin/process.cgi\" ";
static_assert(kProcessorActionText.find(kProcessorAddress) != std::string_view::npos);
inline constexpr std::string_view kSubmitHookText = " onsubmit=\" return skelvane_sub()\" ";
inline constexpr std::string_view kDefaultNameText = " name=\"form1\" ";
inline constexpr std::string_view kDefaultFormName = "form1";

struct FormRewriteInput {
  int selected_form = 1;
  int account_id = 0;
  int form_number = 1;
  bool rules_present = false;
  bool embedded = false;
};

struct RewrittenTag {
  std::string form_name;
  size_t begin = 0;  // the tag's "<" in the rewritten page
  size_t end = 0;    // just behind its ">"
};

// Rewrites the selected form's tag in place; `forms` are NumberForms of
// this very text. Returns nothing, leaving the page as it was, when the
// selected form is not among them. With a log, records the tag, the field
// placed and the earlier field removed.
//
// An attribute whose value went missing in front of the appended texts
// ("<form class= action=x>" once action is removed) gets an empty value
// (class="") so that they stay attributes of their own; where nothing is
// appended, nothing is added.
[[nodiscard]] std::optional<RewrittenTag> RewriteFormTag(std::string* page,
                                                         const std::vector<FormTag>& forms,
                                                         const FormRewriteInput& in,
                                                         ChangeLog* log = nullptr);

// Removes the first attribute of `tag_text` spelt as one of `spellings`
// (tried in order) together with its value, leaving one blank. An attribute
// whose quoted value is never closed stays.
void RemoveAttribute(std::string* tag_text, std::span<const std::string_view> spellings);

// The form's name as the validation script addresses it. While the first
// name attribute (as RemoveAttribute finds it) is bare or empty, it is
// removed: browsers keep the first of same-named attributes, so it would
// hide the name read after it. Then the first name with a value is the
// name; a tag without one gets kDefaultNameText appended and is called
// "form1". `appended_at` is where this build's appended texts begin (the
// tag's size when none): when anything stands appended behind the tag's
// own text, a value missing there gets "" (see RewriteFormTag).
//   "<form name name=f "           -> "f",     tag "<form   name=f "
//   "<form name name='' "          -> "form1", tag "<form     " + kDefaultNameText
//   "<form class= name='' ", 21    -> "form1", tag "<form class=\"\"   " + kDefaultNameText
[[nodiscard]] std::string TakeFormName(std::string* tag_text, size_t appended_at);

[[nodiscard]] std::string HiddenAccountField(int account_id, int form_number);

}  // namespace skelvane
