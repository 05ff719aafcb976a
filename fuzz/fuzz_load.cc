// Loading any bytes as a page: the form numbering, the loader and the field
// scan must not crash, and must agree with each other.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "job/page_loader.h"
#include "page/bytes.h"
#include "page/field_scan.h"
#include "page/form_numbering.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The dialog's answer comes from the input too, so every choice is tried,
  // including one past the choosable forms.
  const int choice = size == 0 ? 1 : 1 + data[0] % 4;

  const std::string_view page = input;
  const std::vector<skelvane::FormTag> forms = skelvane::NumberForms(page);
  for (const skelvane::FormTag& form : forms) {
    Check(form.lt < form.gt && form.gt < page.size());
    Check(page[form.lt] == '<' && page[form.gt] == '>');
  }

  const skelvane::LoadedPage loaded =
      skelvane::LoadPage(input, 1, [choice](const std::vector<std::string_view>& tags, int) {
        Check(!tags.empty() && tags.size() <= skelvane::kMaxChoosableForm);
        return choice;
      });
  // A page in a wide encoding is refused before anything is read.
  if (loaded.kind == skelvane::LoadedPage::kUnreadable) {
    Check(!loaded.message.empty() && loaded.forms.empty() && loaded.fields.empty() && loaded.rules.empty());
    return 0;
  }
  Check(loaded.forms.size() == forms.size());
  Check(loaded.rules.rules().size() == loaded.rules.display().size());

  // Each name is listed once.
  const std::set<std::string> distinct(loaded.fields.begin(), loaded.fields.end());
  Check(distinct.size() == loaded.fields.size());

  // The loader scans the chosen form's text, or the whole page for a number
  // that names no form; scanning that text again gives the same list.
  if (loaded.forms.empty()) {
    Check(loaded.kind == skelvane::LoadedPage::kNoForm && loaded.fields.empty());
  } else if (loaded.selected_form >= 1 && static_cast<size_t>(loaded.selected_form) <= loaded.forms.size()) {
    const std::string_view form_text = page.substr(forms[loaded.selected_form - 1].lt);
    Check(skelvane::ScanFields(form_text) == loaded.fields);
  } else {
    Check(skelvane::ScanFields(page) == loaded.fields);
  }
  const std::vector<std::string> whole = skelvane::ScanFields(input);
  Check(std::set<std::string>(whole.begin(), whole.end()).size() == whole.size());
  return 0;
}
