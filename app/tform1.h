// The wizard's main window: three pages behind Back and Continue. Handlers
// read controls, call the engine, and write controls; the engine does the
// work. Loading and building run on a worker thread (app/background.h), so
// the window keeps repainting; meanwhile Select, Continue, Back and page 2's
// rule controls are off.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_jobs.h"
#include "app/wizard_start.h"
#include "desktop/busy_state.h"
#include "desktop/desktop.h"
#include "desktop/text_codec.h"
#include "job/build_job.h"
#include "output/change_summary.h"
#include "rules/rule_list.h"
#include "rules/validation_page.h"

namespace Ui {
class TForm1;
}
class QLabel;
class QLineEdit;
class QScrollArea;

namespace skelvane {

class Background;
class BoxFiller;
class BoxReader;
class ChangeView;
class TForm5;
class TryServer;
struct Submission;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `command_line` is the program's arguments joined by blanks. Without a
  // `dialog` the window makes its own multiple-forms dialog when a page
  // first needs it.
  TForm1(const std::string& command_line, TForm5* dialog, Desktop desktop,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // False when an embedded start found nothing to work on: the window then
  // closes and the program ends. The page loads after the window shows, so
  // this is known once Busy() is over.
  bool ShouldRun() const { return should_run_; }
  // A load, a build, a save, a copy or a write-back is running, or the
  // embedded start's load waits for the window to show; WorkFinished
  // follows.
  bool Busy() const { return busy_->active() || start_pending_; }

  Ui::TForm1* ui() const { return ui_.get(); }
  const RuleList& rules() const { return rules_; }
  int selected_form() const { return selected_form_; }
  const WizardStart& start() const { return start_; }
  // What the build shown on page 3 changed, and page 3's entries for it.
  const std::vector<PageChange>& changes() const;
  const std::vector<ChangeEntry>& change_entries() const;

  // The size the pages are laid out for: where the window starts and how
  // small it may get, as far as its screen has room.
  QSize designed_size() const { return designed_; }

  // How long a step runs before the window shows what it is doing.
  static constexpr int kBusyNoticeMs = 300;

 signals:
  void WorkFinished();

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
  void ButtonTryClick();
  void SpeedButton3Click();
  void Label59Click();
  void Label60Click();
  void Label30Click();
  void Label54Click();
  void HelpKeyPressed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's parts: the handlers, the page-1 picture, the run mode.
  void Wire();
  void ShowIllustration();
  void Start(const std::string& command_line);

  // The window's size and place for its screen (see FitOnScreen).
  void FitScreen();
  // On a screen narrower than the pages: every text label wraps.
  void WrapLabels();
  void FormShow();
  void TabSheet1Show();
  void TabSheet2Show();
  void TabSheet5Show();
  void PageChanged(int index);
  void RadioClick(RuleType type);
  void PresetClick(Preset preset);

  // The page loader: reads the page, asks for the form, fills the lists.
  // Whatever goes wrong is shown to the user.
  void LoadPageFile(const std::string& path);
  void PageLoaded(PageLoad load);
  TForm5* Dialog();
  int ChooseForm(const QStringList& tag_texts, int selected);

  // Builds from the files; `for_box` for page 3, which shows the result.
  void StartBuild(bool for_box, std::function<void(PageBuild)> then);
  // The build itself, once the busy state has begun; run again when the
  // user lets the script go before the form.
  void RunBuild(bool for_box, std::function<void(PageBuild)> then);
  // On a page without head or body: asks whether the script may go right
  // before the form. True when the user agreed and the build is to run
  // again; otherwise `built` is marked as told when the user was asked.
  bool PutScriptBeforeForm(PageBuild& built);
  // The outcome on page 3's buttons and in result_; a message if it failed.
  BuildOutcome::Kind TakeBuild(PageBuild& built);
  void ResultFilled();
  void CompleteEmbedded();
  void EmbeddedBuilt(BuildOutcome::Kind outcome);
  void ShowInBrowser(const QString& target);
  // What Try Offline serves: the bytes a save would write now; nothing
  // when the box holds no built page.
  std::optional<std::string> TryPage() const;
  void ShowSubmission(const Submission& submission);
  void StartCompanion(const std::string& program, const QString& argument);
  void OpenLink(std::string_view section, std::string_view address);

  // While a step runs: the busy cursor, Select, Recent, Continue, Back and
  // page 2's rule controls off, and after kBusyNoticeMs `what` and a
  // progress bar in the bottom panel (see BusyState).
  void BeginWork(const QString& what);
  void EndWork();
  bool AcceptsDrop() const;
  void ShowRecentPages();
  bool RulesUnsaved() const;
  // True when no rules are unsaved or the user lets them go: the question
  // ends in `question`, and `yes` lets them go.
  bool MayLoseRules(const QString& question, const QString& yes);
  // Before a page is loaded in place of the one with the rules.
  bool MayLoseRulesToLoad();

  void ShowWriteTarget();

  void Message(const QString& text);
  // Page 2's edit that feeds a rule value, or none.
  QLineEdit* EditOf(std::string RuleForm::*member) const;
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
  // Where Save As writes, asked in the save dialog; nothing when cancelled.
  std::optional<QString> ChooseSaveTarget();
  void PageSaved(const QString& file, const PageSave& saved);
  // Selects `text` where it stands in the box, at `at`, and scrolls to it.
  void ShowInBox(qsizetype at, const QString& text);

  std::unique_ptr<Ui::TForm1> ui_;
  QSize designed_;
  QScrollArea* scroll_ = nullptr;  // around the pages on a screen too small for them
  bool labels_wrap_ = false;
  TForm5* dialog_;
  Desktop desktop_;
  WizardStart start_;
  HelpTarget help_target_;  // where help requests go, but for the tutorial
  bool should_run_ = true;
  bool shown_once_ = false;
  int selected_form_ = 1;
  // The user let the script go before the form of this page (an include
  // file); asked once per page loaded.
  bool script_before_form_ = false;
  TextCodec page_codec_ = TextCodec::kUtf8;
  RuleList rules_;
  // The rules as loaded or as last saved or copied in an updated page:
  // closing or loading another page with others asks first.
  std::vector<std::string> rules_at_rest_;
  std::vector<std::string> built_rules_;  // the rules of the result shown
  std::string page_path_;  // the page's path as the file system spells it
  // The engine's last updated page, byte for byte; a save writes it on the
  // worker thread.
  std::shared_ptr<const std::string> result_ = std::make_shared<const std::string>();
  TextCodec result_codec_ = TextCodec::kUtf8;
  std::string result_line_end_;  // for line breaks typed into the box
  // The last build's changes and their box positions, until the box is filled.
  std::vector<PageChange> built_changes_;
  std::vector<BoxSpan> built_spans_;
  std::vector<std::pair<QLabel*, std::function<void()>>> clickable_;

  Background* background_;
  BoxFiller* filler_;
  BoxReader* reader_;
  ChangeView* changes_;
  std::unique_ptr<BusyState> busy_;
  bool starting_ = false;  // the embedded start's load is running
  bool start_pending_ = false;  // it waits for the window to show
  bool writing_back_ = false;
  // Try Offline's server, from its first press until the window closes,
  // and the page it was last told to serve.
  std::unique_ptr<TryServer> try_server_;
  std::optional<std::string> try_page_;
};

}  // namespace skelvane
