#include "job/page_loader.h"

#include "page/bytes.h"
#include "page/field_scan.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"
#include "rules/stored_rules.h"

namespace skelvane {

namespace {

LoadedPage Load(std::string_view page, int selected_before, const FormChooser& choose,
                bool scan_fields) {
  LoadedPage loaded;
  loaded.selected_form = selected_before;
  loaded.unreadable = UnreadableEncodingMessage(page);
  if (loaded.unreadable) return loaded;
  loaded.forms = NumberForms(page);
  const std::vector<FormTag>& forms = loaded.forms;
  if (forms.empty()) return loaded;

  if (HoldsSeveralForms(forms)) {
    std::vector<std::string_view> tag_texts;
    for (size_t i = 0; i < forms.size() && i < kMaxChoosableForm; ++i) {
      tag_texts.push_back(FormTagText(page, forms[i]));
    }
    loaded.selected_form = choose ? choose(tag_texts, selected_before) : selected_before;
  } else {
    loaded.selected_form = 1;
  }

  RestoreRules(page, &loaded.rules);
  if (!scan_fields) return loaded;

  // A number that names no form scans the whole page.
  std::string_view form_text = page;
  if (loaded.selected_form >= 1 && static_cast<size_t>(loaded.selected_form) <= forms.size()) {
    form_text = page.substr(forms[loaded.selected_form - 1].lt);
  }
  loaded.fields = ScanFields(form_text);
  return loaded;
}

}  // namespace

LoadedPage LoadPage(std::string_view page, int selected_before, const FormChooser& choose) {
  return Load(page, selected_before, choose, true);
}

LoadedPage LoadPageForBuild(std::string_view page, int selected_before,
                            const FormChooser& choose) {
  return Load(page, selected_before, choose, false);
}

}  // namespace skelvane
