// Page 3 shows what changed, and the long steps run away from the window:
// the entries of the change list, where byte offsets of the updated page
// stand in the result box, the box filled a slice at a time, and loads,
// builds and the embedded write-back held half-way on a named pipe while
// the window is checked.
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <thread>

#include "app/page_jobs.h"
#include "cli/cli.h"
#include "desktop/box_filler.h"
#include "desktop/box_reader.h"
#include "desktop/text_codec.h"
#include "platform/file_error.h"
#include "tests/wizard/wizard_fixture.h"

Q_DECLARE_METATYPE(skelvane::TextCodec)

namespace skelvane {
namespace {

// A named pipe in place of a file: whatever reads it waits until Feed, so a
// step of the wizard stands still half-way while the test looks.
class Pipe {
 public:
  explicit Pipe(const QString& path) : path_(QFile::encodeName(path).toStdString()) {
    ::unlink(path_.c_str());
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
  }
  // A test that stops early still lets the reader go.
  ~Pipe() { Feed({}); }
  bool made() const { return made_; }
  void Feed(const QByteArray& bytes) {
    if (fed_ || !made_) return;
    fed_ = true;
    std::thread writer([path = path_, bytes] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (n <= 0) break;
        at += n;
      }
      ::close(fd);
    });
    writer.detach();
  }

 private:
  std::string path_;
  bool made_ = false;
  bool fed_ = false;
};

// The box's selection as the updated page holds it: QTextCursor marks the
// line ends it selects with U+2029.
QString Selected(QPlainTextEdit* box) {
  return box->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// What the box must show for `bytes[begin, end)` of the updated page.
QString Expected(const QByteArray& page, const PageChange& change) {
  const std::string_view all(page.constData(), static_cast<size_t>(page.size()));
  const std::string_view part = all.substr(change.result.begin, change.result.end - change.result.begin);
  return BoxText(part, CodecFor(all)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The first line an entry names: "..., line 42" or "..., lines 7-320".
int NamedLine(const QString& entry) {
  const QString tail = entry.section(QStringLiteral(", line"), -1);
  return tail.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('-'), 0, 0).toInt();
}

}  // namespace

class ResultPageTest : public QObject, WizardFixture {
  Q_OBJECT

  // Clicks row `row` of page 3's change list.
  void ChooseEntry(int row) {
    QListWidget* list = ui()->ChangesList;
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Builds `html` on page 3 and saves it, so the test has the engine's bytes.
  QByteArray BuildToPage3(const QString& name, const QByteArray& html) {
    Start();
    PickPage(Page(name, html));
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    const QString saved = pages_->filePath("saved-" + name);
    files_.to_save << saved;
    Press(ui()->Button4);
    return ReadFile(saved);
  }

 private slots:
  void init() { Fresh(); }
  void cleanup() { Done(); }

  // Save As once replaced a read-only file through the rename of its atomic
  // write, and said nothing of a hard-linked file's other names.
  void SaveAsRefusesWhatTheUserMayNotWriteAndTellsOfOtherLinks() {
    const QByteArray built =
        BuildToPage3("links.htm", "<head></head><form name=f><input name=a></form>");
    const QString target = pages_->filePath("linked.htm");
    const QString other = pages_->filePath("other-name.htm");
    {
      QFile old(target);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    messages_.shown.clear();
    files_.to_save << target;
    Press(ui()->Button4);
    QCOMPARE(ReadFile(target), built);
    QCOMPARE(ReadFile(other), QByteArray("old"));
    QVERIFY2(messages_.shown.value(0).endsWith(
                 "\n\nThe file had another name (a hard link), which keeps the old page."),
             qPrintable(messages_.shown.value(0)));

    // A file the user may not write, saved by a user who is not root (root
    // may write any file): refused with the system's reason, left as it was.
    char folder[] = "/tmp/skelvane-readonly-XXXXXX";
    QVERIFY(mkdtemp(folder) != nullptr);
    const std::string path = std::string(folder) + "/page.htm";
    {
      QFile old(QString::fromStdString(path));
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (root) {
      QCOMPARE(chown(folder, kNobody, kNobody), 0);
      QCOMPARE(chown(path.c_str(), kNobody, kNobody), 0);
    }
    QCOMPARE(chmod(path.c_str(), 0444), 0);
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const bool dropped = !root || (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
                                     setuid(kNobody) == 0);
      const QByteArray said =
          dropped ? SavePageJob(path, std::make_shared<const std::string>("new"), std::nullopt,
                                TextCodec::kUtf8, "\n")
                        .message.toUtf8()
                  : QByteArray("cannot drop root");
      if (write(fds[1], said.constData(), static_cast<size_t>(said.size())) < 0) _exit(2);
      _exit(0);
    }
    close(fds[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    QCOMPARE(QString::fromUtf8(said),
             QString::fromStdString("Cannot create file " + path + "\nPermission denied"));
    QCOMPARE(ReadFile(QString::fromStdString(path)), QByteArray("old"));
    chmod(path.c_str(), 0644);
    std::filesystem::remove_all(folder);
  }

  // The box itself is the reference: the positions it has for the text in
  // front of each offset.
  void BoxPositionsAreTheBoxsOwn_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf-8 two, three and four bytes")
        << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82!\r\nnext");
    QTest::newRow("latin-1") << QByteArray("caf\xe9\r\n\xa4\r\nend");
    QTest::newRow("crlf runs and lone cr") << QByteArray("a\r\n\r\n\rb\n\r\nc\r");
    QTest::newRow("nul bytes") << QByteArray("a\0b\r\n\0", 6);
    QTest::newRow("line and paragraph separators")
        << QByteArray("a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\r\nd");
    QTest::newRow("empty") << QByteArray();
  }
  void BoxPositionsAreTheBoxsOwn() {
    QFETCH(QByteArray, bytes);
    const std::string_view all(bytes.constData(), static_cast<size_t>(bytes.size()));
    const TextCodec codec = CodecFor(all);
    std::vector<size_t> offsets;
    for (size_t i = 0; i <= all.size(); ++i) {
      const bool inside_char = i < all.size() && codec == TextCodec::kUtf8 &&
                               (static_cast<unsigned char>(all[i]) & 0xC0) == 0x80;
      const bool inside_line_end = i > 0 && i < all.size() && all[i - 1] == '\r' && all[i] == '\n';
      if (!inside_char && !inside_line_end) offsets.push_back(i);
    }
    const std::vector<int> positions = BoxPositions(all, codec, offsets);
    QPlainTextEdit box;
    for (size_t k = 0; k < offsets.size(); ++k) {
      box.setPlainText(Decode(all.substr(0, offsets[k]), codec));
      QCOMPARE(positions[k], box.document()->characterCount() - 1);
    }
    // BoxText is what the box holds: as many characters, the same text but
    // for the marks of line ends.
    box.setPlainText(Decode(all, codec));
    QString shown = box.document()->toRawText();
    QString text = BoxText(all, codec);
    for (QString* s : {&shown, &text}) {
      s->replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    QCOMPARE(text, shown);
  }

  void FillerGivesTheBoxWhatSetPlainTextGives() {
    // A surrogate pair and line ends across the boundaries of the first
    // pieces.
    const qsizetype piece = BoxFiller::kPiece;
    QString text(piece - 1, QLatin1Char('a'));
    text += QString::fromUtf8("\xf0\x9f\x99\x82") + QString(piece - 2, QLatin1Char('b')) + "\r\n";
    text += QString::fromUtf8("\xe2\x80\xa8\xc2\xa0") + QString(piece + 7, QLatin1Char('c')) + "\rend";
    QPlainTextEdit reference;
    reference.setPlainText(text);
    QPlainTextEdit box;
    box.setPlainText("old text");
    box.document()->setModified(true);
    BoxFiller filler(&box, 0);  // one piece per slice
    QSignalSpy progress(&filler, &BoxFiller::Progress);
    QSignalSpy done(&filler, &BoxFiller::Done);
    int loop_turns = 0;
    QTimer turns;
    connect(&turns, &QTimer::timeout, [&] { ++loop_turns; });
    turns.start(0);
    filler.Start(text);
    QVERIFY(filler.filling());
    QVERIFY(box.isReadOnly());
    QVERIFY(done.wait(5000));
    QCOMPARE(box.document()->toRawText(), reference.document()->toRawText());
    QVERIFY(progress.size() >= 4);
    QVERIFY2(loop_turns >= 3, "the event loop ran between the slices");
    QVERIFY(!box.isReadOnly());
    QVERIFY(box.updatesEnabled());
    QVERIFY(!box.document()->isModified());
    QVERIFY(!box.document()->isUndoAvailable());
  }

  void ReaderGivesWhatTheBoxHolds() {
    // A surrogate pair and line ends across the boundaries of the first
    // pieces, no-break spaces and a line separator, lines typed.
    const int piece = BoxReader::kPiece;
    QString text(piece - 1, QLatin1Char('a'));
    text += QString::fromUtf8("\xf0\x9f\x99\x82") + QString(piece - 3, QLatin1Char('b')) + "\r\n";
    text += QString::fromUtf8("\xe2\x80\xa8\xc2\xa0") + QString(piece + 7, QLatin1Char('c')) + "\rend\n";
    QPlainTextEdit box;
    box.setPlainText(text);
    QTextCursor typed(box.document());
    typed.movePosition(QTextCursor::End);
    typed.insertText(QStringLiteral("typed"));
    typed.insertBlock();
    typed.insertText(QString::fromUtf8("\xe2\x82\xac"));
    const QString holds = box.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    BoxReader reader(&box, 0);  // one piece per slice
    QSignalSpy progress(&reader, &BoxReader::Progress);
    int loop_turns = 0;
    QTimer turns;
    connect(&turns, &QTimer::timeout, [&] { ++loop_turns; });
    turns.start(0);
    int calls = 0;
    QString read;
    reader.Start([&](QString got) {
      ++calls;
      read = std::move(got);
    });
    // Nothing is read before the event loop runs; the box stays as it is.
    QVERIFY(reader.reading());
    QVERIFY(box.isReadOnly());
    QCOMPARE(progress.size(), 0);
    QTRY_VERIFY(!reader.reading());
    QCOMPARE(calls, 1);
    QCOMPARE(read, holds);
    QVERIFY(progress.size() >= 4);
    QVERIFY2(loop_turns >= 3, "the event loop ran between the slices");
    QVERIFY(!box.isReadOnly());
    QVERIFY(box.document()->isModified());
    // An empty box reads as nothing; a stopped reader calls nobody.
    QPlainTextEdit empty;
    BoxReader empty_reader(&empty);
    calls = 0;
    empty_reader.Start([&](QString got) { calls += got.isEmpty() ? 1 : 100; });
    QTRY_COMPARE(calls, 1);
    reader.Start([&](QString) { calls = -1; });
    reader.Stop();
    QTest::qWait(20);
    QCOMPARE(calls, 1);
    QVERIFY(!box.isReadOnly());
  }

  // Each row's page carries a stored rule, so the build adds the script.
  void Page3ShowsWhatChanged_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("kinds");  // the entries' words, in order
    const QByteArray rule = "<script>/*\r\n//SKDATA:email^1^0^Bad address:;\r\n*/</script>";
    QTest::newRow("utf-8, crlf, webbots")
        << "<html><head><title>Caf\xc3\xa9 \xf0\x9f\x99\x82</title></head>\r\n<body>\r\n"
           "<!--webbot bot=\"x\" -->\r\n<p>\xe2\x82\xac 10</p>\r\n"
           "<form name=\"order\" action=\"mail.php\">\r\n<!--webbot bot=\"y\" -->\r\n"
           "<input name=email>\r\n</form>\r\n" + rule + "</body></html>\r\n"
        << QStringList{"Validation script added to the head", "2 webbot comments removed",
                       "Form tag rewritten", "Hidden account field added"};
    QTest::newRow("latin-1")
        << "<html><head><title>Caf\xe9</title></head>\r\n<body>\xa4\r\n<form name=caf\xe9>\r\n"
           "<input name=email>\r\n</form>\r\n" + rule + "</body></html>\r\n"
        << QStringList{"Validation script added to the head", "Form tag rewritten",
                       "Hidden account field added"};
    QTest::newRow("no head")
        << "<html>\n<body>\n<p>\xc3\xa9t\xc3\xa9</p>\n<form>\n<input name=email>\n</form>\n" + rule +
               "</body></html>\n"
        << QStringList{"Head added around the validation script",
                       "Validation script added to the head", "Form tag rewritten",
                       "Hidden account field added"};
  }
  void Page3ShowsWhatChanged() {
    QFETCH(QByteArray, html);
    QFETCH(QStringList, kinds);
    const QByteArray built = BuildToPage3("p.htm", html);
    QVERIFY(built.contains("process.cgi"));
    QPlainTextEdit* box = ui()->RichEdit1;
    const std::vector<PageChange>& changes = window_->changes();
    const QStringList entries = Items(ui()->ChangesList);
    QCOMPARE(entries.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) QVERIFY2(entries[i].startsWith(kinds[i] + ", line"), qPrintable(entries[i]));
    Snap(window_.get(), QStringLiteral("page3-changes-") + QTest::currentDataTag());

    // The box opens at the rewritten form tag, nothing selected, in view.
    size_t tag = 0;
    while (changes[tag].kind != ChangeKind::kFormTagRewritten) ++tag;
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->textCursor().blockNumber() + 1, static_cast<int>(changes[tag].result_lines.first));
    QVERIFY(Expected(built, changes[tag]).startsWith("<form"));
    QVERIFY(box->viewport()->rect().contains(box->cursorRect()));

    // Every changed span is washed, and holds what the page holds there.
    QStringList washed;
    for (const QTextEdit::ExtraSelection& mark : box->extraSelections()) {
      washed << mark.cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    QStringList spans;
    for (const PageChange& change : changes) {
      if (change.result.end > change.result.begin) spans << Expected(built, change);
    }
    QCOMPARE(washed, spans);

    // Choosing an entry selects its first change, on the line it names.
    for (int row = 0; row < ui()->ChangesList->count(); ++row) {
      ChooseEntry(row);
      const PageChange& first = changes[window_->change_entries()[row].members.front()];
      QCOMPARE(Selected(box), Expected(built, first));
      QTextCursor start = box->textCursor();
      start.setPosition(start.selectionStart());
      QCOMPARE(start.blockNumber() + 1, NamedLine(entries[row]));
      QVERIFY(box->viewport()->rect().intersects(box->cursorRect(start)));
    }
    // Back and forward builds anew; the list follows.
    Click(ui()->ButtonBack);
    Press(ui()->ButtonNext);
    QCOMPARE(Items(ui()->ChangesList), entries);
  }

  void ChoosingAGroupAgainStepsThroughIt() {
    QByteArray html = "<head></head>\n<form>\n<input name=a>\n";
    for (int i = 0; i < 3; ++i) html += "<p>\xc3\xa9</p>\n<!--webbot bot=\"v" + QByteArray::number(i) + "\" -->\n";
    html += "</form>\n";
    const QByteArray built = BuildToPage3("w.htm", html);
    QVERIFY(!built.contains("webbot"));
    const QStringList entries = Items(ui()->ChangesList);
    const int row = static_cast<int>(entries.indexOf(QRegularExpression("^3 webbot comments removed, lines \\d+-\\d+$")));
    QVERIFY2(row >= 0, qPrintable(entries.join(" | ")));
    const std::vector<size_t>& members = window_->change_entries()[row].members;
    QPlainTextEdit* box = ui()->RichEdit1;
    // The mouse four times, then Return: 1, 2, 3, 1, 2.
    for (int turn = 0; turn < 5; ++turn) {
      if (turn < 4) {
        ChooseEntry(row);
      } else {
        ui()->ChangesList->setFocus();
        QTest::keyClick(ui()->ChangesList, Qt::Key_Return);
      }
      const PageChange& removal = changes_at(members[turn % 3]);
      QVERIFY(!box->textCursor().hasSelection());
      QCOMPARE(box->textCursor().blockNumber() + 1, static_cast<int>(removal.result_lines.first));
      // Nothing to select: the line is marked.
      const QTextEdit::ExtraSelection line = box->extraSelections().last();
      QVERIFY(line.format.boolProperty(QTextFormat::FullWidthSelection));
      QCOMPARE(line.cursor.blockNumber(), box->textCursor().blockNumber());
    }
  }

  void LoadRunsAwayFromTheWindow() {
    Start();
    const QString path = pages_->filePath("slow.htm");
    Pipe pipe(path);
    QVERIFY(pipe.made());
    files_.to_open << path;
    QElapsedTimer clock;
    clock.start();
    Click(ui()->ButtonSelectForm);
    // The click is back while the page is still being read.
    QVERIFY(window_->Busy());
    for (QWidget* off : {static_cast<QWidget*>(ui()->ButtonSelectForm),
                         static_cast<QWidget*>(ui()->ButtonRecent),
                         static_cast<QWidget*>(ui()->ButtonNext),
                         static_cast<QWidget*>(ui()->ButtonBack)}) {
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    }
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // A moment passes quietly; then the bottom panel says what runs.
    QVERIFY(!ui()->LabelBusy->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(ui()->ProgressBusy->isVisible(), 3000);
    QVERIFY(clock.elapsed() >= TForm1::kBusyNoticeMs - 20);
    QCOMPARE(ui()->LabelBusy->text(), QStringLiteral("Loading the page..."));
    Snap(window_.get(), "page1-loading");
    // The window still paints.
    int paints = 0;
    struct PaintCounter : QObject {
      int* paints;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++*paints;
        return false;
      }
    } counter;
    counter.paints = &paints;
    ui()->ProgressBusy->installEventFilter(&counter);
    window_->update();
    ui()->ProgressBusy->update();
    QTRY_VERIFY(paints > 0);
    ui()->ProgressBusy->removeEventFilter(&counter);

    pipe.Feed("<form><input name=slow></form>");
    WaitIdle();
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"slow"}));
    QVERIFY(messages_.shown.isEmpty());
    QVERIFY(ui()->ButtonSelectForm->isEnabled());
    QVERIFY(ui()->ButtonNext->isEnabled());
    QVERIFY(!ui()->ButtonBack->isEnabled());
    QVERIFY(ui()->ButtonRecent->isEnabled());
    QVERIFY(!ui()->ProgressBusy->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void BuildRunsAwayFromTheWindow() {
    Start();
    PickPage(Page("p.htm", "<head></head><form><input name=a></form>"));
    Press(ui()->ButtonNext);
    const QByteArray script_template = ReadFile(program_->filePath("skmodel.txt"));
    Pipe pipe(program_->filePath("skmodel.txt"));
    QVERIFY(pipe.made());
    Click(ui()->ButtonNext);
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet5);
    QVERIFY(window_->Busy());
    QVERIFY(!ui()->ButtonBack->isEnabled());
    QVERIFY(!ui()->ButtonNext->isEnabled());
    QVERIFY(!ui()->Button3->isEnabled());
    QVERIFY(!ui()->Button4->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(ui()->LabelBusy->isVisible(), 3000);
    QCOMPARE(ui()->LabelBusy->text(), QStringLiteral("Building the updated page..."));
    Snap(window_.get(), "page3-building");
    // Back does nothing while the build runs.
    ui()->ButtonBack->click();
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet5);

    pipe.Feed(script_template);
    WaitIdle();
    QVERIFY(ui()->RichEdit1->toPlainText().contains("process.cgi"));
    QVERIFY(ui()->ButtonBack->isEnabled());
    QVERIFY(!ui()->ButtonNext->isEnabled());
    QVERIFY(ui()->Button3->isEnabled() && ui()->Button4->isEnabled());
    QVERIFY(messages_.shown.isEmpty());
  }

  void EmbeddedWriteBackRunsAwayFromTheWindow() {
    const QString page = Page("e.htm", "<html><head></head><body><form><input name=a></form></body></html>");
    Start("tn-" + page);
    const QByteArray script_template = ReadFile(program_->filePath("skmodel.txt"));
    Pipe pipe(program_->filePath("skmodel.txt"));
    QVERIFY(pipe.made());
    Click(ui()->ButtonNext);
    QVERIFY(window_->Busy());
    QVERIFY(window_->isVisible());
    QVERIFY(!ui()->ButtonNext->isEnabled() && !ui()->ButtonBack->isEnabled());
    pipe.Feed(script_template);
    WaitIdle();
    QVERIFY(!window_->isVisible());
    QCOMPARE(messages_.shown, QStringList({"Validation code has been added to your form."}));
    QVERIFY(ReadFile(page).contains("process.cgi"));
    QCOMPARE(Setting("tindral.ini", "val_comp"), QStringLiteral("1"));
  }

  // Save As and Copy All of a 20 MB page stood the window still for 0.4 s.
  void SaveAndCopyAllRunAwayFromTheWindow_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("save") << "save";
    QTest::newRow("save after an edit") << "save edited";
    QTest::newRow("copy all") << "copy all";
  }
  void SaveAndCopyAllRunAwayFromTheWindow() {
    QFETCH(QString, step);
    QByteArray html = "<html><head></head><body><form><input name=a></form>\r\n";
    for (int i = 0; html.size() < 3 << 20; ++i) {
      html += "<p>" + QByteArray::number(i) + " caf\xc3\xa9 \xf0\x9f\x99\x82</p>\r\n";
    }
    html += "</body></html>\r\n";
    const QString page = Page("big.htm", html);
    Start();
    PickPage(page);
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    CliOutput built;
    QCOMPARE(RunCli({"build", page.toStdString(), "--account", "12864", "--form-number", "1",
                     "--template", program_->filePath("skmodel.txt").toStdString()},
                    &built),
             0);
    const QByteArray engine = QByteArray::fromStdString(built.out);
    if (step == "save edited") QTextCursor(ui()->RichEdit1->document()).insertText("<!-- mine -->");
    const QString saved = pages_->filePath("out.htm");
    files_.to_save << saved;
    Click(step == "copy all" ? ui()->Button3 : ui()->Button4);
    // The click is back before the page is saved or copied.
    QVERIFY(window_->Busy());
    QVERIFY(messages_.shown.isEmpty());
    QVERIFY(!QFile::exists(saved));
    for (QWidget* off : {static_cast<QWidget*>(ui()->ButtonBack), static_cast<QWidget*>(ui()->Button3),
                         static_cast<QWidget*>(ui()->Button4)}) {
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    }
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // What is read of the box stays what the box holds.
    QCOMPARE(ui()->RichEdit1->isReadOnly(), step != "save");
    WaitIdle();
    QVERIFY(ui()->ButtonBack->isEnabled() && ui()->Button3->isEnabled() && ui()->Button4->isEnabled());
    QVERIFY(!ui()->ButtonNext->isEnabled());
    QVERIFY(!ui()->RichEdit1->isReadOnly());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (step == "copy all") {
      QCOMPARE(messages_.shown, QStringList({"The entire HTML page has been copied to the Windows clipboard."}));
      QCOMPARE(QApplication::clipboard()->text(),
               QString::fromUtf8(engine).replace("\r\n", "\n").replace('\r', '\n'));
      QVERIFY(!QFile::exists(saved));
    } else {
      QCOMPARE(messages_.shown.size(), 1);
      QVERIFY(messages_.shown[0].startsWith("Your HTML page has been saved to file " + saved + "."));
      QCOMPARE(ReadFile(saved), step == "save" ? engine : "<!-- mine -->" + engine);
      QCOMPARE(ui()->EditSave->text(), saved);
    }
  }

  // A rule added while Continue built or wrote the page was never written.
  void RulesStayPutWhileContinueRuns_data() {
    QTest::addColumn<bool>("writing");  // held while writing, else while building
    QTest::newRow("building") << false;
    QTest::newRow("writing back") << true;
  }
  void RulesStayPutWhileContinueRuns() {
    QFETCH(bool, writing);
    const QString page = Page("e.htm", "<html><head></head><body><form><input name=a><input name=b>"
                                       "</form><script>/*\r\n//SKDATA:a^0^1^0^m1:;\r\n*/</script>"
                                       "</body></html>");
    Start("tn-" + page);
    SelectField("b");
    ui()->ListBox2->setCurrentRow(0);
    const std::vector<std::string> before = window_->rules().rules();
    // The build waits for its template; the write-back, once the page is
    // written, for the lock of the editor's settings file.
    const QByteArray script_template = ReadFile(program_->filePath("skmodel.txt"));
    std::unique_ptr<Pipe> pipe;
    // Let go however the test ends, so that the step can finish.
    struct HeldLock {
      int fd = -1;
      ~HeldLock() {
        if (fd >= 0) ::close(fd);
      }
    } lock;
    if (writing) {
      lock.fd = ::open(QFile::encodeName(profile_->filePath("tindral.ini")).constData(),
                       O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      QVERIFY(lock.fd >= 0 && ::flock(lock.fd, LOCK_EX) == 0);
    } else {
      pipe = std::make_unique<Pipe>(program_->filePath("skmodel.txt"));
      QVERIFY(pipe->made());
    }
    Click(ui()->ButtonNext);
    if (writing) QTRY_VERIFY_WITH_TIMEOUT(ReadFile(page).contains("process.cgi"), 5000);
    QVERIFY(window_->Busy());
    QWidget* const rule_controls[] = {
        ui()->ComboBox1,    ui()->Button1,       ui()->Button2,        ui()->ListBox2,
        ui()->RadioNonBlank, ui()->RadioEmail,   ui()->RadioNumberSeq, ui()->RadioNumber,
        ui()->EditMin,      ui()->EditMax,       ui()->EditSeqMin,     ui()->EditSeqMax,
        ui()->EditPunct,    ui()->EditNumMin,    ui()->EditNumMax,     ui()->CheckBoxBlankOK,
        ui()->EditErrorMsg, ui()->Label11,       ui()->Label18,        ui()->Label19};
    for (QWidget* control : rule_controls) {
      QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    }
    Click(ui()->Button1);
    QTest::keyClick(ui()->ComboBox1, Qt::Key_Return);
    QTest::keyClick(ui()->ListBox2, Qt::Key_Delete);
    QCOMPARE(window_->rules().rules(), before);
    if (writing) {
      ::close(std::exchange(lock.fd, -1));
    } else {
      pipe->Feed(script_template);
    }
    WaitIdle();
    QVERIFY(!window_->isVisible());
    QVERIFY(ReadFile(page).contains("//SKDATA:a^0^1^0^m1:;\r\n"));
    QCOMPARE(window_->rules().rules(), before);
  }

  // After a write-back that failed, Continue tries again at once.
  void FailedWriteBackLeavesContinueOn() {
    const QByteArray html = "<html><head></head><body><form><input name=a></form></body></html>";
    const QString page = Page("e.htm", html);
    Start("tn-" + page);
    // The build reads the page from a pipe; the write then finds no
    // regular file to replace.
    auto pipe = std::make_unique<Pipe>(page);
    QVERIFY(pipe->made());
    Click(ui()->ButtonNext);
    pipe->Feed(html);
    WaitIdle();
    QVERIFY(window_->isVisible());
    QCOMPARE(messages_.shown, QStringList({"Cannot create file " + page + "\n" + QString(kNotRegularFile)}));
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet2);
    QVERIFY(ui()->ButtonNext->isEnabled());
    QVERIFY(ui()->ButtonBack->isEnabled());
    pipe.reset();
    QVERIFY(QFile::remove(page));
    WriteFile(page, html);
    Press(ui()->ButtonNext);
    QVERIFY(!window_->isVisible());
    QCOMPARE(messages_.shown.last(), QStringLiteral("Validation code has been added to your form."));
    QVERIFY(ReadFile(page).contains("process.cgi"));
  }

 private:
  const PageChange& changes_at(size_t i) { return window_->changes()[i]; }
};

std::unique_ptr<QObject> MakeResultPageTest() { return std::make_unique<ResultPageTest>(); }

}  // namespace skelvane

#include "result_page_test.moc"
