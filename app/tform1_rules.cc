// TForm1's page 2: the rule form, Add, Remove and the rule list.
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/tform1.h"
#include "rules/rule_type.h"
#include "rules/stored_rules.h"
#include "ui_tform1.h"

namespace skelvane {

// Takes the first selected item of ComboBox1, encoded with the page's codec. With none selected it
// sets *any to false and returns an empty string, so callers test *any rather than the text; `any`
// must not be null.
std::string TForm1::SelectedField(bool* any) const {
  const QList<QListWidgetItem*> items = ui_->ComboBox1->selectedItems();
  *any = !items.isEmpty();
  return *any ? Encode(items.first()->text(), page_codec_) : std::string();
}

// Each checked radio overwrites the type, so a later one in this order wins; with none checked the
// type keeps RuleForm's default.
RuleForm TForm1::ReadRuleForm() const {
  RuleForm f;
  if (ui_->RadioNonBlank->isChecked()) f.type = RuleType::kFilledIn;
  if (ui_->RadioEmail->isChecked()) f.type = RuleType::kEmail;
  if (ui_->RadioNumberSeq->isChecked()) f.type = RuleType::kNumberSequence;
  if (ui_->RadioNumber->isChecked()) f.type = RuleType::kNumberValue;
  f.min = Encode(ui_->EditMin->text(), page_codec_);
  f.max = Encode(ui_->EditMax->text(), page_codec_);
  f.seq_min = Encode(ui_->EditSeqMin->text(), page_codec_);
  f.seq_max = Encode(ui_->EditSeqMax->text(), page_codec_);
  f.punct = Encode(ui_->EditPunct->text(), page_codec_);
  f.num_min = Encode(ui_->EditNumMin->text(), page_codec_);
  f.num_max = Encode(ui_->EditNumMax->text(), page_codec_);
  f.blank_ok = ui_->CheckBoxBlankOK->isChecked();
  f.message = Encode(ui_->EditErrorMsg->text(), page_codec_);
  return f;
}

void TForm1::WriteRuleForm(const RuleForm& before, const RuleForm& f) {
  // The engine has applied the default message already.
  QRadioButton* radios[] = {ui_->RadioNonBlank, ui_->RadioEmail, ui_->RadioNumberSeq,
                            ui_->RadioNumber};
  // Signals are blocked while the engine's type is checked, so the change reaches no slot
  // connected to the radios.
  for (QRadioButton* radio : radios) radio->blockSignals(true);
  radios[static_cast<int>(f.type)]->setChecked(true);
  for (QRadioButton* radio : radios) radio->blockSignals(false);
  // An edit the engine left alone keeps its text: a character the page's
  // encoding cannot hold would not survive the trip through bytes.
  const std::pair<QLineEdit*, std::string RuleForm::*> edits[] = {
      {ui_->EditErrorMsg, &RuleForm::message},
      {ui_->EditSeqMin, &RuleForm::seq_min},
      {ui_->EditSeqMax, &RuleForm::seq_max},
      {ui_->EditPunct, &RuleForm::punct}};
  // Only the message, sequence and punctuation edits are written back, each only when the engine
  // changed its value; the other edits keep their text.
  for (const auto& [edit, member] : edits) {
    if (before.*member != f.*member) edit->setText(Decode(f.*member, page_codec_));
  }
}

void TForm1::ShowRules() {
  // The blocker keeps the clearing and refilling of ListBox2 from emitting its signals until the
  // function returns.
  QSignalBlocker block(ui_->ListBox2);
  ui_->ListBox1->clear();
  ui_->ListBox2->clear();
  for (const std::string& rule : rules_.rules()) ui_->ListBox1->addItem(Decode(rule, page_codec_));
  for (const std::string& text : rules_.display()) ui_->ListBox2->addItem(Decode(text, page_codec_));
}

void TForm1::RadioClick(RuleType type) {
  bool any = false;
  const std::string field = SelectedField(&any);
  // The field goes in only when one is selected; when the engine gives no message the edit keeps
  // its text.
  if (auto message = DefaultMessage(type, any ? &field : nullptr)) {
    ui_->EditErrorMsg->setText(Decode(*message, page_codec_));
  }
}

void TForm1::ComboBox1Click() {
  bool any = false;
  const std::string field = SelectedField(&any);
  if (!any) return;
  // `before` holds what the form showed, so WriteRuleForm rewrites only what SuggestRule changed.
  const RuleForm before = ReadRuleForm();
  RuleForm form = before;
  SuggestRule(field, &form);
  WriteRuleForm(before, form);
}

void TForm1::Label11Click() { PresetClick(Preset::kPhone); }
void TForm1::Label18Click() { PresetClick(Preset::kZip); }
void TForm1::Label19Click() { PresetClick(Preset::kDate); }

// Unlike ComboBox1Click this runs with no field selected, passing null to ApplyPreset.
void TForm1::PresetClick(Preset preset) {
  bool any = false;
  const std::string field = SelectedField(&any);
  RuleForm form = ReadRuleForm();
  const RuleForm before = form;
  ApplyPreset(preset, any ? &field : nullptr, &form);
  WriteRuleForm(before, form);
}

std::optional<QString> TForm1::UnencodableEdit() const {
  // Only the edits listed in the current type's row are checked, in that order, and a value with
  // no edit widget is skipped; the first character the codec cannot hold gives a message naming
  // that edit's label.
  for (const RuleTypeValue& value : RuleTypeRowOf(ReadRuleForm().type).values) {
    const QLineEdit* line = EditOf(value.edit);
    if (line == nullptr) continue;
    if (std::optional<QString> c = FirstUnencodable(line->text(), page_codec_)) {
      return UnencodableMessage(FromUtf8(value.edit_label), *c, page_codec_);
    }
  }
  return std::nullopt;
}

void TForm1::Button1Click() {
  if (Busy()) return;
  bool any = false;
  const std::string field = SelectedField(&any);
  if (!any) return;
  // Refused before AddRule, so text the codec would lose never enters a rule.
  if (std::optional<QString> refusal = UnencodableEdit()) {
    Message(*refusal);
    return;
  }
  AddResult result = AddRule(field, ReadRuleForm(), &rules_);
  if (result.kind != AddResult::kRefused) {
    // The list is refilled as it was: a current row is no choice of the
    // user's, so it comes back without selecting, and a selection only
    // where there was one.
    const int current = ui_->ListBox2->currentRow();
    const QList<QListWidgetItem*> selected = ui_->ListBox2->selectedItems();
    const int chosen = selected.isEmpty() ? -1 : ui_->ListBox2->row(selected.first());
    ShowRules();
    QSignalBlocker block(ui_->ListBox2);
    // NoUpdate moves the current row without selecting anything, and ClearAndSelect then brings
    // back a selection only where there was one: current row 2 with nothing selected comes back as
    // row 2 current, nothing selected.
    ui_->ListBox2->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    if (chosen >= 0) ui_->ListBox2->setCurrentRow(chosen, QItemSelectionModel::ClearAndSelect);
  }
  // Shown whether or not the rule was refused.
  if (!result.message.empty()) Message(Decode(result.message, page_codec_));
}

void TForm1::Button2Click() {
  if (Busy()) return;
  // Only a rule the user selected goes; the current row alone is no choice.
  const QList<QListWidgetItem*> selected = ui_->ListBox2->selectedItems();
  if (selected.isEmpty()) return;
  const int row = ui_->ListBox2->row(selected.first());
  // RemoveRule gives the row to make current afterwards, if any.
  std::optional<size_t> next = RemoveRule(static_cast<size_t>(row), &rules_);
  ShowRules();
  // Remove is disabled once no rule remains; otherwise its state stays as it was, since the
  // blocker below keeps ListBox2's signals from reaching any handler.
  if (rules_.empty()) ui_->Button2->setEnabled(false);
  QSignalBlocker block(ui_->ListBox2);
  if (next) ui_->ListBox2->setCurrentRow(static_cast<int>(*next));
}

void TForm1::ListBox2Click() {
  // A current row alone does not count as a selection.
  ui_->Button2->setEnabled(!ui_->ListBox2->selectedItems().isEmpty());
}

}  // namespace skelvane
