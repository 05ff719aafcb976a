#include "app/tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/background.h"
#include "app/change_view.h"
#include "app/help_topics.h"
#include "app/page_files.h"
#include "app/tform5.h"
#include "app/try_server.h"
#include "app/web_links.h"
#include "desktop/box_filler.h"
#include "desktop/box_reader.h"
#include "desktop/buddy_names.h"
#include "desktop/page_scroll.h"
#include "desktop/window_placement.h"
#include "job/build_job.h"
#include "job/page_loader.h"
#include "job/settings.h"
#include "output/edited_result.h"
#include "output/processor_account.h"
#include "page/bytes.h"
#include "rules/rule_type.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ui_tform1.h"

namespace skelvane {
namespace {

constexpr char kHelpContext[] = "helpContext";

}  // namespace

TForm1::TForm1(const std::string& command_line, TForm5* dialog, Desktop desktop, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      dialog_(dialog),
      desktop_(desktop),
      background_(new Background(this)) {
  ui_->setupUi(this);
  filler_ = new BoxFiller(ui_->RichEdit1);
  reader_ = new BoxReader(ui_->RichEdit1);
  changes_ = new ChangeView(ui_->ChangesList, ui_->RichEdit1, this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  for (int n = kFirstFormNumber; n <= kLastFormNumber; ++n) {
    ui_->ComboFormNum->addItem(QString::number(n));
  }
  Wire();
  Start(command_line);
  // The designed size, as large as the largest page needs with the field
  // lists at their designed sizes, is where the window starts and how small
  // it may get. Then the lists may grow with the window.
  designed_ = sizeHint();
  for (QWidget* list : {ui_->ListBoxInputs, ui_->ComboBox1}) {
    list->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  FitScreen();
  setAcceptDrops(true);
}

void TForm1::FitScreen() {
  const QSize room = RoomOnScreen(this);
  if (scroll_ == nullptr &&
      (designed_.width() > room.width() || designed_.height() > room.height())) {
    // The pages scroll, and Back and Continue stay in sight below them.
    // Only where needed: the scroll area lays the pages out again, which
    // costs a fifth of the start-up.
    scroll_ = ScrollPages(ui_->PageControl1);
    scroll_->setObjectName(QStringLiteral("PageScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAccessibleName(QStringLiteral("Wizard step"));
  }
  if (!labels_wrap_ && designed_.width() > room.width()) WrapLabels();
  FitOnScreen(this, designed_);
}

void TForm1::WrapLabels() {
  labels_wrap_ = true;
  // Qt lays a wrapping label out a line short of its text even where its
  // row has room; so a label designed to stay on one line takes its row's
  // spare width, up to that line, before the row's stretch does.
  std::vector<QWidget*> wrapped;
  for (QLabel* label : ui_->PageControl1->findChildren<QLabel*>()) {
    if (label->text().isEmpty() || label->wordWrap()) continue;
    label->setMaximumWidth(label->sizeHint().width());
    label->setWordWrap(true);
    wrapped.push_back(label);
  }
  for (QHBoxLayout* row : ui_->PageControl1->findChildren<QHBoxLayout*>()) {
    for (int i = 0; i < row->count(); ++i) {
      if (std::find(wrapped.begin(), wrapped.end(), row->itemAt(i)->widget()) != wrapped.end()) {
        row->setStretch(i, 1);
      }
    }
  }
}

void TForm1::Wire() {
  // Recent goes off with the others; EndWork turns it on from the list,
  // which a load may have changed. Page 2's rule controls go off too: the
  // embedded Continue builds and writes the rules it started with. And
  // page 3's Copy All, Save As and Try Offline: one step at a time.
  busy_ = std::make_unique<BusyState>(
      std::vector<QWidget*>{ui_->ButtonSelectForm, ui_->ButtonRecent,   ui_->ButtonNext,
                            ui_->ButtonBack,       ui_->ComboBox1,      ui_->Button1,
                            ui_->Button2,          ui_->ListBox2,       ui_->RadioNonBlank,
                            ui_->RadioEmail,       ui_->RadioNumberSeq, ui_->RadioNumber,
                            ui_->EditMin,          ui_->EditMax,        ui_->EditSeqMin,
                            ui_->EditSeqMax,       ui_->EditPunct,      ui_->EditNumMin,
                            ui_->EditNumMax,       ui_->CheckBoxBlankOK, ui_->EditErrorMsg,
                            ui_->Label11,          ui_->Label18,        ui_->Label19,
                            ui_->Button3,          ui_->Button4,        ui_->ButtonTry},
      ui_->LabelBusy, ui_->ProgressBusy, kBusyNoticeMs);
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
  connect(ui_->ButtonTry, &QPushButton::clicked, this, &TForm1::ButtonTryClick);
  // A few submissions in sight; the list scrolls for more.
  ui_->SubmissionsList->setMaximumHeight(3 * (ui_->SubmissionsList->fontMetrics().height() + 2) +
                                         2 * ui_->SubmissionsList->frameWidth());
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
  // A web address in a help topic opens as the wizard's own links do. The
  // help windows may outlive this window.
  desktop_.help->OnExternalLink([window = QPointer<TForm1>(this)](const QUrl& url) {
    if (window) window->OpenLink(kHelpLinkSection, url.toString(QUrl::FullyEncoded).toStdString());
  });

  NameByBuddies(this);
  // The rule edits are named as page 2's refusals name them.
  for (const RuleTypeRow& row : RuleTypeRows()) {
    for (const RuleTypeValue& value : row.values) {
      if (QLineEdit* edit = EditOf(value.edit)) {
        QString name = FromUtf8(value.edit_label);
        name[0] = name[0].toUpper();
        edit->setAccessibleName(name);
      }
    }
  }
  // Return in the field list adds a rule, as a double-click does; Delete
  // in the rule list removes the selected one.
  ui_->ComboBox1->installEventFilter(this);
  ui_->ListBox2->installEventFilter(this);

  auto* recent = new QMenu(ui_->ButtonRecent);
  ui_->ButtonRecent->setMenu(recent);
  connect(recent, &QMenu::aboutToShow, this, [this, recent] {
    recent->clear();
    for (const std::string& page : ReadRecentPages()) {
      connect(recent->addAction(PathText(page)), &QAction::triggered, this, [this, page] {
        if (!Busy() && MayLoseRulesToLoad()) LoadPageFile(page);
      });
    }
  });

  connect(filler_, &BoxFiller::Progress, this,
          [this](qsizetype filled, qsizetype total) { busy_->ShowProgress(filled, total); });
  connect(filler_, &BoxFiller::Done, this, &TForm1::ResultFilled);
  connect(reader_, &BoxReader::Progress, this,
          [this](qsizetype read, qsizetype total) { busy_->ShowProgress(read, total); });
}

QLineEdit* TForm1::EditOf(std::string RuleForm::*member) const {
  const std::pair<std::string RuleForm::*, QLineEdit*> edits[] = {
      {&RuleForm::min, ui_->EditMin},         {&RuleForm::max, ui_->EditMax},
      {&RuleForm::seq_min, ui_->EditSeqMin},  {&RuleForm::seq_max, ui_->EditSeqMax},
      {&RuleForm::punct, ui_->EditPunct},     {&RuleForm::num_min, ui_->EditNumMin},
      {&RuleForm::num_max, ui_->EditNumMax},  {&RuleForm::message, ui_->EditErrorMsg}};
  for (const auto& [m, edit] : edits) {
    if (m == member) return edit;
  }
  return nullptr;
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
  ShowRecentPages();
  if (start_.embedded) {
    ui_->LabelNotModified->setText(QStringLiteral(
        "(This page will be updated with the validation when you press Continue on the next "
        "page.)"));
    ui_->LabelWriteTarget->show();
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
  } else {
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
  }
  PageChanged(ui_->PageControl1->currentIndex());
  if (start_.embedded) {
    // A page that cannot be read ends the program like a page without a
    // form. The load waits until the window is on the screen, where the
    // window manager has placed it: the multiple-forms dialog and the
    // message boxes it may show stand centred on the window.
    starting_ = true;
    start_pending_ = true;
  }
}

const std::vector<PageChange>& TForm1::changes() const { return changes_->changes(); }

const std::vector<ChangeEntry>& TForm1::change_entries() const { return changes_->entries(); }

TForm1::~TForm1() {
  // No request reads the box once it starts to go.
  try_server_.reset();
  filler_->Stop();
  // The step still running sees the window go; nothing of it comes back.
  delete background_;
}

void TForm1::showEvent(QShowEvent* event) {
  if (!shown_once_) {
    shown_once_ = true;
    FormShow();
    // The picture can wait until the window is on the screen.
    QTimer::singleShot(0, this, &TForm1::ShowIllustration);
    // Now the window's frame is known; and a window moved to another
    // screen fits that one.
    QTimer::singleShot(0, this, &TForm1::FitScreen);
    connect(windowHandle(), &QWindow::screenChanged, this, &TForm1::FitScreen);
    if (start_pending_) windowHandle()->installEventFilter(this);
  }
  QWidget::showEvent(event);
}

bool TForm1::RulesUnsaved() const { return !start_.embedded && rules_.rules() != rules_at_rest_; }

void TForm1::closeEvent(QCloseEvent* event) {
  // A write-back half done is finished, not abandoned.
  if (writing_back_) {
    event->ignore();
    return;
  }
  if (!MayLoseRules(QStringLiteral("Close Skelvane and lose these rules?"),
                    QStringLiteral("Close without Saving"))) {
    event->ignore();
    return;
  }
  // The page is served while the window is open, and no longer.
  try_server_.reset();
  try_page_.reset();
  QWidget::closeEvent(event);
}

bool TForm1::MayLoseRules(const QString& question, const QString& yes) {
  return !RulesUnsaved() ||
         desktop_.messages->Ask(this,
                                QStringLiteral("You have added or changed validation rules and not "
                                               "saved an updated page with them. ") +
                                    question,
                                yes, QStringLiteral("Cancel"));
}

bool TForm1::AcceptsDrop() const {
  return !start_.embedded && !Busy() && ui_->PageControl1->currentWidget() == ui_->TabSheet1;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDrop() && DroppedPage(*event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<std::string> page = DroppedPage(*event->mimeData());
  if (!AcceptsDrop() || !page || !MayLoseRulesToLoad()) return;
  event->acceptProposedAction();
  LoadPageFile(*page);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && start_pending_ &&
      windowHandle()->isExposed()) {
    windowHandle()->removeEventFilter(this);
    // Started after the events that came with the exposure: the window's
    // place may be among them.
    QTimer::singleShot(0, this, [this] {
      start_pending_ = false;
      LoadPageFile(start_.embedded_path);
    });
  }
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (auto& [label, handler] : clickable_) {
      if (watched == label) {
        // A label turned off still sees the mouse; its link does not work.
        if (label->isEnabled()) handler();
        return true;
      }
    }
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == ui_->ComboBox1 && enter) {
      Button1Click();
      return true;
    }
    if (watched == ui_->ListBox2 && key == Qt::Key_Delete) {
      Button2Click();
      return true;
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
  ShowWriteTarget();
}

void TForm1::ShowWriteTarget() {
  if (!start_.embedded) return;
  const QString target = PathText(start_.embedded_path);
  // As CompleteEmbedded does: only the editor's own page is written.
  ui_->LabelWriteTarget->setText(
      page_path_ == start_.embedded_path
          ? QStringLiteral("Continue adds the validation to %1.").arg(target)
          : QStringLiteral("The page now selected is not the page your editor opened (%1), so "
                           "Continue writes nothing. Go back and select that page to add the "
                           "validation to it.")
                .arg(target));
}

// ---- the steps that run away from the window

void TForm1::BeginWork(const QString& what) { busy_->Begin(what); }

void TForm1::EndWork() {
  busy_->End();
  ShowRecentPages();
}

void TForm1::ShowRecentPages() { ui_->ButtonRecent->setEnabled(!Busy() && !ReadRecentPages().empty()); }

// ---- page 1: picking and loading the page

void TForm1::ButtonSelectFormClick() {
  if (Busy()) return;
  std::optional<QString> file =
      desktop_.files->OpenPage(this, OpenFolder(ReadRecentPages(), start_.program_folder));
  if (!file || !MayLoseRulesToLoad()) return;
  LoadPageFile(PathBytes(*file));
}

bool TForm1::MayLoseRulesToLoad() {
  return MayLoseRules(QStringLiteral("Open another page and lose these rules?"),
                      QStringLiteral("Open without Saving"));
}

void TForm1::LoadPageFile(const std::string& path) {
  // The path's own bytes are what is read and written; the box only shows them.
  page_path_ = path;
  ui_->FormEdit->setText(PathText(path));
  ShowWriteTarget();
  ui_->ListBoxInputs->clear();
  ui_->ComboBox1->clear();
  rules_.Clear();
  rules_at_rest_.clear();
  script_before_form_ = false;
  ShowRules();
  BeginWork(QStringLiteral("Loading the page..."));
  Background* background = background_;
  auto choose = [this, background](const QStringList& tag_texts, int selected) {
    return background->Ask([this, tag_texts, selected] { return ChooseForm(tag_texts, selected); },
                           selected);
  };
  background_->Run<PageLoad>(
      [path, before = selected_form_, choose] {
        PageLoad load = LoadPageJob(path, before, choose);
        if (load.kind == PageLoad::kLoaded) RememberPage(path);
        return load;
      },
      [this](PageLoad load) { PageLoaded(std::move(load)); });
}

TForm5* TForm1::Dialog() {
  // Made on first need: most pages hold one form, and start-up stays short.
  if (dialog_ == nullptr) dialog_ = new TForm5(desktop_.modal, this);
  return dialog_;
}

int TForm1::ChooseForm(const QStringList& tag_texts, int selected) {
  busy_->Pause();
  const int chosen = Dialog()->Choose(tag_texts, selected);
  busy_->Resume();
  return chosen;
}

void TForm1::PageLoaded(PageLoad load) {
  EndWork();
  if (load.kind != PageLoad::kFileError) page_codec_ = load.codec;
  if (load.kind == PageLoad::kLoaded) {
    selected_form_ = load.selected_form;
    QSignalBlocker block(ui_->ComboBox1);
    ui_->ListBoxInputs->addItems(load.fields);
    ui_->ComboBox1->addItems(load.fields);
    rules_ = std::move(load.rules);
    rules_at_rest_ = rules_.rules();
    ShowRules();
  } else {
    Message(load.message);
  }
  ShowWriteTarget();
  if (starting_) {
    starting_ = false;
    if (load.kind != PageLoad::kLoaded) {
      should_run_ = false;
      close();
    }
  }
  emit WorkFinished();
}

// ---- navigation

void TForm1::ButtonNextClick() {
  if (Busy()) return;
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
  if (Busy()) return;
  QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet5) ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
  if (page == ui_->TabSheet2) ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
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

void TForm1::StartCompanion(const std::string& program, const QString& argument) {
  // The companion tells the user what goes wrong with the browser; a
  // companion that cannot start at all is the wizard's to tell.
  if (!desktop_.programs->Start(FromUtf8(program), {argument})) {
    Message(QStringLiteral("Skelvane cannot start %1. Please reinstall Skelvane.")
                .arg(FromUtf8(program)));
  }
}

void TForm1::OpenLink(std::string_view section, std::string_view address) {
  const LinkLaunch launch = MakeLinkLaunch(start_.program_folder, section);
  FileError error;
  // Without the address in the file the launcher would open what the file
  // held before, or nothing.
  if (!WriteProfileString(launch.link_file, section, "url", address, &error)) {
    Message(FromUtf8(DialogText(error)));
    return;
  }
  StartCompanion(launch.program, FromUtf8(launch.argument));
}

}  // namespace skelvane
