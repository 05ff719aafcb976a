// The wizard driven as a user drives it: real widgets, offscreen, with the
// modal pieces (message boxes, file dialogs, the dialog's loop, program
// starts) replaced by recording fakes.
#include <QClipboard>
#include <QDir>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <fstream>

#include "cli/cli.h"
#include "desktop/busy_state.h"
#include "desktop/help_window.h"
#include "desktop/help_windows.h"
#include "output/form_tag_rewrite.h"
#include "output/page_builder.h"
#include "rules/validation_page.h"
#include "tests/wizard/wizard_fixture.h"

namespace skelvane {
namespace {

// The question a build of a page without head or body asks, as recorded.
QString ScriptBeforeFormQuestion() {
  // Builds the exact text the message fake records for the include-file question: the missing-head
  // message, a blank line, the offer, then the two answers in brackets with a bar between them.
  // Tests compare whole lists of asked questions against this text, so any change to the wording
  // must be made here as well.
  return FromUtf8(kMissingHeadMessage) +
         "\n\nSkelvane can put the script just before the form instead: the page then works "
         "where it is included in a page that has them. [Put the script just before the "
         "form|Cancel]";
}

}  // namespace

// QtTest runs each private slot as a test function, and each slot ending in _data as the row table
// for the slot of the same name. WizardFixture is a private base, the default for a class, so its
// helpers and fakes are reachable only inside the tests. Q_OBJECT needs the moc output that is
// included at the end of the file.
class WizardTest : public QObject, WizardFixture {
  Q_OBJECT

 private slots:
  // QtTest calls init before every test function and before every data row, so each run starts
  // from a fresh fixture with empty recorders.
  void init() { Fresh(); }
  // Runs after every test function and every row, a failing one included, so state from one run
  // cannot reach the next.
  void cleanup() { Done(); }

  void CommandLineIsTheArgumentsJoinedByBlanks() {
    // The arguments are joined with one blank, so a path that was split at its space comes back
    // whole: "tn-/home/me/My" plus "Pages/order.htm" gives back the full path with its space.
    QCOMPARE(JoinCommandLine({"tn-/home/me/My", "Pages/order.htm"}),
             std::string("tn-/home/me/My Pages/order.htm"));
    // No arguments give an empty string, not a lone blank.
    QCOMPARE(JoinCommandLine({}), std::string());
    // The "tn-" prefix marks an embedded start, and everything after it, blanks included, is taken
    // as the page's path.
    const WizardStart start = ReadWizardStart("tn-/home/me/My Pages/order.htm");
    QVERIFY(start.embedded);
    QCOMPARE(start.embedded_path, std::string("/home/me/My Pages/order.htm"));
    // The help file is looked for beside the program, whatever folder the page is in.
    QCOMPARE(start.help_file, program_->path().toStdString() + "/skelvane.hlp");
    // Without the prefix, the same kind of path starts a normal run.
    QVERIFY(!ReadWizardStart("/home/me/order.htm").embedded);
  }

  // Each row pairs the bytes stored in the profile with what the ID box shows at startup. The rows
  // pin both ends of the range: 12862 and 100000 show nothing, while 12863 and 99999 show as
  // stored. A missing key or a non-number also leaves the box blank.
  void StartupShowsTheStoredAccountId_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12862") << QByteArray("sk_id=12862\n") << "";
    QTest::newRow("12863") << QByteArray("sk_id=12863\n") << "12863";
    QTest::newRow("99999") << QByteArray("sk_id=99999\n") << "99999";
    QTest::newRow("100000") << QByteArray("sk_id=100000\n") << "";
    QTest::newRow("missing") << QByteArray() << "";
    QTest::newRow("text") << QByteArray("sk_id=abc\n") << "";
  }
  void StartupShowsTheStoredAccountId() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    // The profile gets the row's line plus a custom line, and that custom value ends the window
    // title checked below.
    Settings(stored + "custom=Acme Corp\n");
    // A path without the "tn-" prefix starts a normal run: it opens on the first page, with no
    // page chosen and Back turned off.
    Start("C:/not/embedded.htm");
    QCOMPARE(ui()->EditID->text(), shown);
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet1);
    QVERIFY(ui()->FormEdit->text().isEmpty());
    QCOMPARE(window_->windowTitle(),
             QStringLiteral("Ruv Ovaz Odidedera zer Oruridoro by Skelvane for Acme Corp"));
    QVERIFY(!ui()->ButtonBack->isEnabled());
  }

  void NormalRunFromPickToSavedPage() {
    // The page uses CRLF line ends, which the saved file must keep. The submit input has no name,
    // so it must not be listed.
    const QByteArray html =
        "<html><head><title>Order</title></head>\r\n<body>\r\n"
        "<form name=\"order\" action=\"mail.php\">\r\n<input type=text name=email>\r\n"
        "<input type=text name=zip>\r\n<input type=submit></form></body></html>\r\n";
    const QString page = Page("order.htm", html);
    Start();
    PickPage(page);
    // The file dialog fake records where the pick started: the program folder, with a trailing
    // slash.
    QCOMPARE(files_.start_folder, program_->path() + "/");
    QCOMPARE(ui()->FormEdit->text(), page);
    // Both lists hold the named inputs of the form, in page order.
    QCOMPARE(Items(ui()->ListBoxInputs), QStringList({"email", "zip"}));
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"email", "zip"}));
    Snap(window_.get(), "page1");

    // Continue stores the ID typed here, so the profile already holds it when page 2 shows.
    ui()->EditID->setText("23456");
    Press(ui()->ButtonNext);
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet2);
    QCOMPARE(Setting("skelvane.ini", "sk_id"), QStringLiteral("23456"));

    // Selecting the field named zip sets the number-sequence kind and a zip-code message with no
    // further input.
    SelectField("zip");
    QVERIFY(ui()->RadioNumberSeq->isChecked());
    QCOMPARE(ui()->EditErrorMsg->text(), QStringLiteral("Please enter a valid zip code."));
    Click(ui()->Button1);
    SelectField("email");
    Click(ui()->Button1);
    // Rows read "field (kind)", in the order the rules were added.
    QCOMPARE(Items(ui()->ListBox2), QStringList({"zip (number sequence)", "email (email address)"}));
    // Neither Add replaced a rule or refused one, so no message was shown.
    QVERIFY(messages_.shown.isEmpty());
    Snap(window_.get(), "page2");

    // The form number is the combo index plus one, joined to the ID with a dash: index 2 with ID
    // 23456 gives value "23456-3" below.
    ui()->ComboFormNum->setCurrentIndex(2);
    Press(ui()->ButtonNext);
    // Continue on page 2 goes straight to the result page, where Next is off because it is the
    // last step.
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet5);
    QVERIFY(!ui()->ButtonNext->isEnabled());
    QVERIFY(ui()->ButtonBack->isEnabled());
    const QString shown = ui()->RichEdit1->toPlainText();
    QVERIFY(shown.contains(QString::fromUtf8(kProcessorActionText)));
    QVERIFY(shown.contains("value=\"23456-3\""));
    // Each rule is stored on the page's SKDATA line as fields joined by "^", with its message
    // last, and ended by ":;".
    QVERIFY(shown.contains("//SKDATA:zip^2^5^9^-^0^Please enter a valid zip code.:;"));
    Snap(window_.get(), "page3");

    const QString saved = pages_->filePath("saved.htm");
    // Each path queued in to_save answers one save dialog.
    files_.to_save << saved;
    Press(ui()->Button4);
    const QByteArray bytes = ReadFile(saved);
    QVERIFY(bytes.contains("\r\n"));  // line ends as the engine wrote them
    // The inserted block ends right before </head>.
    QVERIFY(bytes.contains("<!-- SKELVANE-END -->\r\n</head>"));
    // The box and the file may differ only in CR characters, so both are compared with the CRs
    // stripped.
    QCOMPARE(QString::fromUtf8(bytes).remove(QLatin1Char('\r')), QString(shown).remove(QLatin1Char('\r')));
    QCOMPARE(messages_.shown.last(),
             "Your HTML page has been saved to file " + saved +
                 ". You can click the Test button on the right to test the form in your browser.");
    QCOMPARE(ui()->EditSave->text(), saved);
    // Only a successful save fills EditSave and turns on Test. Test starts a program from the
    // program folder with the saved path as its only argument.
    QVERIFY(ui()->Button5->isEnabled());
    Click(ui()->Button5);
    QCOMPARE(programs_.started.size(), 1);
    QCOMPARE(programs_.started[0].first, program_->path() + "/vozuzado.exe");
    QCOMPARE(programs_.started[0].second, QStringList({saved}));

    // Back, change the rules, forward: the page is built anew.
    Click(ui()->ButtonBack);
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet2);
    QVERIFY(ui()->ButtonNext->isEnabled());
    // Row 0 is the zip rule. Removing it and going forward rebuilds the page, so the new result
    // has no entry for zip.
    ui()->ListBox2->setCurrentRow(0);
    Click(ui()->Button2);
    Press(ui()->ButtonNext);
    QVERIFY(!ui()->RichEdit1->toPlainText().contains("zip^2"));
    // The file saved before is what Test still opens.
    QCOMPARE(ui()->EditSave->text(), saved);
  }

  void SavedBytesAreTheEnginesBytes_data() {
    QTest::addColumn<QByteArray>("html");
    // Each row is the same page, once in UTF-8 and once in Latin-1, with a non-ASCII field name
    // and a non-ASCII tail after mixed line ends.
    QTest::newRow("utf-8") << QByteArray("<head></head><form><input name=\"caf\xc3\xa9\"></form>\r\n\xe2\x82\xac\n");
    QTest::newRow("latin-1") << QByteArray("<head></head><form><input name=\"caf\xe9\"></form>\r\n\xa4\r");
  }
  void SavedBytesAreTheEnginesBytes() {
    QFETCH(QByteArray, html);
    const QString page = Page("p.htm", html);
    Start();
    PickPage(page);
    // The field name is shown decoded, so both rows expect the same Unicode text.
    QCOMPARE(Items(ui()->ListBoxInputs), QStringList({QString::fromUtf8("caf\xc3\xa9")}));
    Press(ui()->ButtonNext);
    SelectField(QString::fromUtf8("caf\xc3\xa9"));
    ui()->EditErrorMsg->setText(QString::fromUtf8("Caf\xc3\xa9 is needed"));
    Click(ui()->Button1);
    Snap(window_.get(), QTest::currentDataTag() == QByteArray("utf-8") ? "page2-utf8" : "page2-latin1");
    Press(ui()->ButtonNext);
    const QString saved = pages_->filePath("out.htm");
    files_.to_save << saved;
    Press(ui()->Button4);

    const QByteArray out = ReadFile(saved);
    // skelvane-cli builds the same bytes from the same choices.
    std::vector<std::string> args = {"build", page.toStdString(), "--account",
                                     ui()->EditID->text().toStdString(), "--form-number", "1",
                                     "--template", program_->filePath("skmodel.txt").toStdString()};
    // The command-line build gets the same page, ID, form 1 and template, plus the window's rules
    // in order, each after its own --rule.
    for (const std::string& rule : window_->rules().rules()) {
      args.push_back("--rule");
      args.push_back(rule);
    }
    CliOutput cli;
    // RunCli returns 0 on success and puts the page it built into cli.out.
    QCOMPARE(RunCli(args, &cli), 0);
    // The saved file must equal the command-line output byte for byte.
    QCOMPARE(out, QByteArray::fromStdString(cli.out));
    const bool utf8 = html.contains("\xc3\xa9");
    // The rule is written in the page's own encoding. The message typed was "Caf" plus the
    // accented letter, and "C" plus cafe.mid(1) rebuilds it from the row's bytes: on the Latin-1
    // row, "C" + "af\xe9".
    const QByteArray cafe = utf8 ? QByteArray("caf\xc3\xa9") : QByteArray("caf\xe9");
    QVERIFY(out.contains("//SKDATA:" + cafe + "^0^1^0^0^C" + cafe.mid(1) + " is needed:;"));
    // Everything from </form> on, including the raw tail and its line ends, is copied unchanged.
    QVERIFY(out.endsWith(html.mid(html.indexOf("</form>"))));
  }

  void Page1Refusals_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    // The rows pin what Continue accepts. 12864 passes, and so does 12864 with a blank before it
    // or a letter after it. 12863, 100000, an empty box, letters and a number too large for any
    // integer are refused.
    QTest::newRow("12864") << "12864" << true;
    QTest::newRow("leading blank") << " 12864" << true;
    QTest::newRow("trailing letter") << "12864x" << true;
    QTest::newRow("12863") << "12863" << false;
    QTest::newRow("100000") << "100000" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("abc") << "abc" << false;
    QTest::newRow("huge") << "99999999999999999999" << false;
  }
  void Page1Refusals() {
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    Start();
    Press(ui()->ButtonNext);
    QCOMPARE(messages_.shown.value(0),
             QStringLiteral("You must select an HTML file with the form you want to process."));
    // When no page is chosen, Continue refuses and puts the focus on the select button.
    QCOMPARE(QApplication::focusWidget(), ui()->ButtonSelectForm);

    PickPage(Page("one.htm", "<form><input name=a></form>"));
    ui()->EditID->setText(id);
    // Cleared so the checks below see only what the second Continue showed.
    messages_.shown.clear();
    Press(ui()->ButtonNext);
    QCOMPARE(ui()->PageControl1->currentWidget() == ui()->TabSheet2, accepted);
    QCOMPARE(messages_.shown.isEmpty(), accepted);
    // Stored exactly as typed, only when accepted.
    const QByteArray ini = ReadFile(profile_->filePath("skelvane.ini"));
    QCOMPARE(ini.contains("sk_id=" + id.toUtf8() + "\n"), accepted);
    if (!accepted) QVERIFY(ini.contains("sk_id=12864\n"));
  }

  void FailedBuildLeavesPage3Empty() {
    const QByteArray html = "<head></head><form><input name=a></form>";
    const QString page = Page("p.htm", html);
    Start();
    PickPage(page);
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    // A successful build puts process.cgi into the result and enables copy (Button3) and save
    // (Button4).
    QVERIFY(ui()->RichEdit1->toPlainText().contains("process.cgi"));
    QVERIFY(ui()->Button3->isEnabled() && ui()->Button4->isEnabled());

    // The page vanishes between two builds: nothing of the first may be saved.
    Click(ui()->ButtonBack);
    // Removing the page file makes the next build fail when it reads the page.
    QVERIFY(QFile::remove(page));
    messages_.shown.clear();
    Press(ui()->ButtonNext);
    // The wizard still moves to the result page, but it shows the read error, leaves the box empty
    // and turns copy and save off.
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet5);
    QVERIFY(messages_.shown.value(0).startsWith("Cannot open file " + page));
    QCOMPARE(ui()->RichEdit1->toPlainText(), QString());
    QVERIFY(!ui()->Button3->isEnabled());
    QVERIFY(!ui()->Button4->isEnabled());
    files_.to_save << pages_->filePath("never.htm");
    // A click on a disabled button emits nothing, so the queued path is never written.
    Click(ui()->Button4);
    QVERIFY(!QFile::exists(pages_->filePath("never.htm")));

    // A build that succeeds again brings the result and the buttons back.
    WriteFile(page, html);
    Click(ui()->ButtonBack);
    Press(ui()->ButtonNext);
    QVERIFY(ui()->RichEdit1->toPlainText().contains("process.cgi"));
    QVERIFY(ui()->Button3->isEnabled() && ui()->Button4->isEnabled());
  }

  void WidePageIsRefusedWithItsEncoding() {
    Start();
    // A byte-order mark FF FE, followed by every ASCII byte paired with a zero byte, makes a
    // UTF-16 little-endian page.
    QByteArray utf16("\xFF\xFE", 2);
    for (char c : QByteArray("<form><input name=a></form>")) utf16 += QByteArray(1, c) + '\0';
    PickPage(Page("wide.htm", utf16));
    // A single message names the encoding and asks for UTF-8, and both field lists stay empty, so
    // nothing of the refused page can be used.
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(messages_.shown[0].contains("UTF-16 (little-endian)"));
    QVERIFY(messages_.shown[0].contains("save the page as UTF-8"));
    QCOMPARE(ui()->ListBoxInputs->count(), 0);
    QCOMPARE(ui()->ComboBox1->count(), 0);
  }

  void DialogChoosesTheForm() {
    const QString two = Page("two.htm",
                             "<form a=1><input name=x></form><FORM b=2><input name=y></FORM>");
    Start();
    // modal_.act runs in place of the dialog's own loop while the dialog is open, so the lambda
    // plays the user: it chooses the second form, then Continue (Button1).
    modal_.act = [](TForm5* d) {
      Click(d->ui()->Opt2);
      Snap(d, "dialog");
      Click(d->ui()->Button1);
    };
    PickPage(two);
    QCOMPARE(modal_.runs, 1);
    // seen_tags holds the tags the dialog showed for its three choices. On a two-form page the
    // third is empty and its option hidden.
    QCOMPARE(modal_.seen_tags, QStringList({"<form a=1>", "<FORM b=2>", QString()}));
    QVERIFY(!dialog_->ui()->Opt3->isVisible());
    QCOMPARE(window_->selected_form(), 2);
    // Only the inputs of the chosen form reach the field list.
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"y"}));

    // A one-form page needs no dialog and works on form 1.
    PickPage(Page("one.htm", "<form><input name=z></form>"));
    // runs stays at 1 because a one-form page never opens the dialog, and selected_form goes back
    // to 1.
    QCOMPARE(modal_.runs, 1);
    QCOMPARE(window_->selected_form(), 1);

    // Third form chosen, then a two-form page closed without Continue: the
    // hidden third choice is not kept.
    modal_.act = [](TForm5* d) {
      Click(d->ui()->Opt3);
      Click(d->ui()->Button1);
    };
    // Three form tags count as three forms even when none is closed, and the input after the third
    // belongs to form 3.
    PickPage(Page("three.htm", "<form a><form b><form c><input name=c3>"));
    QCOMPARE(window_->selected_form(), 3);
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"c3"}));
    // Rejecting the dialog falls back to form 1 with Opt1 checked, not to the third option left
    // from the page before.
    modal_.act = [](TForm5* d) { d->reject(); };
    PickPage(two);
    QCOMPARE(window_->selected_form(), 1);
    QVERIFY(dialog_->ui()->Opt1->isChecked());
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"x"}));

    // Alt+C is Continue. (The offscreen platform delivers no access keys,
    // so the key binding is checked and the button pressed by keyboard.)
    modal_.act = [](TForm5* d) {
      QCOMPARE(d->ui()->Button1->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
      Click(d->ui()->Opt2);
      d->ui()->Button1->setFocus();
      // Space on a focused push button clicks it, standing in for the access key.
      QTest::keyClick(d->ui()->Button1, Qt::Key_Space);
    };
    PickPage(two);
    QCOMPARE(window_->selected_form(), 2);
  }

  // "Loading the page..." and its bar once moved on the whole time the
  // dialog waited for the user.
  void LoadingNoticeHidesWhileTheDialogWaits() {
    Start();
    bool looked = false;
    modal_.act = [&](TForm5* d) {
      // The user takes longer than the notice waits.
      QTest::qWait(TForm1::kBusyNoticeMs + 200);
      QVERIFY(!ui()->LabelBusy->isVisible());
      QVERIFY(!ui()->ProgressBusy->isVisible());
      // No override cursor is set while the user is being asked.
      QCOMPARE(QApplication::overrideCursor(), nullptr);
      looked = true;
      // Continue with no option changed keeps form 1, hence field x.
      Click(d->ui()->Button1);
    };
    PickPage(Page("two.htm", "<form a=1><input name=x></form><form b=2><input name=y></form>"));
    QVERIFY(looked);
    QCOMPARE(Items(ui()->ComboBox1), QStringList({"x"}));
    // The notice stays hidden after the step ends.
    QVERIFY(!ui()->LabelBusy->isVisible());
  }

  void BusyNoticeComesBackWhenTheStepGoesOnAfterTheUser() {
    QWidget panel;
    auto* label = new QLabel(&panel);
    auto* bar = new QProgressBar(&panel);
    auto* button = new QPushButton(&panel);
    label->hide();
    bar->hide();
    panel.show();
    BusyState busy({button}, label, bar, 50);
    busy.Begin(QStringLiteral("Loading the page..."));
    // Begin shows the notice only after the delay given last, 50 here, so QTRY_VERIFY polls for it
    // instead of checking at once.
    QTRY_VERIFY(label->isVisible() && bar->isVisible());
    // Pause hides the notice at once but keeps the buttons disabled, because the step is not over.
    busy.Pause();
    QVERIFY(!label->isVisible() && !bar->isVisible());
    QVERIFY(!button->isEnabled());
    // Waiting well past the delay while paused must not bring the notice back by itself.
    QTest::qWait(150);
    QVERIFY(!label->isVisible());
    busy.Resume();
    // Resume sets the busy cursor at once. The notice waits out the delay again before it
    // reappears with the text Begin gave.
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QVERIFY(!label->isVisible());
    QTRY_VERIFY(label->isVisible() && bar->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Loading the page..."));
    // End hides the notice and enables the buttons again.
    busy.End();
    QVERIFY(!label->isVisible() && button->isEnabled());
  }

  void Page2Rules() {
    Start();
    // The fields include a name with a blank, plain names and an empty name.
    PickPage(Page("f.htm", "<form><input name=email><input name=\"first name\"><input name=qty>"
                           "<input name=lastname><input name=name><input name=''></form>"));
    Press(ui()->ButtonNext);

    // A double-click on a field adds its suggested rule in one gesture.
    auto items = ui()->ComboBox1->findItems("email", Qt::MatchExactly);
    QRect r = ui()->ComboBox1->visualItemRect(items.first());
    // The first click selects the row. The double-click then stores the suggested email rule as
    // "email^1^0^" plus its default message.
    QTest::mouseClick(ui()->ComboBox1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(ui()->ComboBox1->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(Items(ui()->ListBox2), QStringList({"email (email address)"}));
    QCOMPARE(window_->rules().rules().front(), std::string("email^1^0^Please enter a valid email address."));

    // Adding again replaces in place and says so.
    Click(ui()->Button1);
    QCOMPARE(messages_.shown.last(),
             QStringLiteral("Validation settings for field \"email\" have been updated."));
    QCOMPARE(ui()->ListBox2->count(), 1);

    // A field name holding a blank is refused.
    SelectField("first name");
    Click(ui()->Button1);
    QVERIFY(messages_.shown.last().startsWith("You cannot validate this field"));
    // A field without a name: a rule on it would check nothing.
    SelectField("");
    // SelectField with an empty string picks the nameless input, and the refusal adds no row.
    Click(ui()->Button1);
    QCOMPARE(messages_.shown.last(), FromUtf8(kNamelessFieldMessage));
    QCOMPARE(ui()->ListBox2->count(), 1);

    SelectField("lastname");
    Click(ui()->Button1);
    SelectField("name");
    // A message holding "</b>" is refused. The same text in a rule read from a page is what
    // EmbeddedRuleRefusalKeepsTheSession reports as not storable.
    ui()->EditErrorMsg->setText("Use </b> here");
    Click(ui()->Button1);
    QVERIFY(messages_.shown.last().contains("error message"));
    ui()->EditErrorMsg->setText("Name please");
    // A minimum length that is not a number is refused, and the message names that box.
    ui()->EditMin->setText("one");
    Click(ui()->Button1);
    QVERIFY(messages_.shown.last().contains("minimum number of characters"));
    ui()->EditMin->setText("2");
    Click(ui()->Button1);
    QCOMPARE(Items(ui()->ListBox2),
             QStringList({"email (email address)", "lastname (filled-in)", "name (filled-in)"}));

    // Presets and default messages.
    Click(ui()->Label19);
    QVERIFY(ui()->RadioNumberSeq->isChecked());
    QCOMPARE(ui()->EditSeqMin->text(), QStringLiteral("6"));
    QCOMPARE(ui()->EditPunct->text(), QStringLiteral("-/"));
    // Choosing a kind writes a default message naming the field now selected.
    Click(ui()->RadioNumber);
    QCOMPARE(ui()->EditErrorMsg->text(), QStringLiteral("Field 'name' must contain a valid number."));

    // Remove: the selection moves, and Remove turns off with the last rule.
    QVERIFY(!ui()->Button2->isEnabled());
    ui()->ListBox2->setCurrentRow(2);
    QVERIFY(ui()->Button2->isEnabled());
    // Removing the last of three rows moves the current row up to the new last row, row 1.
    Click(ui()->Button2);
    QCOMPARE(ui()->ListBox2->currentRow(), 1);
    ui()->ListBox2->setCurrentRow(0);
    // Removing row 0 keeps row 0 current, which now holds the next rule.
    Click(ui()->Button2);
    QCOMPARE(ui()->ListBox2->currentRow(), 0);
    QCOMPARE(Items(ui()->ListBox2), QStringList({"lastname (filled-in)"}));
    // Removing the only rule left turns Remove off.
    Click(ui()->Button2);
    QVERIFY(!ui()->Button2->isEnabled());
    QCOMPARE(ui()->ListBox2->count(), 0);
  }

  void HelpRequests() {
    Start();
    const QString folder = program_->path() + "/";
    Click(ui()->SpeedButton1);
    // help_ records each request as "context file>window". The contents button asks for the
    // contents in the window named proc1.
    QCOMPARE(help_.requests.last(), "contents " + folder + "skelvane.hlp>proc1");
    // The tutorial opens in "main" once; F1 afterwards uses "proc1" again.
    PickPage(Page("p.htm", "<form><input name=a></form>"));
    Press(ui()->ButtonNext);
    ui()->ComboBox1->setFocus();
    // F1 asks for the context of the page holding the focused widget, here 1002 in proc1 for page
    // 2.
    QTest::keyClick(ui()->ComboBox1, Qt::Key_F1);
    QCOMPARE(help_.requests.last(), "1002 " + folder + "skelvane.hlp>proc1");
    // The help label on page 2 asks for the same context in the same window.
    Click(ui()->Label59);
    QCOMPARE(help_.requests.last(), "1002 " + folder + "skelvane.hlp>proc1");
    Press(ui()->ButtonNext);
    // The label on the result page opens its topic in the window named main, while F1 on that page
    // still uses proc1.
    Click(ui()->Label60);
    QCOMPARE(help_.requests.last(), "1001 " + folder + "skelvane.hlp>main");
    ui()->RichEdit1->setFocus();
    QTest::keyClick(ui()->RichEdit1, Qt::Key_F1);
    QCOMPARE(help_.requests.last(), "1001 " + folder + "skelvane.hlp>proc1");
    // The bottom panel has no help context.
    const int before = help_.requests.size();
    ui()->ButtonBack->setFocus();
    QTest::keyClick(ui()->ButtonBack, Qt::Key_F1);
    QCOMPARE(help_.requests.size(), before);
  }

  void WebLinks() {
    Start();
    const QString folder = program_->path() + "/";
    // Each link starts the launcher from the program folder with one argument: a fixed prefix, the
    // link file's path and the section to open.
    const QStringList signup = {"GM4," + folder + "lk.dat,sksu"};
    Click(ui()->Label34);
    QCOMPARE(programs_.started.last().first, folder + "wlaunch.exe");
    QCOMPARE(programs_.started.last().second, signup);
    // Before starting the launcher, the wizard writes the address under the section's url key in
    // the link file.
    QCOMPARE(QString::fromStdString(ReadProfileString((folder + "lk.dat").toStdString(), "sksu",
                                                      "url", "")),
             QStringLiteral("https://www.skelvane.com/signupw.htm"));
    Click(ui()->Label62);
    QCOMPARE(programs_.started.last().second, QStringList({"GM4," + folder + "lk.dat,skhome"}));
    QCOMPARE(QString::fromStdString(ReadProfileString((folder + "lk.dat").toStdString(), "skhome",
                                                      "url", "")),
             QStringLiteral("https://www.skelvane.com/"));
    // A refused account ID shows its message, then acts as the sign-up link.
    PickPage(Page("p.htm", "<form><input name=a></form>"));
    ui()->EditID->setText("123");
    // started is emptied so that the check below counts only the launch that follows the refusal
    // of "123": the same one the sign-up label makes.
    programs_.started.clear();
    Press(ui()->ButtonNext);
    QVERIFY(messages_.shown.last().startsWith("You have not entered a valid Account ID."));
    QCOMPARE(programs_.started.size(), 1);
    QCOMPARE(programs_.started.last().second, signup);
  }

  // The link file's write failed unseen, and the launcher opened whatever
  // the file held before.
  void LinkFileThatCannotBeWrittenIsTold_data() {
    QTest::addColumn<QString>("link");
    // The rows click the sign-up label or the home label by object name. An empty name means
    // following a web address from a help topic.
    QTest::newRow("sign-up") << "Label34";
    QTest::newRow("home") << "Label62";
    QTest::newRow("web address in a help topic") << "";
  }
  void LinkFileThatCannotBeWrittenIsTold() {
    QFETCH(QString, link);
    const QString file = program_->filePath("lk.dat");
    // A directory where the link file should be makes writing it fail.
    QVERIFY(QDir().mkdir(file));
    Start();
    if (link.isEmpty()) {
      // The help fake keeps the callback the wizard hands it for web addresses, so calling it acts
      // like a click in a help topic.
      QVERIFY(help_.open_link);
      help_.open_link(QUrl("https://www.skelvane.com/help.htm"));
    } else {
      Click(window_->findChild<QLabel*>(link));
    }
    // Exactly one message, giving the path and then the reason on its own line, and the launcher
    // is never started.
    QCOMPARE(messages_.shown, QStringList({"Cannot open file " + file + "\n" + QString(kNotRegularFile)}));
    QVERIFY(programs_.started.isEmpty());
  }

  // A web address in a help topic blanked the help window ("No document
  // for https://...") and opened nothing.
  void HelpWebLinkOpensInTheBrowser() {
    // A real HelpWindows replaces the fake, so the window is built by hand with a copy of the
    // fakes whose help points at it.
    HelpWindows real_help(&messages_);
    Desktop with_help = desktop();
    with_help.help = &real_help;
    dialog_ = std::make_unique<TForm5>(&modal_);
    // An empty start string gives a normal run.
    window_ = std::make_unique<TForm1>(std::string(), dialog_.get(), with_help);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Opens context 1001 in the window proc1, from the help file the build names.
    real_help.ShowContext({QStringLiteral(SKELVANE_HELP_FILE), "proc1"}, 1001);
    HelpWindow* help = real_help.Window("proc1");
    QVERIFY(help && QTest::qWaitForWindowExposed(help));
    HelpBrowser* browser = help->browser();
    const QUrl topic = browser->source();
    const QString text = browser->toPlainText();
    // Where the first web address stands in the topic.
    const QString address = QStringLiteral("https://www.skelvane.com");
    int at = -1;
    // Walks the blocks and their fragments until one links to the address. position + 1 puts the
    // cursor inside the link rather than on the edge before it.
    for (QTextBlock block = browser->document()->begin(); block.isValid() && at < 0; block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().anchorHref() == address) {
          at = it.fragment().position() + 1;
          break;
        }
      }
    }
    // at stays -1 when no fragment links to the address, so the test fails here instead of
    // clicking the wrong place.
    QVERIFY(at > 0);
    QTextCursor cursor(browser->document());
    cursor.setPosition(at);
    browser->setTextCursor(cursor);
    // The link is scrolled into view and events are processed, so that cursorRect gives the
    // on-screen spot to click.
    browser->ensureCursorVisible();
    QApplication::processEvents();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(cursor).center());
    QApplication::processEvents();
    // The topic stays; the launcher opens the address.
    QCOMPARE(browser->source(), topic);
    QCOMPARE(browser->toPlainText(), text);
    const QString folder = program_->path() + "/";
    QCOMPARE(programs_.started.size(), 1);
    QCOMPARE(programs_.started[0].first, folder + "wlaunch.exe");
    // The launcher gets the skhelp section, which holds the clicked address.
    QCOMPARE(programs_.started[0].second, QStringList({"GM4," + folder + "lk.dat,skhelp"}));
    QCOMPARE(QString::fromStdString(ReadProfileString((folder + "lk.dat").toStdString(), "skhelp",
                                                      "url", "")),
             address);
    QVERIFY(messages_.shown.isEmpty());
    // The help window is closed and the main window destroyed before real_help goes out of scope,
    // because the window was given a pointer to it.
    help->close();
    window_.reset();
  }

  void HelpWindowsShowTopicsAndSearch() {
    HelpWindows help(&messages_);
    const QString file = QStringLiteral(SKELVANE_HELP_FILE);
    // Context 1001 in proc1 shows the getting-started topic with no error message.
    help.ShowContext({file, "proc1"}, 1001);
    QVERIFY2(messages_.shown.isEmpty(), qPrintable(messages_.shown.join("; ")));
    HelpWindow* small = help.Window("proc1");
    QVERIFY(small && small->isVisible());
    QVERIFY(small->browser()->source().toString().endsWith("getting-started.html"));
    QVERIFY(small->browser()->toPlainText().contains("account", Qt::CaseInsensitive));
    // A second window name gives a separate window, here a wider one, showing context 1002.
    help.ShowContext({file, "main"}, 1002);
    HelpWindow* large = help.Window("main");
    QVERIFY(large && large != small);
    QVERIFY(large->width() > small->width());
    QVERIFY(large->browser()->source().toString().endsWith("field-validation.html"));
    Snap(large, "help-main");

    // Contents fills the topic list, and the search box filters it by topic text.
    help.ShowContents({file, "proc1"});
    QVERIFY(small->topics()->count() >= 3);
    small->search()->setText("zip code");
    QVERIFY(small->topics()->count() >= 1);
    Snap(small, "help-search");
    bool validation = false;
    // Each topic keeps its page URL under Qt::UserRole, and the loop looks for the validation page
    // among the matches.
    for (int i = 0; i < small->topics()->count(); ++i) {
      validation = validation || small->topics()->item(i)->data(Qt::UserRole).toUrl()
                                     .toString().endsWith("field-validation.html");
    }
    QVERIFY(validation);
    // A word found in no topic empties the list.
    small->search()->setText("xyzzy-not-in-any-topic");
    QCOMPARE(small->topics()->count(), 0);

    // An unknown context and a missing file each give a message instead of a window.
    help.ShowContext({file, "proc1"}, 4242);
    QCOMPARE(messages_.shown.last(), "Help topic 4242 is not in the help file " + file + ".");
    help.ShowContents({pages_->filePath("missing.hlp"), "proc1"});
    QVERIFY(messages_.shown.last().contains("cannot be found"));
    small->close();
    large->close();
  }

  void RemoveTakesOnlyASelectedRule() {
    Start();
    // The page already holds two rules in its SKDATA comment, and page 2 lists them.
    PickPage(Page("r.htm", "<form><input name=a><input name=b></form>"
                           "<script>/*\r\n//SKDATA:a^1^0^m1:;b^1^0^m2:;\r\n*/</script>"));
    Press(ui()->ButtonNext);
    QCOMPARE(ui()->ListBox2->count(), 2);
    // Tabbing into the list makes a row current without selecting it.
    ui()->ListBox2->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ui()->Button2->setEnabled(true);
    Click(ui()->Button2);
    QCOMPARE(ui()->ListBox2->count(), 2);
    // Selected, then deselected with Ctrl+click: still nothing to remove.
    QRect r = ui()->ListBox2->visualItemRect(ui()->ListBox2->item(1));
    QTest::mouseClick(ui()->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(ui()->Button2->isEnabled());
    // Ctrl+click toggles the row off again, which turns Remove off.
    QTest::mouseClick(ui()->ListBox2->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    QVERIFY(ui()->ListBox2->selectedItems().isEmpty());
    QVERIFY(!ui()->Button2->isEnabled());
    ui()->Button2->setEnabled(true);
    Click(ui()->Button2);
    QCOMPARE(window_->rules().rules().size(), 2u);
    // A selected rule goes.
    QTest::mouseClick(ui()->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
    Click(ui()->Button2);
    QCOMPARE(window_->rules().rules(), std::vector<std::string>{"a^1^0^m1"});
  }

  // Add once selected the current rule, and Delete then took a rule the
  // user never chose.
  void AddSelectsNoRule_data() {
    QTest::addColumn<int>("selected");  // the rule selected before Add, -1 none
    QTest::addColumn<QStringList>("left");  // the rules after Add and Delete
    // With nothing selected, Delete must leave all three rules. With one row selected, only that
    // rule goes.
    QTest::newRow("none selected") << -1 << QStringList({"a (filled-in)", "b (filled-in)", "c (filled-in)"});
    QTest::newRow("first selected") << 0 << QStringList({"b (filled-in)", "c (filled-in)"});
    QTest::newRow("second selected") << 1 << QStringList({"a (filled-in)", "c (filled-in)"});
  }
  void AddSelectsNoRule() {
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    Start();
    PickPage(Page("r.htm", "<form><input name=a><input name=b><input name=c></form>"
                           "<script>/*\r\n//SKDATA:a^0^1^0^m1:;b^0^1^0^m2:;\r\n*/</script>"));
    Press(ui()->ButtonNext);
    QCOMPARE(ui()->ListBox2->count(), 2);
    // Tabbing into the list makes its first row current, selecting nothing.
    ui()->ListBox2->setFocus(Qt::TabFocusReason);
    QCOMPARE(ui()->ListBox2->currentRow(), 0);
    if (selected >= 0) {
      const QRect r = ui()->ListBox2->visualItemRect(ui()->ListBox2->item(selected));
      QTest::mouseClick(ui()->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
    }
    QVERIFY(ui()->ListBox2->selectedItems().size() == (selected >= 0 ? 1 : 0));
    // Adding a third rule, for c, must leave the selection exactly as it was.
    SelectField("c");
    Click(ui()->Button1);
    QCOMPARE(ui()->ListBox2->count(), 3);
    QList<int> rows;
    for (QListWidgetItem* item : ui()->ListBox2->selectedItems()) rows << ui()->ListBox2->row(item);
    QCOMPARE(rows, selected >= 0 ? QList<int>{selected} : QList<int>{});
    // Remove is on exactly when a rule is selected.
    QCOMPARE(ui()->Button2->isEnabled(), selected >= 0);
    ui()->ListBox2->setFocus(Qt::TabFocusReason);
    // Delete in the list acts like Remove.
    QTest::keyClick(ui()->ListBox2, Qt::Key_Delete);
    QCOMPARE(Items(ui()->ListBox2), left);
  }

  void EditedResultIsSavedAndCopiedExactly() {
    // The page ends with two non-ASCII characters placed between a, b and c, then CRLF, to check
    // that they survive both saving and copying.
    const QByteArray html = "<head></head><form><input name=a></form>\r\na\xc2\xa0" "b\xe2\x80\xa8" "c\r\n";
    Start();
    PickPage(Page("u.htm", html));
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    QTextCursor cursor(ui()->RichEdit1->document());
    // A cursor on the document starts at position 0, so the text goes before everything else.
    cursor.insertText(QStringLiteral("<!-- mine -->"));
    // The box is now modified, so the save writes its text rather than the built page.
    QVERIFY(ui()->RichEdit1->document()->isModified());
    const QString saved = pages_->filePath("out.htm");
    files_.to_save << saved;
    Press(ui()->Button4);
    const QByteArray out = ReadFile(saved);
    // The added text leads, and the rest keeps its bytes, the tail included.
    QVERIFY(out.startsWith("<!-- mine --><head>"));
    QVERIFY2(out.endsWith("</form>\r\na\xc2\xa0" "b\xe2\x80\xa8" "c\r\n"), out.right(20).toHex().constData());
    // Button3 copies, and the clipboard holds the same characters with LF line ends.
    Press(ui()->Button3);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY(copied.contains(QString::fromUtf8("a\xc2\xa0" "b\xe2\x80\xa8" "c\n")));
  }

  // One character typed into the box once made every line end CRLF.
  void AnEditKeepsTheLineEndsItDidNotTouch() {
    // The page mixes LF, CRLF and a lone CR.
    const QByteArray html = "<html>\n<head></head>\r\n<body>\r<form><input name=a></form>\nx\ny\n";
    Start();
    PickPage(Page("lf.htm", html));
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    const QString unedited = pages_->filePath("unedited.htm");
    files_.to_save << unedited;
    Press(ui()->Button4);
    const QByteArray built = ReadFile(unedited);
    // A save without edits keeps each line end as the page had it.
    QVERIFY(built.contains("\r\n<body>\r<form"));

    QTextCursor cursor(ui()->RichEdit1->document());
    // The result ends with a line break, so the block before the last one is the line y, and the
    // cursor lands at its start.
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousBlock);  // the line "y"
    cursor.insertText(QStringLiteral("Z"));
    cursor.insertBlock();  // a line break typed: the page's own LF
    cursor.insertText(QStringLiteral("new"));
    const QString saved = pages_->filePath("edited.htm");
    files_.to_save << saved;
    Press(ui()->Button4);
    QByteArray expected = built;
    // Traced through: "Z" goes in front of y, the break follows, then "new" sits before y, so
    // "\ny\n" becomes "\nZ\nnewy\n" and every other line end stays.
    expected.replace("\ny\n", "\nZ\nnewy\n");
    QCOMPARE(ReadFile(saved), expected);
  }

  // On a Latin-1 page a euro sign typed into the result box was saved as
  // "?", and the save said it had succeeded.
  void ResultBoxRefusesWhatThePagesEncodingCannotHold_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");  // how the typed text is saved; empty: refused
    // Each page shows its encoding only through its bytes: the accented letter as one byte or as
    // two.
    const QByteArray latin1 = "<head><title>Caf\xe9</title></head><form><input name=a></form>\r\n";
    const QByteArray utf8 = "<head><title>Caf\xc3\xa9</title></head><form><input name=a></form>\r\n";
    QTest::newRow("latin-1, euro sign") << latin1 << QString::fromUtf8("\xe2\x82\xac") << QByteArray();
    QTest::newRow("latin-1, outside the bmp") << latin1 << QString::fromUtf8("\xf0\x9f\x99\x82") << QByteArray();
    QTest::newRow("latin-1, e acute") << latin1 << QString::fromUtf8("\xc3\xa9") << QByteArray("\xe9");
    QTest::newRow("utf-8, euro sign") << utf8 << QString::fromUtf8("\xe2\x82\xac") << QByteArray("\xe2\x82\xac");
  }
  void ResultBoxRefusesWhatThePagesEncodingCannotHold() {
    QFETCH(QByteArray, html);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    Start();
    PickPage(Page("p.htm", html));
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    // Page creates the target holding "old". The first save writes the built page, and "old" is
    // then put back so the second save can be seen to write or not.
    const QString target = Page("out.htm", "old");
    files_.to_save << target;
    Press(ui()->Button4);
    const QByteArray built = ReadFile(target);
    QVERIFY(built.contains("process.cgi"));
    WriteFile(target, "old");
    messages_.shown.clear();
    // The typed text goes in at position 0, inside a comment.
    QTextCursor(ui()->RichEdit1->document()).insertText("<!-- " + typed + " -->");
    files_.to_save << target;
    Press(ui()->Button4);
    // Either the confirmation or the refusal is shown, never both.
    QCOMPARE(messages_.shown.size(), 1);
    if (!saved.isEmpty()) {
      // A character that can be kept is saved in the page's encoding, ahead of the unchanged built
      // page.
      QCOMPARE(ReadFile(target), "<!-- " + saved + " -->" + built);
      return;
    }
    QCOMPARE(messages_.shown[0], "The updated HTML code holds \"" + typed +
                                     "\", a character that this page's encoding (Latin-1) cannot "
                                     "hold. Please change it.");
    QCOMPARE(ReadFile(target), QByteArray("old"));
    // EditSave still holds the path from the earlier save.
    QCOMPARE(ui()->EditSave->text(), target);  // from the save before
    // The character is shown, selected.
    QCOMPARE(ui()->RichEdit1->textCursor().selectedText(), typed);
    // The selection starts after "<!-- ", five characters in. A character outside the BMP is
    // selected whole, both of its UTF-16 units.
    QCOMPARE(ui()->RichEdit1->textCursor().selectionStart(), 5);
  }

  void Latin1EditsKeepWhatTheyCannotEncode() {
    Start();
    // A field name with a lone Latin-1 byte marks the page as Latin-1.
    PickPage(Page("l.htm", "<form><input name=caf\xe9><input name=phone></form>"));
    Press(ui()->ButtonNext);
    SelectField("phone");
    // The punctuation box gets a euro sign, which Latin-1 cannot hold.
    ui()->EditPunct->setText(QString::fromUtf8("-\xe2\x82\xac"));
    // A suggestion that does not touch the punctuation leaves it as typed.
    SelectField(QString::fromUtf8("caf\xc3\xa9"));
    QCOMPARE(ui()->EditPunct->text(), QString::fromUtf8("-\xe2\x82\xac"));
    // Add refuses it and names the character and the encoding.
    Click(ui()->RadioNumberSeq);
    messages_.shown.clear();
    Click(ui()->Button1);
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(messages_.shown[0].contains(QString::fromUtf8("\"\xe2\x82\xac\"")));
    QVERIFY(messages_.shown[0].contains("punctuation characters"));
    QVERIFY(messages_.shown[0].contains("Latin-1"));
    // The refused rule is not stored.
    QVERIFY(window_->rules().empty());
  }

  void EmbeddedRuleRefusalKeepsTheSession_data() {
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QString>("says");
    // One rule whose message holds "</b>", and one with nothing before its first "^".
    QTest::newRow("cannot be stored") << QByteArray("a^1^0^Bad </b> entry") << "cannot store in the page";
    QTest::newRow("no field name") << QByteArray("^1^0^Bad entry") << "has no field name";
  }
  void EmbeddedRuleRefusalKeepsTheSession() {
    QFETCH(QByteArray, rule);
    QFETCH(QString, says);
    const QByteArray html = "<html><head></head><body><form name=f><input name=a></form>"
                            "<script>/*\r\n//SKDATA:" + rule + ":;\r\n*/</script></body></html>";
    const QString page = Page("e.htm", html);
    // The "tn-" prefix starts an embedded run on page 2, with the page's rules loaded.
    Start("tn-" + page);
    Press(ui()->ButtonNext);
    // A refusal leaves the window open on page 2, names the problem and writes nothing.
    QVERIFY(window_->isVisible());
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet2);
    QVERIFY2(messages_.shown.value(0).contains(says), qPrintable(messages_.shown.join(" | ")));
    QCOMPARE(ReadFile(page), html);
    // The user changes the rule the message named, and Continue goes through.
    ui()->ListBox2->setCurrentRow(0);
    // Removing the named rule lets the next Continue write the page and close the window.
    Click(ui()->Button2);
    QVERIFY(window_->rules().empty());
    Press(ui()->ButtonNext);
    QVERIFY2(!window_->isVisible(), qPrintable(messages_.shown.join(" | ")));
    QVERIFY(ReadFile(page).contains("process.cgi"));
  }

  // An include file has no head or body: the build asks whether the script
  // may go just before the form instead of refusing outright.
  void IncludeFileAsksWhereTheScriptGoes_data() {
    QTest::addColumn<bool>("put");
    QTest::newRow("just before the form") << true;
    QTest::newRow("cancel") << false;
  }
  void IncludeFileAsksWhereTheScriptGoes() {
    QFETCH(bool, put);
    // A PHP fragment with no head or body.
    const QByteArray html =
        "<?php $title = 'Order'; ?>\r\n<p>Order</p>\r\n<form name=f><input name=a></form>\r\n";
    const QString page = Page("part.php", html);
    Start();
    PickPage(page);
    Press(ui()->ButtonNext);
    SelectField("a");
    Click(ui()->Button1);
    // answer is what the question fake returns for the next question asked.
    messages_.answer = put;
    Press(ui()->ButtonNext);
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet5);
    // The build raised only the question, no message.
    QCOMPARE(messages_.asked, QStringList({ScriptBeforeFormQuestion()}));
    QVERIFY2(messages_.shown.isEmpty(), qPrintable(messages_.shown.join(" | ")));
    QCOMPARE(ui()->Button3->isEnabled(), put);
    QCOMPARE(ui()->Button4->isEnabled(), put);
    if (!put) {
      // As the refusal was: nothing built, nothing to save; and the next
      // build asks again.
      QCOMPARE(ui()->RichEdit1->toPlainText(), QString());
      // After Cancel there is nothing to save, and each new build asks again.
      files_.to_save << pages_->filePath("never.php");
      Click(ui()->Button4);
      QVERIFY(!QFile::exists(pages_->filePath("never.php")));
      Click(ui()->ButtonBack);
      Press(ui()->ButtonNext);
      QCOMPARE(messages_.asked.size(), 2);
      QCOMPARE(ReadFile(page), html);
      return;
    }
    // The block ends right before the form tag. The box shows LF where the file has CRLF.
    QVERIFY(ui()->RichEdit1->toPlainText().contains("<!-- SKELVANE-END -->\n<form name=f "));
    const QString saved = pages_->filePath("saved.php");
    files_.to_save << saved;
    Press(ui()->Button4);
    // skelvane-cli --script-before-form builds the same bytes.
    std::vector<std::string> args = {"build", page.toStdString(), "--account", "12864",
                                     "--form-number", "1", "--template",
                                     program_->filePath("skmodel.txt").toStdString(),
                                     "--script-before-form", "--rule", window_->rules().rules()[0]};
    CliOutput cli;
    QCOMPARE(RunCli(args, &cli), 0);
    QCOMPARE(ReadFile(saved), QByteArray::fromStdString(cli.out));

    // The choice holds for this page; another page loaded asks anew.
    Click(ui()->ButtonBack);
    Press(ui()->ButtonNext);
    QCOMPARE(messages_.asked.size(), 1);
    QVERIFY(ui()->RichEdit1->toPlainText().contains("process.cgi"));
    Click(ui()->ButtonBack);
    Click(ui()->ButtonBack);
    // Picking the page again clears the answer, so the next build asks a second time.
    PickPage(page);
    Press(ui()->ButtonNext);
    SelectField("a");
    Click(ui()->Button1);
    Press(ui()->ButtonNext);
    QCOMPARE(messages_.asked, QStringList({ScriptBeforeFormQuestion(), ScriptBeforeFormQuestion()}));
  }

  void EmbeddedIncludeFileAsksWhereTheScriptGoes_data() {
    QTest::addColumn<bool>("put");
    QTest::newRow("just before the form") << true;
    QTest::newRow("cancel") << false;
  }
  void EmbeddedIncludeFileAsksWhereTheScriptGoes() {
    QFETCH(bool, put);
    // An include file whose rule comes from its own SKDATA comment.
    const QByteArray html = "<p>Order</p>\r\n<form name=f><input name=email></form>\r\n"
                            "<script>/*\r\n//SKDATA:email^1^0^Bad address:;\r\n*/</script>\r\n";
    const QString page = Page("part.php", html);
    Start("tn-" + page);
    messages_.answer = put;
    // In an embedded run, Continue on page 2 builds and writes the page in one step, asking the
    // same question first.
    Press(ui()->ButtonNext);
    QCOMPARE(messages_.asked, QStringList({ScriptBeforeFormQuestion()}));
    // Written, or cancelled as the refusal ended the session.
    QVERIFY(!window_->isVisible());
    if (!put) {
      QVERIFY2(messages_.shown.isEmpty(), qPrintable(messages_.shown.join(" | ")));
      QCOMPARE(ReadFile(page), html);
      // With Cancel, nothing is written and no val_comp is set.
      QCOMPARE(Setting("tindral.ini", "val_comp"), QStringLiteral("<missing>"));
      return;
    }
    QCOMPARE(messages_.shown, QStringList({"Validation code has been added to your form."}));
    const QByteArray written = ReadFile(page);
    // The script goes before the form, after the text that came before it.
    QVERIFY(written.startsWith("<p>Order</p>\r\n\r\n\r\n<!-- SKELVANE-BEGIN"));
    QVERIFY(written.contains("<!-- SKELVANE-END -->\r\n<form name=f "));
    QVERIFY(written.contains("value=\"12864-1\""));
    // A written embedded run sets val_comp to 1.
    QCOMPARE(Setting("tindral.ini", "val_comp"), QStringLiteral("1"));
  }

  void EmbeddedPathKeepsItsBytes() {
    // The byte "\xe9" makes a file name that is not valid UTF-8, and std::ofstream creates the
    // file from the raw bytes.
    const std::string path = pages_->path().toStdString() + "/caf\xe9.htm";
    {
      std::ofstream out(path, std::ios::binary);
      out << "<html><head></head><body><form><input name=a></form></body></html>";
    }
    // StartBytes passes the argument as bytes, so the path is never decoded.
    StartBytes("tn-" + path);
    // The page was found and read under its own name.
    QVERIFY(window_->ShouldRun());
    QCOMPARE(Items(ui()->ListBoxInputs), QStringList({"a"}));
    Press(ui()->ButtonNext);
    QCOMPARE(messages_.shown, QStringList({"Validation code has been added to your form."}));
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(written.find("process.cgi") != std::string::npos);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    std::remove(path.c_str());
  }

  void EmbeddedRunWritesThePageBack() {
    const QByteArray html = "<html><head></head><body><form name=f><input name=email></form>"
                            "<script>/*\r\n//SKDATA:email^1^0^Bad address:;\r\n*/</script></body></html>";
    const QString page = Page("My Page.htm", html);
    Start("tn-" + page);
    // An embedded run opens on page 2, with the page chosen and its rules listed.
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet2);
    QCOMPARE(ui()->FormEdit->text(), page);
    QCOMPARE(Items(ui()->ListBox2), QStringList({"email (email)"}));
    QSignalSpy closed(window_.get(), &QObject::destroyed);
    Press(ui()->ButtonNext);
    // Continue writes the page and closes the window with a single confirmation.
    QVERIFY(!window_->isVisible());
    QCOMPARE(messages_.shown, QStringList({"Validation code has been added to your form."}));
    const QByteArray written = ReadFile(page);
    QVERIFY(written.contains("//SKDATA:email^1^0^Bad address:;"));
    // "12864-1" is the stored account joined to form 1.
    QVERIFY(written.contains("value=\"12864-1\""));
    QCOMPARE(Setting("tindral.ini", "val_comp"), QStringLiteral("1"));
  }

  // The editor may have opened the page through a link: the page it names
  // gets the validation, and the link stays.
  void EmbeddedRunWritesThroughALink() {
    QVERIFY(QDir(pages_->path()).mkdir("site"));
    const QString real = Page("site/order.htm", "<head></head><form><input name=a></form>");
    const QString link = pages_->filePath("order-link.htm");
    // The link's target is relative, so it is resolved from the link's folder.
    QVERIFY(QFile::link("site/order.htm", link));
    Start("tn-" + link);
    Press(ui()->ButtonNext);
    QCOMPARE(messages_.shown, QStringList({"Validation code has been added to your form."}));
    QVERIFY(ReadFile(real).contains("value=\"12864-1\""));
    // The real page is written, and the link still names it, so it was not replaced by a plain
    // file.
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
  }

  void SaveFailureShowsTheReasonOnALineOfItsOwn() {
    Start();
    PickPage(Page("p.htm", "<head></head><form><input name=a></form>"));
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
    // A folder given as the save path cannot be created as a file.
    files_.to_save << pages_->path();
    Press(ui()->Button4);
    QCOMPARE(messages_.shown.last(),
             "Cannot create file " + pages_->path() + "\n" + QString(kNotRegularFile));
    // A failed save leaves EditSave empty, so Test has nothing to open.
    QVERIFY(ui()->EditSave->text().isEmpty());
  }

  void EmbeddedRunRefusesAnotherPage() {
    const QString named = Page("named.htm", "<head></head><form><input name=a></form>");
    const QByteArray before = ReadFile(named);
    Start("tn-" + named);
    // Back to page 1 in an embedded run, then another page is picked.
    Click(ui()->ButtonBack);
    PickPage(Page("other.htm", "<head></head><form><input name=b></form>"));
    Press(ui()->ButtonNext);  // no account test in embedded mode
    QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheet2);
    Press(ui()->ButtonNext);
    // Continue writes to neither page and says so. The window stays open, so the test closes it
    // here.
    QVERIFY(messages_.shown.last().contains("nothing was written"));
    QCOMPARE(ReadFile(named), before);
    QCOMPARE(Setting("tindral.ini", "val_comp"), QStringLiteral("<missing>"));
    window_->close();
  }

  // Page 2 once promised to add the validation to the editor's page while
  // another page was selected; Continue then wrote nothing.
  void Page2SaysWhatContinueDoes_data() {
    // The picks are made in turn, each one as Back, pick, then Continue to page 2.
    QTest::addColumn<QStringList>("picks");  // pages selected after Back, in turn
    QTest::addColumn<bool>("writes");
    QTest::newRow("the editor's page") << QStringList{} << true;
    QTest::newRow("another page") << QStringList{"other.htm"} << false;
    QTest::newRow("another page, then the editor's again") << QStringList{"other.htm", "named.htm"} << true;
  }
  void Page2SaysWhatContinueDoes() {
    QFETCH(QStringList, picks);
    QFETCH(bool, writes);
    const QString named = Page("named.htm", "<head></head><form><input name=a></form>");
    Page("other.htm", "<head></head><form><input name=b></form>");
    const QByteArray before = ReadFile(named);
    Start("tn-" + named);
    for (const QString& pick : picks) {
      Click(ui()->ButtonBack);
      PickPage(pages_->filePath(pick));
      Press(ui()->ButtonNext);
    }
    // Before Continue, LabelWriteTarget tells whether it will write, judged by the page now
    // chosen.
    QCOMPARE(ui()->LabelWriteTarget->text(),
             writes ? "Continue adds the validation to " + named + "."
                    : "The page now selected is not the page your editor opened (" + named +
                          "), so Continue writes nothing. Go back and select that page to add "
                          "the validation to it.");
    Press(ui()->ButtonNext);
    // Only when the named page is chosen is it written and the window closed.
    QCOMPARE(ReadFile(named) != before, writes);
    QCOMPARE(!window_->isVisible(), writes);
    QCOMPARE(messages_.shown.value(0),
             writes ? QStringLiteral("Validation code has been added to your form.")
                    : "The page now loaded is not the page your editor opened (" + named +
                          "), so nothing was written. Go back and select that page to add the "
                          "validation to it.");
    window_->close();
  }

  void EmbeddedPageThatCannotBeReadEndsTheProgram() {
    const QString missing = pages_->filePath("gone.htm");
    Start("tn-" + missing);
    // An embedded page that cannot be read ends the run before the window shows. The message gives
    // the path, then the system's reason on its own line.
    QVERIFY(!window_->ShouldRun());
    QVERIFY(!window_->isVisible());
    QCOMPARE(messages_.shown,
             QStringList({"Cannot open file " + missing + "\nNo such file or directory"}));
  }

  void EmbeddedPageWithoutFormEndsTheProgram() {
    Start("tn-" + Page("none.htm", "<p>no form</p>"));
    // A page without a form tag ends the run the same way, with one message.
    QVERIFY(!window_->ShouldRun());
    QVERIFY(!window_->isVisible());
    QCOMPARE(messages_.shown, QStringList({"Skelvane cannot find a form in your HTML page. Your page "
                                           "must contain a <FORM> tag!"}));
  }
};

// Returns the test object as a QObject for the test runner.
std::unique_ptr<QObject> MakeWizardTest() { return std::make_unique<WizardTest>(); }

}  // namespace skelvane

#include "wizard_test.moc"
