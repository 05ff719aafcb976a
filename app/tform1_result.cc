// TForm1's page 3: the build shown, saved, copied, tested and tried offline.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListWidgetItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>

#include "app/background.h"
#include "app/change_view.h"
#include "app/page_files.h"
#include "app/submission_line.h"
#include "app/tform1.h"
#include "app/try_server.h"
#include "desktop/box_filler.h"
#include "desktop/box_reader.h"
#include "job/program_folder.h"
#include "output/edited_result.h"
#include "output/page_builder.h"
#include "output/processor_account.h"
#include "platform/files.h"
#include "standin/page_charset.h"
#include "ui_tform1.h"

namespace skelvane {

void TForm1::TabSheet5Show() {
  // The monospace font loads when the box is first needed, not at start-up.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (ui_->RichEdit1->font() != fixed) ui_->RichEdit1->setFont(fixed);
  ui_->ButtonNext->setEnabled(false);
  ui_->ButtonBack->setEnabled(true);
  // No result of an earlier build may be copied, saved or tried meanwhile.
  ui_->Button3->setEnabled(false);
  ui_->Button4->setEnabled(false);
  ui_->ButtonTry->setEnabled(false);
  StartBuild(true, [this](PageBuild built) {
    if (TakeBuild(built) != BuildOutcome::kBuilt) {
      emit WorkFinished();
      return;
    }
    busy_->Say(QStringLiteral("Showing the updated page..."));
    filler_->Start(std::move(built.box_text));  // ResultFilled follows
  });
}

void TForm1::StartBuild(bool for_box, std::function<void(PageBuild)> then) {
  BeginWork(QStringLiteral("Building the updated page..."));
  RunBuild(for_box, std::move(then));
}

void TForm1::RunBuild(bool for_box, std::function<void(PageBuild)> then) {
  BuildChoices choices;
  choices.selected_form = selected_form_;
  choices.account_text = ToUtf8(ui_->EditID->text());
  choices.form_number = ui_->ComboFormNum->currentIndex() + kFirstFormNumber;
  choices.embedded = start_.embedded;
  choices.rules = rules_.rules();
  choices.script_before_form = script_before_form_;
  background_->Run<PageBuild>(
      [template_path = ProgramFolderFile(start_.program_folder, kTemplateFileName),
       page = page_path_, choices = std::move(choices), for_box]() mutable {
        return BuildPageJob(template_path, page, std::move(choices), for_box);
      },
      [this, for_box, then = std::move(then)](PageBuild built) {
        if (PutScriptBeforeForm(built)) {
          RunBuild(for_box, then);
          return;
        }
        then(std::move(built));
      });
}

bool TForm1::PutScriptBeforeForm(PageBuild& built) {
  // An include file has no head or body of its own, but the page it is
  // included in has.
  if (script_before_form_ || built.outcome.kind != BuildOutcome::kRefused ||
      built.outcome.message != kMissingHeadMessage) {
    return false;
  }
  busy_->Pause();
  script_before_form_ = desktop_.messages->Ask(
      this,
      FromUtf8(kMissingHeadMessage) +
          QStringLiteral("\n\nSkelvane can put the script just before the form instead: the "
                         "page then works where it is included in a page that has them."),
      QStringLiteral("Put the script just before the form"), QStringLiteral("Cancel"));
  busy_->Resume();
  built.told = true;
  return script_before_form_;
}

BuildOutcome::Kind TForm1::TakeBuild(PageBuild& built) {
  // No result of an earlier build may stand in for this one; page 3 turns
  // Copy All, Save As and Try Offline on when the box holds the new one.
  ui_->Button3->setEnabled(false);
  ui_->Button4->setEnabled(false);
  ui_->ButtonTry->setEnabled(false);
  changes_->Clear();
  BuildOutcome& outcome = built.outcome;
  if (outcome.kind != BuildOutcome::kBuilt) {
    EndWork();
    result_ = std::make_shared<const std::string>();
    ui_->RichEdit1->clear();
    if (!built.told) Message(FromUtf8(DialogText({outcome.message, outcome.reason})));
    return outcome.kind;
  }
  result_ = std::make_shared<const std::string>(std::move(outcome.page));
  result_line_end_ = std::move(outcome.line_end);
  result_codec_ = built.codec;
  built_changes_ = std::move(outcome.changes);
  built_spans_ = std::move(built.change_spans);
  built_rules_ = rules_.rules();
  return BuildOutcome::kBuilt;
}

void TForm1::ResultFilled() {
  // After the busy state, which puts Copy All, Save As and Try Offline back
  // as the build found them: off.
  EndWork();
  ui_->Button3->setEnabled(true);
  ui_->Button4->setEnabled(true);
  ui_->ButtonTry->setEnabled(true);
  changes_->Show(std::move(built_changes_), std::move(built_spans_));
  emit WorkFinished();
}

QString TForm1::ResultText() const {
  // toPlainText() would turn no-break spaces into blanks and U+2028 into a
  // line end; the raw text keeps them and marks blocks with U+2029.
  QString text = ui_->RichEdit1->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

std::string TForm1::ResultBytes() const {
  if (!ui_->RichEdit1->document()->isModified()) return *result_;
  return EditedResult(*result_, Encode(ResultText(), result_codec_), result_line_end_);
}

void TForm1::Button3Click() {
  if (Busy()) return;
  ui_->RichEdit1->selectAll();
  BeginWork(QStringLiteral("Copying the updated page..."));
  // The text is read in slices; the clipboard takes it on this thread.
  reader_->Start([this](QString text) {
    QApplication::clipboard()->setText(text);
    // The result is kept, in the clipboard, as a save keeps it.
    rules_at_rest_ = built_rules_;
    EndWork();
    Message(QStringLiteral("The entire HTML page has been copied to the Windows clipboard."));
    emit WorkFinished();
  });
}

std::optional<QString> TForm1::ChooseSaveTarget() {
  SaveOffer offer = SaveOfferFor(page_path_);
  for (;;) {
    const std::optional<QString> chosen = desktop_.files->SavePage(this, offer);
    if (!chosen) return std::nullopt;
    if (std::optional<QString> target = SaveTarget(*chosen, offer.suffix)) return target;
    const QFileInfo typed(*chosen);
    Message(QStringLiteral("The name %1 holds \"*\" or \"?\", which stand for other names in "
                           "file dialogs and shells. Please choose another name.")
                .arg(typed.fileName()));
    // Again, with the name as typed to put right.
    offer.folder = typed.absolutePath();
    offer.name = typed.fileName();
  }
}

void TForm1::Button4Click() {
  if (Busy()) return;
  const std::optional<QString> file = ChooseSaveTarget();
  if (!file) return;
  BeginWork(QStringLiteral("Saving the updated page..."));
  // The box is read here, in slices, and only when edited; encoding and
  // writing run on the worker thread.
  auto save = [this, file = *file, path = PathBytes(*file)](std::optional<QString> edited) {
    background_->Run<PageSave>(
        [path, built = result_, edited = std::move(edited), codec = result_codec_,
         line_end = result_line_end_] {
          return SavePageJob(path, built, edited, codec, line_end);
        },
        [this, file](PageSave saved) { PageSaved(file, saved); });
  };
  if (ui_->RichEdit1->document()->isModified()) {
    reader_->Start([save](QString text) { save(std::move(text)); });
  } else {
    save(std::nullopt);
  }
}

void TForm1::PageSaved(const QString& file, const PageSave& saved) {
  EndWork();
  if (!saved.written) {
    Message(saved.message);
    if (saved.unencodable_at >= 0) ShowInBox(saved.unencodable_at, saved.unencodable);
    emit WorkFinished();
    return;
  }
  rules_at_rest_ = built_rules_;
  Message(QStringLiteral("Your HTML page has been saved to file %1. You can click the Test button "
                         "on the right to test the form in your browser.")
              .arg(file) +
          OtherLinksNote(saved.other_links));
  ui_->EditSave->setText(file);
  emit WorkFinished();
}

void TForm1::ShowInBox(qsizetype at, const QString& text) {
  // The text read has one character for each of the box's; but the box
  // may have been edited since.
  QTextDocument* document = ui_->RichEdit1->document();
  if (at + text.size() >= document->characterCount()) return;
  QTextCursor cursor(document);
  cursor.setPosition(static_cast<int>(at));
  cursor.setPosition(static_cast<int>(at + text.size()), QTextCursor::KeepAnchor);
  if (cursor.selectedText() != text) return;
  ui_->RichEdit1->setTextCursor(cursor);
  ui_->RichEdit1->ensureCursorVisible();
  ui_->RichEdit1->setFocus();
}

void TForm1::EditSaveChange() {
  if (!ui_->EditSave->text().isEmpty()) ui_->Button5->setEnabled(true);
}

void TForm1::Button5Click() {
  if (!ui_->EditSave->text().isEmpty()) ShowInBrowser(ui_->EditSave->text());
}

void TForm1::ShowInBrowser(const QString& target) {
  StartCompanion(ProgramFolderFile(start_.program_folder, kBrowserLauncherName), target);
}

void TForm1::ButtonTryClick() {
  if (Busy() || result_->empty()) return;
  if (!try_server_) {
    auto server = std::make_unique<TryServer>();
    QString why;
    if (!server->Listen(&why)) {
      Message(QStringLiteral("Skelvane cannot serve the page on this computer.\n%1").arg(why));
      return;
    }
    try_server_ = std::move(server);
  }
  // The same address for the same page; the stand-in reads the box anew
  // at each request.
  if (try_page_ != page_path_) {
    PageFolder page = PageFolderOf(page_path_);
    try_server_->Serve(std::move(page.folder), std::move(page.name), [this] { return TryPage(); },
                       [this](const Submission& submission) { ShowSubmission(submission); });
    try_page_ = page_path_;
  }
  ShowInBrowser(try_server_->Address());
}

std::optional<std::string> TForm1::TryPage() const {
  if (result_->empty()) return std::nullopt;
  // While the box fills it is marked edited, but holds the built page.
  if (filler_->filling()) return *result_;
  return ResultBytes();
}

void TForm1::ShowSubmission(const Submission& submission) {
  const SubmissionLine line = DescribeSubmission(
      submission, PageCharset(TryPage().value_or(std::string())), QTime::currentTime());
  auto* item = new QListWidgetItem(line.text);
  item->setToolTip(line.warnings);
  item->setData(Qt::AccessibleDescriptionRole, line.warnings);
  ui_->SubmissionsList->insertItem(0, item);
}

}  // namespace skelvane
