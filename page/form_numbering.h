// Which form start tags a page holds, and how they are numbered.
//
// A form start tag is "<form" or "<FORM" (exactly these two spellings)
// followed by white space or ">", that has an end (see tag_lexer.h). Tags
// inside an HTML comment, a script element or a style element are no forms:
// pages comment old forms out and write forms from scripts.
//
// Numbering is two-pass: every "<form" in page order, then every "<FORM" in
// page order. On a page that spells all its forms alike this is page order.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace skelvane {

struct FormTag {
  size_t lt = 0;  // its "<"
  size_t gt = 0;  // the ">" that ends it
};

// The page's forms in numbering order; form number k is element k - 1.
[[nodiscard]] std::vector<FormTag> NumberForms(std::string_view page);

// The tag text the multiple-forms dialog shows: "<" through ">".
[[nodiscard]] inline std::string_view FormTagText(std::string_view page, const FormTag& form) {
  return page.substr(form.lt, form.gt + 1 - form.lt);
}

// Whether the dialog is needed: some form begins after form 1. A "<FORM"
// standing in front of the first "<form" does not count, so such a page
// works on form 1 without asking.
[[nodiscard]] bool HoldsSeveralForms(const std::vector<FormTag>& forms);

}  // namespace skelvane
