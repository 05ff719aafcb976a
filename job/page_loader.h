// The page loader: from the bytes of a picked page to what page 1 and page 2
// show. Pure: the dialog choice comes in as a callback and nothing here
// touches a window or a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "page/form_numbering.h"
#include "rules/rule_list.h"

namespace skelvane {

// The multiple-forms dialog. Gets the tag texts of the forms it can offer
// (forms 1 to 3; later forms cannot be chosen) and the form number selected
// so far; returns the number selected afterwards (the same number when the
// user closed it without choosing).
using FormChooser =
    std::function<int(const std::vector<std::string_view>& tag_texts, int selected)>;

inline constexpr int kMaxChoosableForm = 3;

inline constexpr std::string_view kNoFormMessage =
    "Skelvane cannot find a form in your HTML page. Your page must contain a <FORM> tag!";

struct LoadedPage {
  // kUnreadable: a page in an encoding Skelvane cannot read (UTF-16,
  // UTF-32); nothing else is loaded. kNoForm: the page holds no form; the
  // stored rules and fields stay empty.
  enum Kind { kLoaded, kUnreadable, kNoForm };
  Kind kind = kLoaded;
  std::string message;  // but for kLoaded: what to tell the user
  std::vector<FormTag> forms;  // in numbering order
  // The form the wizard works on. When the page has no form it keeps the
  // number selected before the load.
  int selected_form = 1;
  std::vector<std::string> fields;
  RuleList rules;
};

// `page` is the file's bytes, every one of them: a NUL byte is a byte like
// any other. The chooser runs only when a form begins after form 1.
[[nodiscard]] LoadedPage LoadPage(std::string_view page, int selected_before,
                                  const FormChooser& choose);

// The same load without the field scan, for a build that only needs the
// chosen form and the stored rules.
[[nodiscard]] LoadedPage LoadPageForBuild(std::string_view page, int selected_before,
                                          const FormChooser& choose);

// Only the forms, numbered, for a listing of them: no dialog, no rules, no
// fields; kind and message as LoadPage gives them.
[[nodiscard]] LoadedPage LoadForms(std::string_view page);

}  // namespace skelvane
