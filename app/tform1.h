// The wizard's main window: three pages behind Back and Continue. Handlers
// read controls, call the engine, and write controls; the engine does the
// work.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/wizard_start.h"
#include "desktop/desktop.h"
#include "desktop/text_codec.h"
#include "job/build_job.h"
#include "rules/rule_list.h"
#include "rules/validation_page.h"

namespace Ui {
class TForm1;
}
class QLabel;

namespace skelvane {

class TForm5;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `command_line` is the program's arguments joined by blanks.
  TForm1(const std::string& command_line, TForm5* dialog, Desktop desktop,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // False when an embedded start found nothing to work on: the program ends.
  bool ShouldRun() const { return should_run_; }

  Ui::TForm1* ui() const { return ui_.get(); }
  const RuleList& rules() const { return rules_; }
  int selected_form() const { return selected_form_; }
  const WizardStart& start() const { return start_; }

 public slots:
  void ButtonSelectFormClick();
  void ButtonNextClick();
  void ButtonBackClick();
  void ComboBox1Click();
  void Button1Click();
  void Button2Click();
  void ListBox2Click();
  void Label11Click();
  void Label18Click();
  void Label19Click();
  void Button3Click();
  void Button4Click();
  void EditSaveChange();
  void Button5Click();
  void SpeedButton3Click();
  void Label59Click();
  void Label60Click();
  void Label30Click();
  void Label54Click();
  void HelpKeyPressed();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class LoadOutcome { kLoaded, kUnreadable, kNoForm, kFileError };

  // The constructor's parts: the handlers, the page-1 picture, the run mode.
  void Wire();
  void ShowIllustration();
  void Start(const std::string& command_line);

  void FormShow();
  void TabSheet1Show();
  void TabSheet2Show();
  BuildOutcome::Kind TabSheet5Show();
  void PageChanged(int index);
  void RadioClick(RuleType type);
  void PresetClick(Preset preset);

  // The page loader: reads the page, asks for the form, fills the lists.
  // Whatever goes wrong has been shown to the user.
  LoadOutcome LoadPageFile(const std::string& path);
  void CompleteEmbedded();
  void ShowInBrowser(const QString& target);
  void OpenLink(std::string_view section, std::string_view address);

  void Message(const QString& text);
  std::string SelectedField(bool* any) const;
  RuleForm ReadRuleForm() const;
  // Writes the edits that `form` changed against `before`.
  void WriteRuleForm(const RuleForm& before, const RuleForm& form);
  // Add's refusal of a typed character the page's encoding cannot hold.
  std::optional<QString> UnencodableEdit() const;
  // The result box's text exactly: no-break spaces and line separators kept.
  QString ResultText() const;
  void ShowRules();
  std::string ResultBytes() const;  // what Save writes

  std::unique_ptr<Ui::TForm1> ui_;
  TForm5* dialog_;
  Desktop desktop_;
  WizardStart start_;
  HelpTarget help_target_;  // where help requests go, but for the tutorial
  bool should_run_ = true;
  bool shown_once_ = false;
  int selected_form_ = 1;
  TextCodec page_codec_ = TextCodec::kUtf8;
  RuleList rules_;
  std::string page_path_;  // the page's path as the file system spells it
  std::string result_;  // the engine's last updated page, byte for byte
  TextCodec result_codec_ = TextCodec::kUtf8;
  std::vector<std::pair<QLabel*, std::function<void()>>> clickable_;
};

}  // namespace skelvane
