// The copy of a page that the stand-in serves: each form that posts to the
// processor posts to the stand-in instead, and no other byte changes.
//
//   page:   <form name="order" action="https://www.skelvane.com/cgi-bin/process.cgi" method=post>
//   served: <form name="order" action="/3f1c.../submit" method=post>
//
// A form posts to the processor when its action attribute, found as the
// build finds it (output/form_tag_rewrite.cc: page/attributes.h with the
// spellings action, ACTION, Action), holds kProcessorAddress
// (output/form_tag_rewrite.h) or the same with "http:", without regard to
// ASCII case and with HTML white space around it. Forms inside comments,
// scripts and styles are no forms (page/form_numbering.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "page/form_numbering.h"

namespace skelvane {

struct ProcessorForm {
  FormTag tag;
  size_t action_begin = 0;  // the action value's bytes, quotes excluded
  size_t action_end = 0;
};

// The forms of `page` that post to the processor, in page order.
[[nodiscard]] std::vector<ProcessorForm> ProcessorForms(std::string_view page);

struct ServedCopy {
  std::string text;
  size_t forms_redirected = 0;
};

// `page` with the action value of each ProcessorForms entry replaced by
// `submit_path` (which must need no quoting: no blank, quote or ">").
[[nodiscard]] ServedCopy MakeServedCopy(std::string_view page, std::string_view submit_path);

}  // namespace skelvane
