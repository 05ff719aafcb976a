#include "app/tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSvgRenderer>

#include "app/help_topics.h"
#include "app/tform5.h"
#include "app/web_links.h"
#include "desktop/wait_cursor.h"
#include "job/build_job.h"
#include "job/page_loader.h"
#include "job/settings.h"
#include "output/edited_result.h"
#include "output/processor_account.h"
#include "page/bytes.h"
#include "rules/rule_type.h"
#include "rules/stored_rules.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ui_tform1.h"

namespace skelvane {
namespace {

constexpr char kHelpContext[] = "helpContext";

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToUtf8(const QString& s) {
  QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

TForm1::TForm1(const std::string& command_line, TForm5* dialog, Desktop desktop, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()), dialog_(dialog), desktop_(desktop) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  ui_->RichEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A fixed-size window as large as its largest page needs.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  for (int n = kFirstFormNumber; n <= kLastFormNumber; ++n) {
    ui_->ComboFormNum->addItem(QString::number(n));
  }
  Wire();
  ShowIllustration();
  Start(command_line);
}

void TForm1::Wire() {
  connect(ui_->ButtonSelectForm, &QPushButton::clicked, this, &TForm1::ButtonSelectFormClick);
  connect(ui_->ButtonNext, &QPushButton::clicked, this, &TForm1::ButtonNextClick);
  connect(ui_->ButtonBack, &QPushButton::clicked, this, &TForm1::ButtonBackClick);
  connect(ui_->PageControl1, &QStackedWidget::currentChanged, this, &TForm1::PageChanged);
  connect(ui_->ComboBox1, &QListWidget::itemSelectionChanged, this, &TForm1::ComboBox1Click);
  connect(ui_->ComboBox1, &QListWidget::itemDoubleClicked, this, &TForm1::Button1Click);
  connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(ui_->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ui_->ListBox2, &QListWidget::itemSelectionChanged, this, &TForm1::ListBox2Click);
  connect(ui_->RadioNonBlank, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RadioClick(RuleType::kFilledIn); });
  connect(ui_->RadioEmail, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RadioClick(RuleType::kEmail); });
  connect(ui_->RadioNumberSeq, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RadioClick(RuleType::kNumberSequence); });
  connect(ui_->RadioNumber, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RadioClick(RuleType::kNumberValue); });
  connect(ui_->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui_->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(ui_->EditSave, &QLineEdit::textChanged, this, &TForm1::EditSaveChange);
  connect(ui_->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(ui_->SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
  connect(ui_->SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &TForm1::HelpKeyPressed);
  clickable_ = {{ui_->Label11, [this] { Label11Click(); }},
                {ui_->Label18, [this] { Label18Click(); }},
                {ui_->Label19, [this] { Label19Click(); }},
                {ui_->Label59, [this] { Label59Click(); }},
                {ui_->Label60, [this] { Label60Click(); }},
                {ui_->Label34, [this] { Label30Click(); }},
                {ui_->Label62, [this] { Label54Click(); }},
                {ui_->Label54, [this] { Label54Click(); }}};
  // Help contexts of the pages; F1 walks up from the focused control.
  ui_->TabSheet1->setProperty(kHelpContext, kStepsHelpContext);
  ui_->TabSheet2->setProperty(kHelpContext, kValidationHelpContext);
  ui_->TabSheet5->setProperty(kHelpContext, kStepsHelpContext);
  for (auto& [label, handler] : clickable_) label->installEventFilter(this);
}

void TForm1::ShowIllustration() {
  QSvgRenderer illustration(QStringLiteral(":/skelvane-form.svg"));
  if (illustration.isValid()) {
    QPixmap picture(ui_->Image1->size() * devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    illustration.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(devicePixelRatioF());
    ui_->Image1->setPixmap(picture);
  }
}

void TForm1::Start(const std::string& command_line) {
  start_ = ReadWizardStart(command_line);
  help_target_ = {FromUtf8(start_.help_file), FromUtf8(kSmallHelpWindow)};
  ui_->EditID->setText(FromUtf8(start_.account_text));
  ui_->ComboFormNum->setCurrentIndex(0);
  if (start_.embedded) {
    // A page that cannot be read ends the program like a page without a form.
    if (LoadPageFile(start_.embedded_path) == LoadOutcome::kLoaded) {
      ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
    } else {
      should_run_ = false;
    }
  } else {
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
  }
  PageChanged(ui_->PageControl1->currentIndex());
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event) {
  if (!shown_once_) {
    shown_once_ = true;
    FormShow();
  }
  QWidget::showEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (auto& [label, handler] : clickable_) {
      if (watched == label) {
        handler();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormShow() { setWindowTitle(FromUtf8(WindowTitle())); }

void TForm1::Message(const QString& text) { desktop_.messages->Show(this, text); }

void TForm1::PageChanged(int index) {
  QWidget* page = ui_->PageControl1->widget(index);
  if (page == ui_->TabSheet1) TabSheet1Show();
  if (page == ui_->TabSheet2) TabSheet2Show();
  if (page == ui_->TabSheet5) TabSheet5Show();
}

void TForm1::TabSheet1Show() {
  ui_->ButtonNext->setEnabled(true);
  ui_->ButtonBack->setEnabled(false);
}

void TForm1::TabSheet2Show() {
  ui_->ButtonNext->setEnabled(true);
  ui_->ButtonBack->setEnabled(true);
}

// ---- page 1: picking and loading the page

void TForm1::ButtonSelectFormClick() {
  std::optional<QString> file =
      desktop_.files->OpenPage(this, FromUtf8(start_.program_folder));
  if (!file) return;
  LoadPageFile(QFile::encodeName(*file).toStdString());
}

TForm1::LoadOutcome TForm1::LoadPageFile(const std::string& path) {
  WaitCursor wait;
  // The path's own bytes are what is read and written; the box only shows them.
  page_path_ = path;
  ui_->FormEdit->setText(QFile::decodeName(QByteArray::fromStdString(path)));
  ui_->ListBoxInputs->clear();
  ui_->ComboBox1->clear();
  rules_.Clear();
  ShowRules();

  std::string bytes;
  FileError error;
  if (!ReadWholeFile(path, &bytes, &error)) {
    Message(FromUtf8(DialogText(error)));
    return LoadOutcome::kFileError;
  }
  page_codec_ = CodecFor(bytes);
  auto choose = [this](const std::vector<std::string_view>& tag_texts, int selected) {
    QStringList texts;
    for (std::string_view t : tag_texts) texts << Decode(t, page_codec_);
    return dialog_->Choose(texts, selected);
  };
  LoadedPage loaded = LoadPage(bytes, selected_form_, choose);
  if (loaded.unreadable) {
    Message(FromUtf8(*loaded.unreadable));
    return LoadOutcome::kUnreadable;
  }
  if (loaded.forms.empty()) {
    Message(FromUtf8(kNoFormMessage));
    return LoadOutcome::kNoForm;
  }
  selected_form_ = loaded.selected_form;
  QSignalBlocker block(ui_->ComboBox1);
  for (const std::string& field : loaded.fields) {
    ui_->ListBoxInputs->addItem(Decode(field, page_codec_));
    ui_->ComboBox1->addItem(Decode(field, page_codec_));
  }
  rules_ = std::move(loaded.rules);
  ShowRules();
  return LoadOutcome::kLoaded;
}

// ---- navigation

void TForm1::ButtonNextClick() {
  QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet1) {
    if (ui_->FormEdit->text().isEmpty()) {
      Message(QStringLiteral("You must select an HTML file with the form you want to process."));
      ui_->ButtonSelectForm->setFocus();
      return;
    }
    if (!start_.embedded) {
      const std::string id = ToUtf8(ui_->EditID->text());
      if (!AccountIdAccepted(id)) {
        Message(FromUtf8(kAccountRefusedMessage));
        Label30Click();
        return;
      }
      FileError error;
      if (!WriteProfileString(kSettingsFile, kSettingsSection, kAccountIdKey, id, &error)) {
        Message(FromUtf8(DialogText(error)));
      }
    }
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
  } else if (page == ui_->TabSheet2) {
    if (start_.embedded) {
      CompleteEmbedded();
    } else {
      ui_->PageControl1->setCurrentWidget(ui_->TabSheet5);
      ui_->ButtonNext->setEnabled(false);
    }
  }
}

void TForm1::ButtonBackClick() {
  QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet5) ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
  if (page == ui_->TabSheet2) ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
}

void TForm1::CompleteEmbedded() {
  const BuildOutcome::Kind outcome = TabSheet5Show();
  // A file error or a rule the page cannot carry is the user's to mend on
  // page 2: the session stays, and Continue with it.
  bool retry = outcome == BuildOutcome::kFileError;
  for (const std::string& rule : rules_.rules()) {
    retry = retry || (outcome == BuildOutcome::kRefused && WhyRuleCannotBeStored(rule));
  }
  if (retry) {
    ui_->ButtonNext->setEnabled(true);
    return;
  }
  if (outcome == BuildOutcome::kBuilt) {
    if (page_path_ != start_.embedded_path) {
      Message(QStringLiteral("The page now loaded is not the page your editor opened (%1), so "
                             "nothing was written. Go back and select that page to add the "
                             "validation to it.")
                  .arg(FromUtf8(start_.embedded_path)));
      return;
    }
    FileError error;
    if (!WriteFileAtomically(start_.embedded_path, ResultBytes(), &error)) {
      Message(FromUtf8(DialogText(error)));
      return;
    }
    if (!WriteProfileString(kEditorSettingsFile, kSettingsSection, kCompletionKey, "1", &error)) {
      Message(FromUtf8(DialogText(error)));
    }
    Message(QStringLiteral("Validation code has been added to your form."));
  }
  close();
}

// ---- page 2: rules

std::string TForm1::SelectedField(bool* any) const {
  const QList<QListWidgetItem*> items = ui_->ComboBox1->selectedItems();
  *any = !items.isEmpty();
  return *any ? Encode(items.first()->text(), page_codec_) : std::string();
}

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
  for (const auto& [edit, member] : edits) {
    if (before.*member != f.*member) edit->setText(Decode(f.*member, page_codec_));
  }
}

void TForm1::ShowRules() {
  QSignalBlocker block(ui_->ListBox2);
  ui_->ListBox1->clear();
  ui_->ListBox2->clear();
  for (const std::string& rule : rules_.rules()) ui_->ListBox1->addItem(Decode(rule, page_codec_));
  for (const std::string& text : rules_.display()) ui_->ListBox2->addItem(Decode(text, page_codec_));
}

void TForm1::RadioClick(RuleType type) {
  bool any = false;
  const std::string field = SelectedField(&any);
  if (auto message = DefaultMessage(type, any ? &field : nullptr)) {
    ui_->EditErrorMsg->setText(Decode(*message, page_codec_));
  }
}

void TForm1::ComboBox1Click() {
  bool any = false;
  const std::string field = SelectedField(&any);
  if (!any) return;
  const RuleForm before = ReadRuleForm();
  RuleForm form = before;
  SuggestRule(field, &form);
  WriteRuleForm(before, form);
}

void TForm1::Label11Click() { PresetClick(Preset::kPhone); }
void TForm1::Label18Click() { PresetClick(Preset::kZip); }
void TForm1::Label19Click() { PresetClick(Preset::kDate); }

void TForm1::PresetClick(Preset preset) {
  bool any = false;
  const std::string field = SelectedField(&any);
  RuleForm form = ReadRuleForm();
  const RuleForm before = form;
  ApplyPreset(preset, any ? &field : nullptr, &form);
  WriteRuleForm(before, form);
}

std::optional<QString> TForm1::UnencodableEdit() const {
  const std::pair<std::string RuleForm::*, QLineEdit*> edits[] = {
      {&RuleForm::min, ui_->EditMin},         {&RuleForm::max, ui_->EditMax},
      {&RuleForm::seq_min, ui_->EditSeqMin},  {&RuleForm::seq_max, ui_->EditSeqMax},
      {&RuleForm::punct, ui_->EditPunct},     {&RuleForm::num_min, ui_->EditNumMin},
      {&RuleForm::num_max, ui_->EditNumMax},  {&RuleForm::message, ui_->EditErrorMsg}};
  for (const RuleTypeValue& value : RuleTypeRowOf(ReadRuleForm().type).values) {
    for (const auto& [member, line] : edits) {
      if (member != value.edit) continue;
      if (std::optional<QString> c = FirstUnencodable(line->text(), page_codec_)) {
        return QStringLiteral("The %1 holds \"%2\", a character that this page's encoding "
                              "(%3) cannot hold. Please change it.")
            .arg(FromUtf8(value.edit_label), *c, CodecName(page_codec_));
      }
    }
  }
  return std::nullopt;
}

void TForm1::Button1Click() {
  bool any = false;
  const std::string field = SelectedField(&any);
  if (!any) return;
  if (std::optional<QString> refusal = UnencodableEdit()) {
    Message(*refusal);
    return;
  }
  AddResult result = AddRule(field, ReadRuleForm(), &rules_);
  if (result.kind != AddResult::kRefused) {
    const int keep = ui_->ListBox2->currentRow();
    ShowRules();
    QSignalBlocker block(ui_->ListBox2);
    ui_->ListBox2->setCurrentRow(keep);
  }
  if (!result.message.empty()) Message(Decode(result.message, page_codec_));
}

void TForm1::Button2Click() {
  // Only a rule the user selected goes; the current row alone is no choice.
  const QList<QListWidgetItem*> selected = ui_->ListBox2->selectedItems();
  if (selected.isEmpty()) return;
  const int row = ui_->ListBox2->row(selected.first());
  std::optional<size_t> next = RemoveRule(static_cast<size_t>(row), &rules_);
  ShowRules();
  if (rules_.empty()) ui_->Button2->setEnabled(false);
  QSignalBlocker block(ui_->ListBox2);
  if (next) ui_->ListBox2->setCurrentRow(static_cast<int>(*next));
}

void TForm1::ListBox2Click() {
  ui_->Button2->setEnabled(!ui_->ListBox2->selectedItems().isEmpty());
}

// ---- page 3: the updated page

BuildOutcome::Kind TForm1::TabSheet5Show() {
  ui_->ButtonNext->setEnabled(false);
  ui_->ButtonBack->setEnabled(true);

  BuildChoices choices;
  choices.selected_form = selected_form_;
  choices.account_text = ToUtf8(ui_->EditID->text());
  choices.form_number = ui_->ComboFormNum->currentIndex() + kFirstFormNumber;
  choices.embedded = start_.embedded;
  choices.rules = rules_.rules();
  BuildOutcome outcome = BuildFromFiles(TemplatePath(start_.program_folder),
                                        page_path_, std::move(choices));
  // No result of an earlier build may stand in for this one.
  const bool built = outcome.kind == BuildOutcome::kBuilt;
  ui_->Button3->setEnabled(built);
  ui_->Button4->setEnabled(built);
  if (!built) {
    result_.clear();
    ui_->RichEdit1->clear();
    Message(FromUtf8(DialogText({outcome.message, outcome.reason})));
    return outcome.kind;
  }
  result_ = std::move(outcome.page);
  result_codec_ = CodecFor(result_);
  ui_->RichEdit1->setPlainText(Decode(result_, result_codec_));
  ui_->RichEdit1->document()->setModified(false);
  return BuildOutcome::kBuilt;
}

QString TForm1::ResultText() const {
  // toPlainText() would turn no-break spaces into blanks and U+2028 into a
  // line end; the raw text keeps them and marks blocks with U+2029.
  QString text = ui_->RichEdit1->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

std::string TForm1::ResultBytes() const {
  if (!ui_->RichEdit1->document()->isModified()) return result_;
  return EditedResult(result_, Encode(ResultText(), result_codec_));
}

void TForm1::Button3Click() {
  ui_->RichEdit1->selectAll();
  QApplication::clipboard()->setText(ResultText());
  Message(QStringLiteral("The entire HTML page has been copied to the Windows clipboard."));
}

void TForm1::Button4Click() {
  std::optional<QString> file = desktop_.files->SavePage(this);
  if (!file) return;
  FileError error;
  if (!WriteFileAtomically(ToUtf8(*file), ResultBytes(), &error)) {
    Message(FromUtf8(DialogText(error)));
    return;
  }
  Message(QStringLiteral("Your HTML page has been saved to file %1. You can click the Test button "
                         "on the right to test the form in your browser.")
              .arg(*file));
  ui_->EditSave->setText(*file);
}

void TForm1::EditSaveChange() {
  if (!ui_->EditSave->text().isEmpty()) ui_->Button5->setEnabled(true);
}

void TForm1::Button5Click() {
  if (!ui_->EditSave->text().isEmpty()) ShowInBrowser(ui_->EditSave->text());
}

void TForm1::ShowInBrowser(const QString& target) {
  desktop_.programs->Start(FromUtf8(InProgramFolder(start_.program_folder, "vozuzado.exe")),
                           {target});
}

// ---- help and web links

void TForm1::SpeedButton3Click() { desktop_.help->ShowContents(help_target_); }

void TForm1::Label59Click() {
  desktop_.help->ShowContext(help_target_, ui_->TabSheet2->property(kHelpContext).toInt());
}

void TForm1::Label60Click() {
  // The tutorial opens in the large window; every other request in the small one.
  desktop_.help->ShowContext({help_target_.file, FromUtf8(kLargeHelpWindow)},
                             ui_->TabSheet5->property(kHelpContext).toInt());
}

void TForm1::HelpKeyPressed() {
  for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
    const int context = w->property(kHelpContext).toInt();
    if (context != 0) {
      desktop_.help->ShowContext(help_target_, context);
      return;
    }
  }
}

void TForm1::Label30Click() { OpenLink(kSignUpSection, kSignUpAddress); }

void TForm1::Label54Click() { OpenLink(kHomeSection, kHomeAddress); }

void TForm1::OpenLink(std::string_view section, std::string_view address) {
  const LinkLaunch launch = MakeLinkLaunch(start_.program_folder, section);
  FileError error;
  // The launcher reports what goes wrong with the file; nothing to add here.
  (void)WriteProfileString(launch.link_file, section, "url", address, &error);
  desktop_.programs->Start(FromUtf8(launch.program), {FromUtf8(launch.argument)});
}

}  // namespace skelvane
