// The wizard as a desktop program: a window that grows, dialogs that fit
// their text and stay on the screen, file dialogs that start where the
// pages are, drops, keys, a question before rules are lost, names for
// every control, and text that reads on a dark palette as on a light one.
#include <QAccessible>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app/page_files.h"
#include "desktop/help_window.h"
#include "desktop/help_windows.h"
#include "desktop/qt_desktop.h"
#include "desktop/text_codec.h"
#include "desktop/window_placement.h"
#include "tests/wizard/wizard_fixture.h"

namespace skelvane {
namespace {

// WCAG's contrast ratio of two opaque colours: 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Over(const QColor& top, const QColor& below) {
  const double a = top.alphaF();
  return QColor::fromRgbF(static_cast<float>(top.redF() * a + below.redF() * (1 - a)),
                          static_cast<float>(top.greenF() * a + below.greenF() * (1 - a)),
                          static_cast<float>(top.blueF() * a + below.blueF() * (1 - a)));
}

// The access key of a control's text: "&Add >>" -> Alt+A; none: empty.
QKeySequence AccessKey(const QString& text) { return QKeySequence::mnemonic(text); }

// Names that are containers or the toolkit's own parts, not controls.
bool IsControl(const QWidget* w) {
  return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
         qobject_cast<const QStackedWidget*>(w) == nullptr &&
         (qobject_cast<const QFrame*>(w) == nullptr || qobject_cast<const QLabel*>(w) != nullptr ||
          qobject_cast<const QAbstractScrollArea*>(w) != nullptr) &&
         QString(w->metaObject()->className()) != QLatin1String("QWidget");
}

// Names as the file system spells them, in a folder: made and removed
// by bytes, since QTemporaryDir cannot remove a name that is not UTF-8.
struct ByteNames {
  std::string folder;
  explicit ByteNames(const QString& dir) : folder(QFile::encodeName(dir).toStdString()) {}
  ~ByteNames() {
    std::error_code ec;
    std::vector<std::filesystem::path> made;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) made.push_back(e.path());
    for (const auto& path : made) std::filesystem::remove_all(path, ec);
  }
  std::string Make(const std::string& name, const std::string& bytes = "x") const {
    const std::filesystem::path path(folder + "/" + name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.native();
  }
};

}  // namespace

class ConventionsTest : public QObject, WizardFixture {
  Q_OBJECT

  // Sends a drag over the window and drops it; whether the window took it.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return Drop(data);
  }
  bool Drop(const QMimeData& data) {
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window_.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window_.get(), &drop);
    WaitIdle();
    return drop.isAccepted();
  }
  // The visible controls of the page shown, and of the bottom panel.
  QList<QWidget*> VisibleControls(QWidget* top) {
    QList<QWidget*> controls;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (w->isVisibleTo(top) && IsControl(w)) controls << w;
    }
    return controls;
  }
  void ShowPage(int page) {
    PickPage(Page("p.htm", "<head></head><form><input name=email><input name=zip></form>"));
    if (page >= 2) Press(ui()->ButtonNext);
    if (page >= 3) Press(ui()->ButtonNext);
  }

 private slots:
  void init() { Fresh(); }
  void cleanup() {
    QApplication::setPalette(qgetenv("SKELVANE_SHOTS_PALETTE") == "dark"
                                 ? DarkPalette()
                                 : QApplication::style()->standardPalette());
    Done();
  }

  void WindowGrowsWithItsListsAndBox() {
    Start();
    // The designed size is where the window starts and how small it gets.
    QCOMPARE(window_->size(), window_->minimumSize());
    QVERIFY(window_->maximumSize().width() > window_->width());
    QTRY_VERIFY(!ui()->Image1->pixmap().isNull());  // drawn once the window shows
    ShowPage(3);
    const QSize designed = window_->size();
    struct Growing {
      QWidget* widget;
      int page;
    };
    const Growing growing[] = {{ui()->ListBoxInputs, 0}, {ui()->ComboBox1, 1},
                               {ui()->ListBox2, 1},      {ui()->RichEdit1, 2}};
    for (const Growing& g : growing) {
      ui()->PageControl1->setCurrentIndex(g.page);
      window_->resize(designed);
      QApplication::processEvents();
      const QSize before = g.widget->size();
      window_->resize(designed + QSize(240, 180));
      QApplication::processEvents();
      QVERIFY2(g.widget->width() > before.width(), qPrintable(g.widget->objectName()));
      QVERIFY2(g.widget->height() > before.height(), qPrintable(g.widget->objectName()));
    }
    window_->resize(designed - QSize(100, 100));
    QCOMPARE(window_->size(), designed);
    ui()->PageControl1->setCurrentIndex(2);
  }

  // Run on the default screen and, by CTest entries of their own, on a
  // screen smaller than the window's designed size and on a larger one at
  // twice the scale; on those the pages scrolled sideways and cut text.
  void WindowFitsItsScreen() {
    Start();
    const QRect room = window_->screen()->availableGeometry();
    QTRY_VERIFY2(room.contains(window_->frameGeometry()),
                 qPrintable(QString("window %1x%2 at %3,%4 on %5x%6")
                                .arg(window_->width()).arg(window_->height())
                                .arg(window_->x()).arg(window_->y())
                                .arg(room.width()).arg(room.height())));
    const QSize designed = window_->designed_size();
    const QRect frame = window_->frameGeometry(), inner = window_->geometry();
    const QSize decorations = frame.size() - inner.size();
    const QSize expected = designed.boundedTo(room.size() - decorations);
    QCOMPARE(window_->size(), expected);
    QCOMPARE(window_->minimumSize(), expected);
    auto* scroll = window_->findChild<QScrollArea*>("PageScroll");
    // Where the pages fit, they do without a scroll area, which would cost
    // start-up time.
    QCOMPARE(scroll != nullptr, expected != designed);
    if (scroll == nullptr) return;
    ShowPage(3);
    // Each page, from the last back to the first: the pages scroll up and
    // down only, as wide as the screen; no text is cut at the right edge.
    for (const char* name : {"page3", "page2", "page1"}) {
      QTest::qWait(50);  // the page shown laid out in the scroll area
      QCOMPARE(scroll->verticalScrollBar()->isVisible(), designed.height() > expected.height());
      QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), name);
      QWidget* page = ui()->PageControl1->currentWidget();
      const int width = scroll->viewport()->width();
      for (QWidget* w : VisibleControls(page)) {
        const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        QVERIFY2(at.left() >= 0 && at.right() < width,
                 qPrintable(QString("%1: %2 at %3..%4 of %5").arg(name, w->objectName())
                                .arg(at.left()).arg(at.right()).arg(width)));
        auto* label = qobject_cast<QLabel*>(w);
        if (label == nullptr || label->text().isEmpty()) continue;
        const bool whole = label->wordWrap()
                               ? label->height() >= label->heightForWidth(label->width())
                               : label->width() >= label->sizeHint().width();
        QVERIFY2(whole, qPrintable(QString("%1: %2 %3x%4 shows part of \"%5\"")
                                       .arg(name, label->objectName())
                                       .arg(label->width()).arg(label->height())
                                       .arg(label->text())));
      }
      // What the user works with can be scrolled to, whole; Back and
      // Continue are in sight without scrolling.
      QList<QWidget*> reachable;
      if (page == ui()->TabSheet2) reachable = {ui()->EditErrorMsg};
      if (page == ui()->TabSheet5) {
        // The box whole, with the scroll bars at its edges.
        reachable = {ui()->RichEdit1, ui()->Button3,   ui()->Button4,        ui()->EditSave,
                     ui()->Button5,   ui()->ButtonTry, ui()->SubmissionsList};
      }
      for (QWidget* w : reachable) {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        // Whole: ensureWidgetVisible would show an edit's cursor only.
        const QRect in_pages(w->mapTo(scroll->widget(), QPoint(0, 0)), w->size());
        scroll->ensureVisible(in_pages.center().x(), in_pages.center().y(), in_pages.width() / 2 + 1,
                              in_pages.height() / 2 + 1);
        QApplication::processEvents();
        const QRect seen(scroll->viewport()->mapTo(window_.get(), QPoint(0, 0)),
                         scroll->viewport()->size());
        const QRect at(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
        QVERIFY2(seen.contains(at), qPrintable(QString("%1: %2").arg(name, w->objectName())));
      }
      for (QWidget* button : {static_cast<QWidget*>(ui()->ButtonBack),
                              static_cast<QWidget*>(ui()->ButtonNext)}) {
        const QRect at(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window_->rect().contains(at), qPrintable(button->objectName()));
      }
      scroll->verticalScrollBar()->setValue(0);
      Snap(window_.get(), QString("%1-small-screen").arg(name));
      if (page != ui()->TabSheet1) Click(ui()->ButtonBack);
    }
  }

  void DialogTagBoxesFitTheirText_data() {
    QTest::addColumn<QByteArray>("second");  // the second form's tag
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("one line") << QByteArray("<FORM b=2>") << false;
    QTest::newRow("a few lines")
        << "<form " + QByteArray("name=\"order\" method=\"post\" ").repeated(6) + ">" << false;
    QTest::newRow("longer than the box grows")
        << "<form " + QByteArray("data-x=\"a long attribute value\" ").repeated(60) + ">" << true;
  }
  void DialogTagBoxesFitTheirText() {
    QFETCH(QByteArray, second);
    QFETCH(bool, scrolls);
    Start();
    bool checked = false;
    modal_.act = [&](TForm5* d) {
      QVERIFY(d->size().width() >= 542 && d->size().height() >= 323);
      QApplication::processEvents();
      const int line = d->ui()->tag1->fontMetrics().lineSpacing();
      // A one-line tag takes one line.
      QVERIFY(d->ui()->tag1->viewport()->height() < 2 * line);
      QPlainTextEdit* tag = d->ui()->tag2;
      QCOMPARE(tag->verticalScrollBar()->maximum() > 0, scrolls);
      QVERIFY(tag->viewport()->height() <= (TForm5::kMaxTagLines + 1) * line);
      Snap(d, QStringLiteral("dialog-") + QTest::currentDataTag());
      // Wider, the tag wraps into fewer lines and the box shrinks with it.
      const int height = tag->height();
      d->resize(d->width() * 2, d->height());
      QApplication::processEvents();
      QVERIFY(tag->height() <= height);
      QCOMPARE(tag->verticalScrollBar()->maximum() > 0, scrolls && tag->height() == height);
      checked = true;
    };
    PickPage(Page("two.htm", "<form a=1><input name=x></form>" + second + "<input name=y></form>"));
    QVERIFY(checked);
  }

  void FileDialogsStartWhereThePagesAre() {
    QVERIFY(QDir(pages_->path()).mkpath("site/more"));
    const QString a = Page("site/a.htm", "<form><input name=a></form>");
    const QString b = Page("site/more/b.htm", "<form><input name=b></form>");
    Start();
    QVERIFY(!ui()->ButtonRecent->isEnabled());
    files_.to_open.clear();
    Click(ui()->ButtonSelectForm);
    QCOMPARE(files_.start_folder, program_->path() + "/");
    PickPage(a);
    QCOMPARE(Setting("skelvane.ini", "page1", "Recent"), a);
    PickPage(b);
    Click(ui()->ButtonSelectForm);  // cancelled
    QCOMPARE(files_.start_folder, pages_->filePath("site/more"));
    PickPage(a);
    QCOMPARE(Setting("skelvane.ini", "page1", "Recent"), a);
    QCOMPARE(Setting("skelvane.ini", "page2", "Recent"), b);
    QCOMPARE(Setting("skelvane.ini", "page3", "Recent"), QStringLiteral("<missing>"));
    // Save As offers the page's own folder and name.
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    Click(ui()->Button4);
    QCOMPARE(files_.suggested, a);

    // The recent pages at Select, the latest first; one loads as if picked.
    Click(ui()->ButtonBack);
    Click(ui()->ButtonBack);
    QVERIFY(ui()->ButtonRecent->isEnabled());
    QMenu* menu = ui()->ButtonRecent->menu();
    emit menu->aboutToShow();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), a);
    menu->actions()[1]->trigger();
    WaitIdle();
    QCOMPARE(ui()->FormEdit->text(), b);
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"b"}));

    // A folder that is gone sends the dialog back to the program folder.
    QVERIFY(QDir(pages_->filePath("site/more")).removeRecursively());
    Click(ui()->ButtonSelectForm);
    QCOMPARE(files_.start_folder, program_->path() + "/");
  }

  // Save As offered "kontakt.htm*" for kontakt.php: the filter's first
  // pattern stood in for the page's extension.
  void SaveAsOffersThePagesOwnName_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("htm") << QByteArray("/site/order.htm") << "/site" << "order.htm" << "htm";
    QTest::newRow("php") << QByteArray("/site/kontakt.php") << "/site" << "kontakt.php" << "php";
    QTest::newRow("html") << QByteArray("/site/seite.html") << "/site" << "seite.html" << "html";
    QTest::newRow("the last extension") << QByteArray("/site/alt.tar.asp") << "/site" << "alt.tar.asp" << "asp";
    QTest::newRow("none") << QByteArray("/site/README") << "/site" << "README" << "htm";
    QTest::newRow("a dot in the folder only") << QByteArray("/v1.0/index") << "/v1.0" << "index" << "htm";
  }
  void SaveAsOffersThePagesOwnName() {
    QFETCH(QByteArray, page);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    const SaveOffer offer = SaveOfferFor(page.toStdString());
    QCOMPARE(offer.folder, folder);
    QCOMPARE(offer.name, name);
    QCOMPARE(offer.suffix, suffix);
  }

  void SaveAsTargets_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("target");  // empty: refused
    QTest::newRow("as offered") << "/s/kontakt.php" << "/s/kontakt.php";
    QTest::newRow("another extension") << "/s/neu.htm" << "/s/neu.htm";
    QTest::newRow("no extension") << "/s/neu" << "/s/neu.php";
    QTest::newRow("a dot in the folder only") << "/s/v1.0/neu" << "/s/v1.0/neu.php";
    QTest::newRow("a trailing dot") << "/s/neu." << "/s/neu.";
    QTest::newRow("star") << "/s/kontakt.htm*" << "";
    QTest::newRow("question mark") << "/s/k?ntakt.php" << "";
    QTest::newRow("star, no extension") << "/s/*" << "";
    QTest::newRow("a star in the folder only") << "/s*/neu.php" << "/s*/neu.php";
    QTest::newRow("a folder, for the write to refuse") << "PAGES" << "PAGES";
  }
  void SaveAsTargets() {
    QFETCH(QString, chosen);
    QFETCH(QString, target);
    chosen.replace("PAGES", pages_->path());
    target.replace("PAGES", pages_->path());
    QCOMPARE(SaveTarget(chosen, "php").value_or(QString()), target);
  }

  // The real dialog, as Save As makes it, offers the page's name and gives
  // a typed name without an extension the page's.
  void SaveDialogOffersThePagesOwnName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");  // "" keeps the offered name
    QTest::addColumn<QString>("chosen");
    QTest::newRow("htm") << "order.htm" << "" << "order.htm";
    QTest::newRow("php") << "kontakt.php" << "" << "kontakt.php";
    QTest::newRow("html") << "seite.html" << "" << "seite.html";
    QTest::newRow("php, typed without extension") << "kontakt.php" << "neu" << "neu.php";
    QTest::newRow("html, typed with one") << "seite.html" << "neu.asp" << "neu.asp";
  }
  void SaveDialogOffersThePagesOwnName() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const QString page = Page(name, "<form><input name=a></form>");
    const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(nullptr, SaveOfferFor(PathBytes(page)));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->text(), name);
    QCOMPARE(dialog->nameFilters(), QStringList({QString::fromUtf8(kPageFilter)}));
    if (!typed.isEmpty()) {
      // Typed as a user types, into the focused name.
      dialog->show();
      dialog->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), typed);
    }
    QCOMPARE(dialog->selectedFiles(), QStringList({pages_->filePath(chosen)}));
    dialog->hide();
  }

  void SaveAsNeverWritesAPatternName_data() {
    QTest::addColumn<QStringList>("typed");  // in each save dialog, in turn
    QTest::addColumn<QString>("written");    // "" for none
    QTest::newRow("star, then a name without extension") << QStringList{"kontakt.htm*", "neu"} << "neu.php";
    QTest::newRow("question mark, then cancelled") << QStringList{"k?ntakt.php"} << "";
    QTest::newRow("the page's own name") << QStringList{"kontakt.php"} << "kontakt.php";
  }
  void SaveAsNeverWritesAPatternName() {
    QFETCH(QStringList, typed);
    QFETCH(QString, written);
    const QString page = Page("kontakt.php", "<head></head><form><input name=a></form>");
    Start();
    PickPage(page);
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    for (const QString& name : typed) files_.to_save << pages_->filePath(name);
    Click(ui()->Button4);
    WaitIdle();
    const QStringList refused = typed.filter(QRegularExpression("[*?]"));
    QCOMPARE(messages_.shown.size(), refused.size() + (written.isEmpty() ? 0 : 1));
    for (int i = 0; i < refused.size(); ++i) {
      QCOMPARE(messages_.shown[i], "The name " + refused[i] + " holds \"*\" or \"?\", which stand for other "
                                   "names in file dialogs and shells. Please choose another name.");
    }
    // The first dialog offers the page; one after a refusal, the name to put right.
    QStringList offers = {page + " .php"};
    if (!refused.isEmpty()) offers << pages_->filePath(refused[0]) + " .php";
    QCOMPARE(files_.offers, offers);
    QStringList on_disk = QDir(pages_->path()).entryList(QDir::Files);
    on_disk.removeOne("kontakt.php");
    QCOMPARE(on_disk, written.isEmpty() || written == "kontakt.php" ? QStringList() : QStringList{written});
    QCOMPARE(ReadFile(page).contains("process.cgi"), written == "kontakt.php");
    if (!written.isEmpty()) {
      QVERIFY(ReadFile(pages_->filePath(written)).contains("process.cgi"));
      QCOMPARE(ui()->EditSave->text(), pages_->filePath(written));
    }
  }

  void RecentPagesKeepTheLatestFive_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << QStringList{} << "/a" << QStringList{"/a"};
    QTest::newRow("new in front") << QStringList{"/a", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
    QTest::newRow("again moves up") << QStringList{"/a", "/b", "/c"} << "/b" << QStringList{"/b", "/a", "/c"};
    QTest::newRow("the sixth drops out")
        << QStringList{"/1", "/2", "/3", "/4", "/5"} << "/6" << QStringList{"/6", "/1", "/2", "/3", "/4"};
  }
  void RecentPagesKeepTheLatestFive() {
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    std::vector<std::string> pages;
    for (const QString& p : before) pages.push_back(p.toStdString());
    QStringList got;
    for (const std::string& p : WithRecentPage(pages, opened.toStdString())) got << QString::fromStdString(p);
    QCOMPARE(got, after);
  }

  // A chosen or dropped path is opened by the bytes the file system spells.
  void PathBytesAreTheFileSystemsBytes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("back");  // PathText gives the path back
    QTest::newRow("ascii") << "/p/order form.htm" << QByteArray("/p/order form.htm") << true;
    QTest::newRow("two and three bytes")
        << QString::fromUtf8("/p/caf\xc3\xa9 \xe2\x82\xac.htm") << QByteArray("/p/caf\xc3\xa9 \xe2\x82\xac.htm")
        << true;
    QTest::newRow("outside the bmp")
        << QString::fromUtf8("/p/\xf0\x9f\x99\x82.htm") << QByteArray("/p/\xf0\x9f\x99\x82.htm") << true;
    QTest::newRow("decomposed stays decomposed")
        << QString::fromUtf8("/p/e\xcc\x81.htm") << QByteArray("/p/e\xcc\x81.htm") << true;
    // ToUtf8 would make it "?", the name of another file.
    QTest::newRow("unpaired surrogate")
        << QStringLiteral("/p/") + QChar(0xD800) + QStringLiteral(".htm") << QByteArray("/p/\xef\xbf\xbd.htm")
        << false;
  }
  void PathBytesAreTheFileSystemsBytes() {
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, back);
    const std::string got = PathBytes(path);
    QCOMPARE(QByteArray::fromStdString(got), bytes);
    if (back) QCOMPARE(PathText(got), path);
  }

  // Qt's dialogs give "caf\ufffd.htm" for the file "caf\xe9.htm".
  void PathBytesFindNamesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("chosen");  // UTF-8 of the path Qt gives, under the folder
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray fffd = "\xef\xbf\xbd";
    QTest::newRow("the one entry") << "caf" + fffd + ".htm" << QByteArray("caf\xe9.htm");
    QTest::newRow("in a folder that is not utf-8 either") << "d" + fffd + "/in" + fffd + ".htm"
                                                         << QByteArray("d\xe9/in\xe8.htm");
    QTest::newRow("a new file in such a folder") << "d" + fffd + "/new.htm" << QByteArray("d\xe9/new.htm");
    QTest::newRow("two entries decode so") << "two" + fffd + ".htm" << "two" + fffd + ".htm";
    QTest::newRow("no entry decodes so") << "new" + fffd + ".htm" << "new" + fffd + ".htm";
    QTest::newRow("a name that holds U+FFFD itself") << "real" + fffd + ".htm" << "real" + fffd + ".htm";
  }
  void PathBytesFindNamesThatAreNotUtf8() {
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, bytes);
    const ByteNames names(pages_->path());
    for (const char* name : {"caf\xe9.htm", "d\xe9/in\xe8.htm", "two\xe8.htm", "two\xe9.htm",
                             "real\xef\xbf\xbd.htm"}) {
      names.Make(name);
    }
    const std::string folder = names.folder + "/";
    QCOMPARE(QByteArray::fromStdString(PathBytes(QString::fromUtf8(folder + chosen.toStdString()))),
             QByteArray::fromStdString(folder) + bytes);
    // Relative to the current folder too.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(pages_->path()));
    const std::string relative = PathBytes(QString::fromUtf8(chosen));
    QDir::setCurrent(before);
    QCOMPARE(QByteArray::fromStdString(relative), bytes);
  }

  void UrlPathBytesKeepPercentEncodedBytes_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("latin-1 byte") << QByteArray("file:///p/caf%E9.htm") << QByteArray("/p/caf\xe9.htm");
    QTest::newRow("utf-8") << QByteArray("file:///p/caf%C3%A9.htm") << QByteArray("/p/caf\xc3\xa9.htm");
    QTest::newRow("utf-8 not encoded") << QByteArray("file:///p/caf\xc3\xa9.htm") << QByteArray("/p/caf\xc3\xa9.htm");
    QTest::newRow("blank") << QByteArray("file:///p/order%20form.htm") << QByteArray("/p/order form.htm");
    QTest::newRow("percent sign") << QByteArray("file:///p/100%25.htm") << QByteArray("/p/100%.htm");
    QTest::newRow("a host") << QByteArray("file://srv/share/x.htm") << QByteArray("//srv/share/x.htm");
    QTest::newRow("localhost") << QByteArray("file://localhost/p/x.htm") << QByteArray("//localhost/p/x.htm");
  }
  void UrlPathBytesKeepPercentEncodedBytes() {
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, bytes);
    const QUrl parsed = QUrl::fromEncoded(url);
    QCOMPARE(QByteArray::fromStdString(UrlPathBytes(parsed)), bytes);
    // Where the bytes are UTF-8, as QUrl::toLocalFile has them.
    if (!QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)) {
      QCOMPARE(QByteArray::fromStdString(UrlPathBytes(parsed)),
               QFile::encodeName(parsed.toLocalFile()));
    }
  }

  // Picked or dropped, "caf\xe9.htm" failed with "Cannot open file
  // .../caf\ufffd.htm"; Save As over it wrote "caf\xef\xbf\xbd.htm".
  void APageWhoseNameIsNotUtf8OpensAndSaves_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("drop");
    QTest::newRow("picked") << QByteArray("caf\xe9.htm") << false;
    QTest::newRow("picked, its folder not utf-8 either") << QByteArray("d\xe9/caf\xe9.htm") << false;
    QTest::newRow("dropped") << QByteArray("caf\xe9.htm") << true;
    QTest::newRow("dropped, its folder not utf-8 either") << QByteArray("d\xe9/caf\xe9.htm") << true;
  }
  void APageWhoseNameIsNotUtf8OpensAndSaves() {
    QFETCH(QByteArray, name);
    QFETCH(bool, drop);
    const ByteNames names(pages_->path());
    const std::string page = names.Make(name.toStdString(), "<head></head><form><input name=a></form>");
    // What Qt's dialogs make of it.
    const QString shown = QFile::decodeName(QByteArray::fromStdString(page));
    Start();
    if (drop) {
      QMimeData data;
      data.setData("text/uri-list", "file://" + QByteArray::fromStdString(page).toPercentEncoding("/") + "\r\n");
      QVERIFY(Drop(data));
    } else {
      PickPage(shown);
    }
    QCOMPARE(messages_.shown, QStringList());
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"a"}));
    QCOMPARE(ui()->FormEdit->text(), shown);
    QCOMPARE(ReadProfileString((profile_->path() + "/skelvane.ini").toStdString(), "Recent", "page1", ""),
             page);
    // Save As over the page, under the name as Qt's dialog gives it back.
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    files_.to_save << shown;
    Click(ui()->Button4);
    WaitIdle();
    QCOMPARE(files_.suggested, shown);
    QCOMPARE(messages_.shown.size(), 1);
    std::ifstream in(page, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(written.find("process.cgi") != std::string::npos);
    QVERIFY(!std::filesystem::exists(QFile::encodeName(shown).toStdString()));
  }

  void DroppedPageLoadsAsIfSelected_data() {
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("web");
    QTest::addColumn<bool>("loads");
    QTest::newRow("a page on page 1") << false << 1 << 1 << false << true;
    QTest::newRow("two pages") << false << 1 << 2 << false << false;
    QTest::newRow("a web address") << false << 1 << 1 << true << false;
    QTest::newRow("on page 2") << false << 2 << 1 << false << false;
    QTest::newRow("embedded") << true << 1 << 1 << false << false;
  }
  void DroppedPageLoadsAsIfSelected() {
    QFETCH(bool, embedded);
    QFETCH(int, page);
    QFETCH(int, files);
    QFETCH(bool, web);
    QFETCH(bool, loads);
    const QString first = Page("first.htm", "<form><input name=first></form>");
    const QString dropped = Page("dropped.htm", "<form><input name=dropped></form>");
    Start(embedded ? "tn-" + first : QString());
    if (embedded) Click(ui()->ButtonBack);
    if (!embedded) PickPage(first);
    if (page == 2) Press(ui()->ButtonNext);
    QList<QUrl> urls;
    for (int i = 0; i < files; ++i) urls << (web ? QUrl("https://example.com/x.htm") : QUrl::fromLocalFile(dropped));
    QCOMPARE(Drop(urls), loads);
    QCOMPARE(Items(ui()->ComboBox1), QStringList({loads ? "dropped" : "first"}));
    if (loads) QCOMPARE(ui()->FormEdit->text(), dropped);
    QVERIFY(messages_.shown.isEmpty());
  }

  void KeysOnPage2() {
    Start();
    ShowPage(2);
    SelectField("email");
    ui()->ComboBox1->setFocus();
    QTest::keyClick(ui()->ComboBox1, Qt::Key_Return);
    QCOMPARE(Items(ui()->ListBox2), QStringList({"email (email address)"}));
    SelectField("zip");
    QTest::keyClick(ui()->ComboBox1, Qt::Key_Enter);
    QCOMPARE(ui()->ListBox2->count(), 2);
    // Delete takes the selected rule, and nothing when none is selected.
    ui()->ListBox2->setFocus();
    ui()->ListBox2->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ui()->ListBox2->clearSelection();
    QTest::keyClick(ui()->ListBox2, Qt::Key_Delete);
    QCOMPARE(ui()->ListBox2->count(), 2);
    ui()->ListBox2->setCurrentRow(0);
    QTest::keyClick(ui()->ListBox2, Qt::Key_Delete);
    QCOMPARE(Items(ui()->ListBox2), QStringList({"zip (number sequence)"}));
    QCOMPARE(ui()->Button1->shortcut(), QKeySequence(QStringLiteral("Alt+A")));
    QCOMPARE(ui()->Button2->shortcut(), QKeySequence(QStringLiteral("Alt+R")));
  }

  void AccessKeysDoNotClash_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("page 1") << 1;
    QTest::newRow("page 2") << 2;
    QTest::newRow("page 3") << 3;
  }
  void AccessKeysDoNotClash() {
    QFETCH(int, page);
    Start();
    ShowPage(page);
    QMap<QKeySequence, QString> owners;
    for (QWidget* w : VisibleControls(window_.get())) {
      QString text;
      if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
      if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) text = label->text();
      const QKeySequence key = AccessKey(text);
      if (key.isEmpty()) continue;
      QVERIFY2(!owners.contains(key), qPrintable(owners.value(key) + " and " + w->objectName() +
                                                  " share " + key.toString()));
      owners.insert(key, w->objectName());
    }
    QVERIFY(!owners.isEmpty());
  }

  // Select, a recent page or a drop once threw unsaved rules away without
  // a word, while closing asked.
  void LoadingAnotherPageAsksBeforeRulesAreLost_data() {
    QTest::addColumn<QString>("how");    // select, recent or drop
    QTest::addColumn<QString>("steps");  // on page 2 first
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("loads");
    QTest::newRow("select, nothing changed") << "select" << "" << false << false << true;
    QTest::newRow("select, added, kept") << "select" << "add" << false << true << false;
    QTest::newRow("select, added, let go") << "select" << "add" << true << true << true;
    QTest::newRow("recent, added, kept") << "recent" << "add" << false << true << false;
    QTest::newRow("recent, added, let go") << "recent" << "add" << true << true << true;
    QTest::newRow("drop, nothing changed") << "drop" << "" << false << false << true;
    QTest::newRow("drop, added, kept") << "drop" << "add" << false << true << false;
    QTest::newRow("drop, added, let go") << "drop" << "add" << true << true << true;
    QTest::newRow("select, added, then saved") << "select" << "add save" << false << false << true;
    QTest::newRow("select, added, then copied all") << "select" << "add copy" << false << false << true;
  }
  void LoadingAnotherPageAsksBeforeRulesAreLost() {
    QFETCH(QString, how);
    QFETCH(QString, steps);
    QFETCH(bool, answer);
    QFETCH(bool, asks);
    QFETCH(bool, loads);
    const QString other = Page("other.htm", "<form><input name=other></form>");
    const QString page = Page("r.htm", "<head></head><form><input name=a><input name=b></form>"
                                       "<script>/*\n//SKDATA:a^1^0^Bad:;\n*/</script>");
    Start();
    PickPage(other);  // among the recent pages
    PickPage(page);
    Press(ui()->ButtonNext);
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
      if (step == "add") {
        SelectField("b");
        Click(ui()->Button1);
      } else {
        Press(ui()->ButtonNext);
        if (step == "save") files_.to_save << pages_->filePath("out.htm");
        Click(step == "save" ? ui()->Button4 : ui()->Button3);
        WaitIdle();
        Click(ui()->ButtonBack);
      }
    }
    const std::vector<std::string> rules = window_->rules().rules();
    Click(ui()->ButtonBack);
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet1);
    messages_.answer = answer;
    messages_.asked.clear();
    if (how == "select") {
      PickPage(other);
    } else if (how == "recent") {
      QMenu* menu = ui()->ButtonRecent->menu();
      emit menu->aboutToShow();
      QCOMPARE(menu->actions()[1]->text(), other);
      menu->actions()[1]->trigger();
      WaitIdle();
    } else {
      QCOMPARE(Drop({QUrl::fromLocalFile(other)}), loads);
    }
    QCOMPARE(messages_.asked,
             asks ? QStringList("You have added or changed validation rules and not saved an updated "
                                "page with them. Open another page and lose these rules? "
                                "[Open without Saving|Cancel]")
                  : QStringList());
    QCOMPARE(ui()->FormEdit->text(), loads ? other : page);
    QCOMPARE(Items(ui()->ComboBox1), loads ? QStringList({"other"}) : QStringList({"a", "b"}));
    if (!loads) QCOMPARE(window_->rules().rules(), rules);
  }

  void ClosingAsksBeforeRulesAreLost_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("closes");
    QTest::newRow("nothing changed") << "" << false << false << true;
    QTest::newRow("added, kept open") << "add" << false << true << false;
    QTest::newRow("added, closed") << "add" << true << true << true;
    QTest::newRow("stored rule removed") << "remove" << false << true << false;
    QTest::newRow("added, then saved") << "add save" << false << false << true;
    QTest::newRow("added and removed again") << "add remove-new" << false << false << true;
    QTest::newRow("saved, then added") << "save add" << false << true << false;
    QTest::newRow("added, then copied all") << "add copy" << false << false << true;
    QTest::newRow("embedded") << "embedded add" << false << false << true;
  }
  void ClosingAsksBeforeRulesAreLost() {
    QFETCH(QString, steps);
    QFETCH(bool, answer);
    QFETCH(bool, asks);
    QFETCH(bool, closes);
    const QString page = Page("r.htm", "<head></head><form><input name=a><input name=b></form>"
                                       "<script>/*\n//SKDATA:a^1^0^Bad:;\n*/</script>");
    if (steps.contains("embedded")) {
      Start("tn-" + page);
    } else {
      Start();
      PickPage(page);
      Press(ui()->ButtonNext);
    }
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
      if (step == "add") {
        SelectField("b");
        Click(ui()->Button1);
      } else if (step == "remove" || step == "remove-new") {
        ui()->ListBox2->setCurrentRow(step == "remove" ? 0 : ui()->ListBox2->count() - 1);
        Click(ui()->Button2);
      } else if (step == "save") {
        Press(ui()->ButtonNext);
        files_.to_save << pages_->filePath("out.htm");
        Press(ui()->Button4);
        Click(ui()->ButtonBack);
      } else if (step == "copy") {
        Press(ui()->ButtonNext);
        Click(ui()->Button3);
        WaitIdle();
        Click(ui()->ButtonBack);
      }
    }
    messages_.answer = answer;
    window_->close();
    QCOMPARE(messages_.asked.size(), asks ? 1 : 0);
    if (asks) QVERIFY(messages_.asked[0].endsWith("[Close without Saving|Cancel]"));
    QCOMPARE(!window_->isVisible(), closes);
    if (!closes) {
      messages_.answer = true;
      window_->close();
    }
  }

  void FramesFitInsideTheScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("inside") << QRect(100, 100, 440, 600) << QRect(100, 100, 440, 600);
    QTest::newRow("29 px off the right") << QRect(1509, 0, 440, 600) << QRect(1480, 0, 440, 600);
    QTest::newRow("above and left") << QRect(-50, -20, 440, 600) << QRect(0, 0, 440, 600);
    QTest::newRow("below") << QRect(10, 900, 440, 600) << QRect(10, 480, 440, 600);
    QTest::newRow("larger than the screen") << QRect(5, 5, 2000, 1200) << QRect(0, 0, 1920, 1080);
  }
  void FramesFitInsideTheScreen() {
    QFETCH(QRect, frame);
    QFETCH(QRect, fitted);
    QCOMPARE(FitInside(frame, QRect(0, 0, 1920, 1080)), fitted);
    QCOMPARE(FitInside(frame.translated(1920, 0), QRect(1920, 0, 1920, 1080)), fitted.translated(1920, 0));
  }

  void HelpWindowsStayOnTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(300, 200);
    owner.move(screen.right() - owner.width() - 5, screen.top());
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    HelpWindows help(&messages_);
    const QString file = QStringLiteral(SKELVANE_HELP_FILE);
    help.ShowContext({file, "proc1"}, 1001);
    help.ShowContext({file, "main"}, 1002);
    for (const char* name : {"proc1", "main"}) {
      HelpWindow* window = help.Window(name);
      QVERIFY(window && window->isVisible());
      QVERIFY2(screen.contains(window->frameGeometry()), name);
      window->close();
    }
    QVERIFY(messages_.shown.isEmpty());
  }

  void MessageBoxesStandWhereTheyBelong_data() {
    QTest::addColumn<bool>("owner_shown");
    QTest::addColumn<bool>("ask");
    QTest::newRow("before the window, a message") << false << false;
    QTest::newRow("before the window, a question") << false << true;
    QTest::newRow("over the window") << true << false;
  }
  void MessageBoxesStandWhereTheyBelong() {
    QFETCH(bool, owner_shown);
    QFETCH(bool, ask);
    QtDesktop real;
    QWidget owner;
    owner.setGeometry(60, 60, 200, 150);
    if (owner_shown) {
      owner.show();
      QVERIFY(QTest::qWaitForWindowExposed(&owner));
    }
    QRect box;
    QString clicked;
    QTimer look;  // until the box is on the screen
    connect(&look, &QTimer::timeout, [&] {
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (shown == nullptr || !shown->isVisible() || !shown->windowHandle()->isExposed()) return;
      look.stop();
      box = shown->frameGeometry();
      QAbstractButton* button = shown->buttons().front();
      clicked = button->text();
      button->click();
    });
    look.start(10);
    const bool yes = ask ? real.desktop().messages->Ask(&owner, "Lose it?", "Lose", "Keep")
                         : (real.desktop().messages->Show(&owner, "Note"), false);
    QVERIFY(!box.isNull());
    const QRect over = owner_shown ? owner.frameGeometry()
                                   : QGuiApplication::primaryScreen()->availableGeometry();
    // Centred, give or take the title bar Qt reckons with when it cannot
    // see one (40 px).
    const QPoint off = box.center() - over.center();
    QVERIFY2(std::abs(off.x()) < 20 && std::abs(off.y()) < 50,
             qPrintable(QString("box at %1,%2").arg(box.center().x()).arg(box.center().y())));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(box));
    if (ask) QCOMPARE(yes, clicked == "Lose");
  }

  // An embedded start showed the multiple-forms dialog and its message
  // boxes in the screen's upper left, the dialog taller than designed:
  // they came before the window manager had placed the window, and the
  // tags wrapped at the width of a dialog never laid out.
  void EmbeddedStartCentresItsDialogAndBoxes_data() {
    QTest::addColumn<QByteArray>("html");  // empty: no page at all
    QTest::addColumn<bool>("dialog");
    const QByteArray form = "<form action=\"order.php\" method=\"post\" name=\"order\" class=\"wide\">";
    QTest::newRow("three forms") << form + form + form << true;
    QTest::newRow("no form") << QByteArray("<p>no form</p>") << false;
    QTest::newRow("no page") << QByteArray() << false;
  }
  void EmbeddedStartCentresItsDialogAndBoxes() {
    QFETCH(QByteArray, html);
    QFETCH(bool, dialog);
    QtDesktop real;
    Desktop desktop = this->desktop();
    desktop.messages = real.desktop().messages;
    const QString path = html.isEmpty() ? pages_->filePath("gone.htm") : Page("p.htm", html);
    QRect shown, over;  // the frames of the dialog or box and of the window
    QSize size;
    bool window_shown = false;
    auto look = [&](QWidget* top) {
      QApplication::processEvents();
      shown = top->frameGeometry();
      size = top->size();
      window_shown = window_->isVisible();
      over = window_->frameGeometry();
      Snap(top, QStringLiteral("embedded-start-") + QTest::currentDataTag());
    };
    modal_.act = [&](TForm5* d) {
      look(d);
      Click(d->ui()->Button1);
    };
    QTimer boxes;
    connect(&boxes, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible() || !box->windowHandle()->isExposed()) return;
      boxes.stop();
      look(box);
      box->buttons().front()->click();
    });
    if (!dialog) boxes.start(10);
    window_ = std::make_unique<TForm1>(("tn-" + path).toStdString(), nullptr, desktop);
    window_->show();
    // As a window manager places a new window before it shows it.
    const QPoint placed(30, 60);
    struct PlaceOnExposure : QObject {
      QWidget* window;
      QPoint at;
      bool done = false;
      bool eventFilter(QObject*, QEvent* event) override {
        if (!done && event->type() == QEvent::Expose) {
          done = true;
          window->move(at);
        }
        return false;
      }
    } manager;
    manager.window = window_.get();
    manager.at = placed;
    window_->windowHandle()->installEventFilter(&manager);
    WaitIdle();
    QVERIFY(!shown.isNull());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(window_shown);
    QCOMPARE(over.topLeft(), placed);
    const QPoint off = shown.center() - over.center();
    if (dialog) {
      // Exactly centred, at the designed size: the tags fit on it.
      QCOMPARE(size, window_->findChild<TForm5*>()->minimumSize());
      QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2,
               qPrintable(QString("dialog at %1,%2").arg(shown.x()).arg(shown.y())));
    } else {
      // Qt reckons with a title bar of 40 px that it cannot see.
      QVERIFY2(std::abs(off.x()) < 20 && std::abs(off.y()) < 50,
               qPrintable(QString("box at %1,%2").arg(shown.x()).arg(shown.y())));
    }
    QVERIFY(screen.contains(shown));
    window_->close();
  }

  void CompanionThatCannotStartIsTold() {
    Start();
    programs_.starts = false;
    Click(ui()->Label34);
    QCOMPARE(messages_.shown.value(0),
             "Skelvane cannot start " + program_->path() + "/wlaunch.exe. Please reinstall Skelvane.");
  }

  void EmbeddedModeSaysWhatContinueWrites() {
    const QString named = Page("named.htm", "<head></head><form><input name=a></form>");
    const QString other = Page("other.htm", "<head></head><form><input name=b></form>");
    Start("tn-" + named);
    QVERIFY(ui()->LabelWriteTarget->isVisible());
    QCOMPARE(ui()->LabelWriteTarget->text(), "Continue adds the validation to " + named + ".");
    Snap(window_.get(), "page2-embedded");
    Click(ui()->ButtonBack);
    QVERIFY(ui()->LabelNotModified->text().contains("will be updated"));
    Snap(window_.get(), "page1-embedded");
    PickPage(other);
    Press(ui()->ButtonNext);
    QVERIFY(ui()->LabelWriteTarget->text().contains("not the page your editor opened (" + named + ")"));
    window_->close();
    // Normal mode keeps the designed note and shows no target.
    Start();
    QCOMPARE(ui()->LabelNotModified->text(),
             QStringLiteral("(This file will NOT be modified - You'll be asked to save the updated page later.)"));
    ShowPage(2);
    QVERIFY(!ui()->LabelWriteTarget->isVisible());
  }

  void EveryControlHasAName_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("page 1") << 1;
    QTest::newRow("page 2") << 2;
    QTest::newRow("page 3") << 3;
    QTest::newRow("dialog") << 0;
  }
  void EveryControlHasAName() {
    QFETCH(int, page);
    Start();
    auto check = [this](QWidget* top) {
      const QList<QWidget*> controls = VisibleControls(top);
      QVERIFY(controls.size() > 3);
      for (QWidget* w : controls) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(face != nullptr, qPrintable(w->objectName()));
        QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(w->objectName()));
      }
    };
    if (page == 0) {
      modal_.act = [&](TForm5* d) { check(d); };
      PickPage(Page("two.htm", "<form a=1></form><form b=2></form><form c=3>"));
      QCOMPARE(modal_.runs, 1);
      return;
    }
    ShowPage(page);
    check(window_.get());
    // Labels name the lists and edits they stand over.
    const QPair<QWidget*, const char*> named[] = {
        {ui()->ListBoxInputs, "The fields in your form will be listed below:"},
        {ui()->ComboBox1, "Fields in Your Form"},
        {ui()->ListBox2, "Fields you want to Validate"},
        {ui()->RichEdit1, "Updated HTML Code"},
        {ui()->EditMin, "Minimum number of characters"},
        {ui()->EditPunct, "Punctuation characters"}};
    for (const auto& [widget, name] : named) {
      QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), QString(name));
    }
  }

  // On a dark palette the help's list bullets were drawn white on the
  // page's white.
  void HelpBulletsReadOnLightAndDarkPalettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void HelpBulletsReadOnLightAndDarkPalettes() {
    QFETCH(bool, dark);
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    HelpWindows help(&messages_);
    help.ShowContext({QStringLiteral(SKELVANE_HELP_FILE), "proc1"}, 1001);
    HelpWindow* window = help.Window("proc1");
    QVERIFY(window && QTest::qWaitForWindowExposed(window));
    HelpBrowser* browser = window->browser();
    int items = 0;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
      QTextList* list = block.textList();
      if (list == nullptr || list->format().style() != QTextListFormat::ListDisc) continue;
      ++items;
      QTextCursor at(block);
      browser->setTextCursor(at);
      browser->ensureCursorVisible();
      QApplication::processEvents();
      const QRect line = browser->cursorRect(at);
      const QImage shot = browser->viewport()->grab().toImage();
      // The page behind the text, and the darkest pixel left of the text,
      // where the bullet is.
      const QColor page = shot.pixelColor(shot.width() - 4, line.center().y());
      double best = 1;
      for (int y = std::max(0, line.top()); y <= std::min(shot.height() - 1, line.bottom()); ++y) {
        for (int x = 0; x < line.left(); ++x) best = std::max(best, Contrast(shot.pixelColor(x, y), page));
      }
      if (items == 1) Snap(window, dark ? "help-dark" : "help-light");
      QVERIFY2(best >= 3, qPrintable(QString("bullet of \"%1\": contrast %2 on %3")
                                         .arg(block.text().left(30)).arg(best).arg(page.name())));
      if (items == 3) break;
    }
    QVERIFY(items > 0);
    window->close();
  }

  void TextReadsOnLightAndDarkPalettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void TextReadsOnLightAndDarkPalettes() {
    QFETCH(bool, dark);
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    Start();
    ShowPage(3);
    const QPalette palette = window_->palette();
    for (QLabel* link : {ui()->Label34, ui()->Label62, ui()->Label54, ui()->Label60, ui()->Label59,
                         ui()->Label11, ui()->Label18, ui()->Label19}) {
      link->ensurePolished();
      const QColor text = link->palette().color(QPalette::Active, link->foregroundRole());
      const double contrast = Contrast(text, palette.color(QPalette::Window));
      QVERIFY2(contrast >= 4.5, qPrintable(link->objectName() + " " + QString::number(contrast)));
    }
    // The washed changes keep the box's text readable.
    const QList<QTextEdit::ExtraSelection> marks = ui()->RichEdit1->extraSelections();
    QVERIFY(!marks.isEmpty());
    const QPalette box = ui()->RichEdit1->palette();
    const QColor wash = Over(marks.front().format.background().color(), box.color(QPalette::Base));
    QVERIFY(Contrast(box.color(QPalette::Text), wash) >= 4.5);
    QVERIFY(wash != box.color(QPalette::Base));
    Snap(window_.get(), dark ? "page3-dark" : "page3-light");
  }
};

std::unique_ptr<QObject> MakeConventionsTest() { return std::make_unique<ConventionsTest>(); }

}  // namespace skelvane

#include "conventions_test.moc"
