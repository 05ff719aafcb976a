/*
 * Turns a page's bytes into the forms, chosen form, stored rules and field names the wizard shows.
 * Numbered refuses wide encodings and numbers the forms; Load builds on it, asking the chooser
 * only when several forms exist, then restoring rules and, unless building, scanning fields.
 */
#include "job/page_loader.h"

#include <optional>

#include "page/bytes.h"
#include "page/field_scan.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"
#include "rules/stored_rules.h"

namespace skelvane {

namespace {

// The page's forms, or why there are none to work on.
LoadedPage Numbered(std::string_view page, int selected_before) {
  LoadedPage loaded;
  loaded.selected_form = selected_before;
  // The encoding is checked before numbering, so an unreadable page carries no forms and keeps the
  // earlier selection.
  if (std::optional<std::string> unreadable = UnreadableEncodingMessage(page)) {
    loaded.kind = LoadedPage::kUnreadable;
    loaded.message = std::move(*unreadable);
    return loaded;
  }
  loaded.forms = NumberForms(page);
  if (loaded.forms.empty()) {
    loaded.kind = LoadedPage::kNoForm;
    loaded.message = kNoFormMessage;
  }
  return loaded;
}

LoadedPage Load(std::string_view page, int selected_before, const FormChooser& choose,
                bool scan_fields) {
  LoadedPage loaded = Numbered(page, selected_before);
  if (loaded.kind != LoadedPage::kLoaded) return loaded;
  const std::vector<FormTag>& forms = loaded.forms;

  if (HoldsSeveralForms(forms)) {
    std::vector<std::string_view> tag_texts;
    // At most kMaxChoosableForm tags are offered; later forms are never listed.
    for (size_t i = 0; i < forms.size() && i < kMaxChoosableForm; ++i) {
      tag_texts.push_back(FormTagText(page, forms[i]));
    }
    // Without a chooser, the selection made before the load stands.
    loaded.selected_form = choose ? choose(tag_texts, selected_before) : selected_before;
  } else {
    loaded.selected_form = 1;
  }

  // Rules are restored from the whole page, whichever form is chosen.
  RestoreRules(page, &loaded.rules);
  if (!scan_fields) return loaded;

  // A number that names no form scans the whole page.
  std::string_view form_text = page;
  if (loaded.selected_form >= 1 && static_cast<size_t>(loaded.selected_form) <= forms.size()) {
    // The scan runs from the chosen form's opening '<' to the page's end.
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

LoadedPage LoadForms(std::string_view page) { return Numbered(page, 1); }

}  // namespace skelvane
