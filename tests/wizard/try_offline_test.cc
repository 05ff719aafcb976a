// Page 3's Try Offline: the button follows the build, the page is served
// from 127.0.0.1 as the box holds it, its form posting to the stand-in,
// each submission is listed, and the port closes with the window. Requests
// go over a real socket on the window's own event loop.
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextCursor>

#include "app/page_files.h"
#include "app/submission_line.h"
#include "app/try_server.h"
#include "output/form_tag_rewrite.h"
#include "standin/form_body.h"
#include "standin/report_page.h"
#include "tests/wizard/wizard_fixture.h"

namespace skelvane {
namespace {

// One parsed answer. `head` holds the status line and headers, without the blank line that ends
// them. `status` stays 0 when no full answer came in time, so a dead port never compares equal to
// a real status.
struct HttpReply {
  int status = 0;  // 0: no answer
  QByteArray head;
  QByteArray body;
  // Scans `head` one line at a time and compares the name without regard to case; the first match
  // wins and an absent header gives an empty array. The status line has no colon, so it never
  // matches. Lines split on '\n' keep their '\r', which trimmed() drops, so "Content-Length: 12\r"
  // gives "12".
  QByteArray Header(const QByteArray& name) const {
    for (const QByteArray& line : head.split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
        return line.mid(colon + 1).trimmed();
      }
    }
    return {};
  }
};

// Polls the event loop for up to 5 s; false when the port refuses or never connects.
bool Connect(QTcpSocket& socket, quint16 port) {
  socket.connectToHost(QHostAddress::LocalHost, port);
  return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
}

// Sends `request` as it stands on `socket` and reads one answer, running the
// event loop meanwhile: the server answers on this thread. A HEAD's answer
// has no body; whatever comes with it lands in `body`.
HttpReply Exchange(QTcpSocket& socket, const QByteArray& request, bool head = false) {
  HttpReply reply;
  socket.write(request);
  QByteArray got;
  // Runs on each poll and appends whatever has arrived. The answer is whole once the header
  // terminator is found and the body reaches Content-Length. Example: the terminator at 100 with a
  // length of 12 needs 116 bytes. A missing header parses as 0, so the head alone is enough.
  auto whole = [&] {
    got += socket.readAll();
    const qsizetype end = got.indexOf("\r\n\r\n");
    if (end < 0) return false;
    reply.head = got.left(end);
    // A HEAD's Content-Length describes the GET body, which never comes; counting it would keep
    // the wait going until the timeout.
    const qsizetype length = head ? 0 : reply.Header("Content-Length").toLongLong();
    return got.size() >= end + 4 + length;
  };
  // After 10 s without a whole answer the reply is returned with status 0 and an empty body.
  if (!QTest::qWaitFor(whole, 10000)) return reply;
  const qsizetype end = got.indexOf("\r\n\r\n");
  // The body takes every byte past the terminator, so bytes beyond Content-Length that arrived in
  // the same poll end up here too.
  reply.body = got.mid(end + 4);
  // The status is the second space-separated token: "HTTP/1.1 404 Not Found" gives 404. A status
  // line without a second token gives 0.
  reply.status = reply.head.split(' ').value(1).toInt();
  return reply;
}

// Opens a fresh socket for each request; the socket closes when it goes out of scope. A failed
// connect returns the default reply with status 0.
HttpReply Send(quint16 port, const QByteArray& request) {
  QTcpSocket socket;
  if (!Connect(socket, port)) return {};
  return Exchange(socket, request);
}

HttpReply Get(quint16 port, const QByteArray& target) {
  // The smallest valid HTTP/1.1 request: it has a request line and the Host header HTTP/1.1
  // requires.
  return Send(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

HttpReply Post(quint16 port, const QByteArray& target, const QByteArray& body,
               const QByteArray& type = QByteArray(kUrlEncodedType.data())) {
  // Content-Length is taken from the body's own size, so the server reads exactly `body` and
  // nothing after it.
  return Send(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

// Whether anything listens at `port` on 127.0.0.1.
bool Accepts(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  // Waits until the attempt settles either way, since a refused connect falls back to
  // UnconnectedState. Only a connected socket counts; a 5 s timeout also counts as not listening.
  return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState ||
                                      socket.state() == QAbstractSocket::ConnectedState; },
                         5000) &&
         socket.state() == QAbstractSocket::ConnectedState;
}

// Copies with the view's explicit length, because a string_view need not end in a NUL.
QByteArray Bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// `page` as the stand-in must serve it: the processor action posts to
// `submit`, once.
QByteArray Served(QByteArray page, const QByteArray& submit) {
  const QByteArray action = Bytes(kProcessorActionText);
  // With zero or several occurrences, the test returns a message that no served page can equal.
  // The QCOMPARE then fails and prints the page.
  if (page.count(action) != 1) return "no single processor action in: " + page;
  return page.replace(action, " action=\"" + submit + "\" ");
}

}  // namespace

// Qt test object that draws its scratch folders, recording fakes and widget helpers from
// WizardFixture. Every slot runs between init() and cleanup().
class TryOfflineTest : public QObject, WizardFixture {
  Q_OBJECT

  // The address the browser was started with, its port and its token.
  QString address_;
  // Filled only by TryOffline() from `address_`; they stay 0 and empty until then.
  quint16 port_ = 0;
  QByteArray token_;

  // Builds `html` (saved as `name`) on page 3.
  void BuildToPage3(const QString& name, const QByteArray& html) {
    // Each Press waits for its step, so the build has finished and the box holds the output when
    // this returns.
    Start();
    PickPage(Page(name, html));
    Press(ui()->ButtonNext);
    Press(ui()->ButtonNext);
  }
  // What Save As writes now, to `name`.
  QByteArray SavedNow(const QString& name) {
    // Queues `name` as the save dialog's answer and presses Button4. Press waits for the write to
    // finish, so the file is complete when it is read back.
    const QString saved = pages_->filePath(name);
    files_.to_save << saved;
    Press(ui()->Button4);
    return ReadFile(saved);
  }
  // Presses Try Offline and reads the address the browser gets.
  bool TryOffline() {
    // Exactly one new program start must follow the click; none or two fail the check.
    const qsizetype before = programs_.started.size();
    Click(ui()->ButtonTry);
    if (programs_.started.size() != before + 1) return false;
    const auto& [program, arguments] = programs_.started.last();
    // The program must be vozuzado.exe in the program folder, and its single argument is the
    // address.
    if (program != program_->path() + "/vozuzado.exe" || arguments.size() != 1) return false;
    address_ = arguments[0];
    const QRegularExpressionMatch m =
        QRegularExpression("^http://127\\.0\\.0\\.1:(\\d+)/([0-9a-f]{32})/").match(address_);
    if (!m.hasMatch()) return false;
    port_ = static_cast<quint16>(m.captured(1).toUInt());
    token_ = m.captured(2).toLatin1();
    return true;
  }
  // Keeps the path percent-encoded, so "order%20form.htm" goes on the request line as the browser
  // would send it.
  QByteArray PageTarget() const { return QUrl(address_).path(QUrl::FullyEncoded).toLatin1(); }
  // The form's target, under the same token as the page.
  QByteArray Submit() const { return "/" + token_ + "/submit"; }

 private slots:
  void init() {
    Fresh();
    // Cleared so that a test failing before TryOffline() cannot reach the previous test's server.
    address_.clear();
    port_ = 0;
    token_.clear();
  }
  void cleanup() { Done(); }

  // Each row names a point in the wizard's life and whether Try Offline is enabled there.
  void ButtonFollowsTheBuild_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("on");
    QTest::newRow("before a build") << "start" << false;
    QTest::newRow("built") << "built" << true;
    QTest::newRow("while saving") << "saving" << false;
    QTest::newRow("saved") << "saved" << true;
    QTest::newRow("while building again") << "rebuilding" << false;
    QTest::newRow("build failed") << "failed" << false;
  }
  void ButtonFollowsTheBuild() {
    QFETCH(QString, when);
    QFETCH(bool, on);
    Start();
    PickPage(Page("p.htm", "<head></head><form><input name=a></form>"));
    if (when != "start") {
      Press(ui()->ButtonNext);
      Press(ui()->ButtonNext);
      // The built output appearing in the box shows the build reached page 3.
      QVERIFY(ui()->RichEdit1->toPlainText().contains("process.cgi"));
    }
    if (when == "saving" || when == "saved") {
      files_.to_save << pages_->filePath("out.htm");
      // Click rather than Press, so the save is still running when Busy() and the button are
      // checked.
      Click(ui()->Button4);
      QVERIFY(window_->Busy());
      if (when == "saved") WaitIdle();
    }
    if (when == "rebuilding" || when == "failed") {
      Click(ui()->ButtonBack);
      // Removing the template that Fresh() copied in makes the rebuild fail; only "failed" waits
      // for it to finish.
      if (when == "failed") QVERIFY(QFile::remove(program_->filePath("skmodel.txt")));
      Click(ui()->ButtonNext);
      if (when == "failed") WaitIdle();
    }
    QCOMPARE(ui()->ButtonTry->isEnabled(), on);
    if (when == "failed") {
      // A failed build shows exactly one message and leaves the box empty.
      QCOMPARE(messages_.shown.size(), 1);
      QVERIFY(ui()->RichEdit1->toPlainText().isEmpty());
    }
    // Pressed while off (a click reaches no disabled button; the handler
    // is called as a shortcut might), it serves nothing.
    if (!on) {
      window_->ButtonTryClick();
      QVERIFY(programs_.started.isEmpty());
    }
    // No step may still be running when cleanup() destroys the window.
    WaitIdle();
  }

  void ButtonSitsBesideTestWithItsOwnAccessKey() {
    BuildToPage3("p.htm", "<head></head><form><input name=a></form>");
    // In the row's layout, ButtonTry sits directly after Button5.
    QCOMPARE(ui()->SaveRow->indexOf(ui()->ButtonTry), ui()->SaveRow->indexOf(ui()->Button5) + 1);
    QCOMPARE(QKeySequence::mnemonic(ui()->ButtonTry->text()), QKeySequence(Qt::ALT | Qt::Key_O));
    QVERIFY(!ui()->ButtonTry->accessibleName().isEmpty());
    // The access key presses it.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Sent to the window handle so the key goes through Qt's shortcut handling, as a real key
    // press would.
    QTest::keyClick(window_->windowHandle(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(programs_.started.size(), 1);  // the button shows itself pressed first
    QVERIFY(programs_.started[0].second.value(0).startsWith("http://127.0.0.1:"));
  }

  // The page as the box holds it, saved or not, edited or not; the box and
  // the files stay as they were.
  void ServesTheBoxAsItStands_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("typed");
    QTest::newRow("utf-8")
        << QByteArray("<html><head><title>Caf\xc3\xa9</title></head>\r\n<body>\r\n"
                      "<form name=order action=mail.php>\r\n<input name=email>\r\n</form>\r\n"
                      "</body></html>\r\n")
        << QString::fromUtf8("<!-- \xe2\x82\xac mine -->");
    QTest::newRow("latin-1")
        << QByteArray("<html><head><title>Caf\xe9</title></head>\n<body>\n<form>\n"
                      "<input name=a>\n</form>\n</body></html>\n")
        << QString::fromUtf8("<!-- caf\xc3\xa9 -->");
  }
  void ServesTheBoxAsItStands() {
    QFETCH(QByteArray, html);
    QFETCH(QString, typed);
    // A name with a space checks that the address encodes it.
    BuildToPage3("order form.htm", html);
    const QString page = pages_->filePath("order form.htm");
    // The bytes Save As writes are the reference: the served page must be exactly these with the
    // one action rewritten.
    const QByteArray built = SavedNow("saved.htm");
    const QString box = ui()->RichEdit1->toPlainText();
    QVERIFY(TryOffline());
    QVERIFY2(address_.endsWith("/order%20form.htm"), qPrintable(address_));

    HttpReply reply = Get(port_, PageTarget());
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, Served(built, Submit()));
    QVERIFY(reply.Header("Content-Type").startsWith("text/html; charset="));
    QCOMPARE(reply.Header("Cache-Control"), QByteArray("no-store"));
    QCOMPARE(reply.Header("Referrer-Policy"), QByteArray("no-referrer"));
    QCOMPARE(ui()->RichEdit1->toPlainText(), box);
    // Serving neither changes the box's text nor marks its document modified.
    QVERIFY(!ui()->RichEdit1->document()->isModified());

    // An edit typed into the box, not saved, is in the next answer, in the
    // bytes Save As would write.
    QTextCursor(ui()->RichEdit1->document()).insertText(typed);
    reply = Get(port_, PageTarget());
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body.startsWith("<!-- "));
    const QString edited = ui()->RichEdit1->toPlainText();
    // Compared against a fresh Save As of the edited box, so the server and Save As must turn the
    // text into the same bytes.
    QCOMPARE(reply.body, Served(SavedNow("edited.htm"), Submit()));
    QVERIFY(reply.body != Served(built, Submit()));
    QCOMPARE(ui()->RichEdit1->toPlainText(), edited);
    // Neither the picked page nor the earlier saved file is rewritten by serving or by the edit.
    QCOMPARE(ReadFile(page), html);
    QCOMPARE(ReadFile(pages_->filePath("saved.htm")), built);

    // Pressed again: the same server, the same address.
    const QString first = address_;
    // A second press starts the browser again, and the address it gets stays the same.
    QVERIFY(TryOffline());
    QCOMPARE(address_, first);
  }

  // Every address without the token, or reaching out of the page's folder,
  // is refused; the page's folder is served beside it, read-only.
  void RequestsAreAnsweredAsTheStandInSays_data() {
    QTest::addColumn<QByteArray>("request");  // TOKEN and PAGE stand for the address's
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");  // empty: not checked
    QTest::newRow("the page") << QByteArray("GET PAGE") << 200 << QByteArray();
    QTest::newRow("a file beside it") << QByteArray("GET /TOKEN/style.css") << 200 << QByteArray("p{}");
    QTest::newRow("a file in a subfolder") << QByteArray("GET /TOKEN/img/a.txt") << 200 << QByteArray("pic");
    QTest::newRow("another token") << QByteArray("GET /0123456789abcdef0123456789abcdef/p.htm") << 404 << QByteArray();
    QTest::newRow("no token") << QByteArray("GET /p.htm") << 404 << QByteArray();
    QTest::newRow("out of the folder") << QByteArray("GET /TOKEN/../outside.txt") << 404 << QByteArray();
    QTest::newRow("out, encoded") << QByteArray("GET /TOKEN/%2e%2e/outside.txt") << 404 << QByteArray();
    QTest::newRow("a folder") << QByteArray("GET /TOKEN/img/") << 404 << QByteArray();
    QTest::newRow("a put") << QByteArray("PUT PAGE") << 405 << QByteArray();
    // Qt's parser makes a stray "%" "%25": a name, which no file has.
    QTest::newRow("a stray percent sign") << QByteArray("GET /TOKEN/a%zz") << 404 << QByteArray();
  }
  void RequestsAreAnsweredAsTheStandInSays() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The page sits in site/, with outside.txt one level up. Any escape from the folder would
    // reach it, and the check for "secret" catches that in every row.
    QVERIFY(QDir(pages_->path()).mkpath("site/img"));
    WriteFile(pages_->filePath("outside.txt"), "secret");
    WriteFile(pages_->filePath("site/style.css"), "p{}");
    WriteFile(pages_->filePath("site/img/a.txt"), "pic");
    BuildToPage3("site/p.htm", "<head></head><form><input name=a></form>");
    QVERIFY(TryOffline());
    request.replace("TOKEN", token_).replace("PAGE", PageTarget());
    // The rows carry only the method and target; the protocol and Host line are added here.
    const HttpReply reply = Send(port_, request + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QCOMPARE(reply.status, status);
    if (!body.isEmpty()) QCOMPARE(reply.body, body);
    QVERIFY(!reply.body.contains("secret"));
    // Every answer carries nosniff, refusals included.
    QCOMPARE(reply.Header("X-Content-Type-Options"), QByteArray("nosniff"));
    // Fetching the page or its files is never a submission, so the list stays empty.
    QCOMPARE(ui()->SubmissionsList->count(), 0);
  }

  void HeadSendsTheHeadersOnly() {
    BuildToPage3("p.htm", "<head></head><form><input name=a></form>");
    QVERIFY(TryOffline());
    // The GET gives the body size the HEAD must announce.
    const HttpReply get = Get(port_, PageTarget());
    QCOMPARE(get.status, 200);
    QTcpSocket socket;
    QVERIFY(Connect(socket, port_));
    // `head` set to true makes Exchange ignore the announced length.
    const HttpReply head =
        Exchange(socket, "HEAD " + PageTarget() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true);
    QCOMPARE(head.status, 200);
    QCOMPARE(head.Header("Content-Length"), QByteArray::number(get.body.size()));
    // No body follows, so the connection goes on with the next answer.
    QTest::qWait(50);
    QVERIFY(head.body.isEmpty() && socket.bytesAvailable() == 0);
    // A second request on the same socket shows the connection stays usable after the HEAD.
    const HttpReply again =
        Exchange(socket, "GET " + PageTarget() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, get.body);
  }

  void SubmissionsAreListedLatestFirst() {
    Start();
    PickPage(Page("p.htm", "<head></head><form name=f><input name=email><input name=zip></form>"));
    Press(ui()->ButtonNext);
    SelectField("email");
    QVERIFY(ui()->RadioEmail->isChecked());
    Click(ui()->Button1);
    Press(ui()->ButtonNext);
    QVERIFY(TryOffline());
    QCOMPARE(ui()->SubmissionsList->count(), 0);
    // "skelvane=12864-1" is reported as account 12864, form 1. The field count includes that
    // field, so three fields give "3 fields".
    HttpReply reply = Post(port_, Submit(), "skelvane=12864-1&email=ann%40example&zip=1");
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body.contains(Bytes(kReportHeading)));
    QCOMPARE(ui()->SubmissionsList->count(), 1);
    const QListWidgetItem* post = ui()->SubmissionsList->item(0);
    // The two spaces on each side mark the line's columns.
    for (const char* part : {"  POST  ", "  account 12864, form 1  ", "  3 fields  ", "  1 warning"}) {
      QVERIFY2(post->text().contains(part), qPrintable(post->text()));
    }
    // The tooltip quotes the decoded value: "%40" arrives as "@".
    QVERIFY2(post->toolTip().contains("\"email\" was sent as \"ann@example\""), qPrintable(post->toolTip()));
    // Screen readers get the same warning text through the accessible description.
    QCOMPARE(post->data(Qt::AccessibleDescriptionRole).toString(), post->toolTip());

    // A GET with a query also counts as a submission. The newest entry goes to row 0, which pushes
    // the POST to row 1.
    reply = Get(port_, Submit() + "?skelvane=12864-1&email=ann%40example.com&zip=2");
    QCOMPARE(reply.status, 200);
    QCOMPARE(ui()->SubmissionsList->count(), 2);
    const QListWidgetItem* get = ui()->SubmissionsList->item(0);
    QVERIFY2(get->text().contains("  GET  "), qPrintable(get->text()));
    QVERIFY2(get->text().endsWith("  1 warning"), qPrintable(get->text()));
    QVERIFY2(get->toolTip().contains("GET"), qPrintable(get->toolTip()));
    QVERIFY(ui()->SubmissionsList->item(1)->text().contains("  POST  "));

    // A refused body is no submission.
    reply = Post(port_, Submit(), "x", "text/plain");
    QCOMPARE(reply.status, 415);
    QCOMPARE(ui()->SubmissionsList->count(), 2);
    Snap(window_.get(), "page3-try-offline");
  }

  // A request that runs past the limit is answered before it has all come
  // in, and nothing of it is listed.
  void TooLargeARequestIsRefusedUnread() {
    BuildToPage3("p.htm", "<head></head><form><input name=a></form>");
    QVERIFY(TryOffline());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    // The announced size is 64 times the limit, so a refusal that waits for the whole body would
    // never arrive in time.
    const qint64 announced = 64 * qint64(kMaxRequestBody);
    socket.write("POST " + Submit() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                 QByteArray(kUrlEncodedType.data()) + "\r\nContent-Length: " +
                 QByteArray::number(announced) + "\r\n\r\na=");
    const QByteArray chunk(1 << 20, 'x');
    QByteArray got;
    qint64 sent = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
          // Writes 1 MiB chunks only after the buffer has drained below one chunk, and stops at
          // the limit plus twice kHeadRoom. It keeps reading until the answer's header has
          // arrived.
          if (sent < static_cast<qint64>(kMaxRequestBody) + 2 * TryServer::kHeadRoom &&
              socket.bytesToWrite() < chunk.size()) {
            socket.write(chunk);
            sent += chunk.size();
          }
          got += socket.readAll();
          return got.contains("\r\n\r\n");
        },
        20000));
    QVERIFY2(got.startsWith("HTTP/1.1 413 "), got.left(80).constData());
    // The answer came before the announced body was fully sent.
    QVERIFY(sent < announced);
    QCOMPARE(ui()->SubmissionsList->count(), 0);
    // The connection closes without the rest being read.
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000));
    // The server goes on.
    QCOMPARE(Get(port_, PageTarget()).status, 200);
  }

  void FailingBrowserStartIsToldAsForTest() {
    BuildToPage3("p.htm", "<head></head><form><input name=a></form>");
    // Start() still records the call but reports failure, so TryOffline() succeeds while the
    // window shows its message.
    programs_.starts = false;
    QVERIFY(TryOffline());
    QCOMPARE(messages_.shown,
             QStringList("Skelvane cannot start " + program_->path() + "/vozuzado.exe. Please reinstall Skelvane."));
  }

  void PortClosesWithTheWindow_data() {
    // "closed" closes the window, while "destroyed" deletes it without a close.
    QTest::addColumn<bool>("destroyed");  // else closed
    QTest::newRow("closed") << false;
    QTest::newRow("destroyed") << true;
  }
  void PortClosesWithTheWindow() {
    QFETCH(bool, destroyed);
    BuildToPage3("p.htm", "<head></head><form><input name=a></form>");
    QVERIFY(TryOffline());
    QVERIFY(Accepts(port_));
    QCOMPARE(Get(port_, PageTarget()).status, 200);
    // A connection the browser keeps open goes too.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, port_);
    // Left idle after connecting, as a browser keeps a connection open.
    QVERIFY(QTest::qWaitFor([&] { return kept.state() == QAbstractSocket::ConnectedState; }, 5000));
    if (destroyed) {
      window_.reset();
    } else {
      QVERIFY(window_->close());
    }
    // Nothing listens on the port once the window is gone.
    QVERIFY(!Accepts(port_));
    // The server drops the idle connection too, rather than leaving it open.
    QVERIFY(QTest::qWaitFor([&] { return kept.state() == QAbstractSocket::UnconnectedState; }, 5000));
  }

  void SubmissionLines_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("rule");  // the page's; "" for none
    QTest::addColumn<QString>("line");
    // The "\n" row expects two warnings, joined by one newline.
    QTest::addColumn<QString>("tip");  // a part of it; "" for "No warnings."
    QTest::newRow("accepted, no warnings")
        << QByteArray("POST") << QByteArray("skelvane=12864-1&a=1") << QByteArray("UTF-8") << QByteArray()
        << "14:02:07  POST  account 12864, form 1  2 fields  no warnings" << "";
    // Without a skelvane field the line reports "no account field", and the count covers only "a".
    QTest::newRow("no account field, by GET")
        << QByteArray("GET") << QByteArray("a=1") << QByteArray("UTF-8") << QByteArray()
        << "14:02:07  GET  no account field  1 field  2 warnings" << "\n";
    QTest::newRow("no form number")
        << QByteArray("POST") << QByteArray("skelvane=12864&a=1&b=2") << QByteArray("UTF-8") << QByteArray()
        << "14:02:07  POST  account 12864, no form number  3 fields  1 warning" << "no form number";
    // The two rows send the same value, each in the byte form their charset uses, and both must be
    // shown as the same decoded text.
    QTest::newRow("a value in the page's latin-1")
        << QByteArray("POST") << QByteArray("skelvane=12864-1&email=caf%E9") << QByteArray("windows-1252")
        << QByteArray("email^1^0^Bad address") << "14:02:07  POST  account 12864, form 1  2 fields  1 warning"
        << QString::fromUtf8("\"caf\xc3\xa9\"");
    QTest::newRow("a value in the page's utf-8")
        << QByteArray("POST") << QByteArray("skelvane=12864-1&email=caf%C3%A9") << QByteArray("UTF-8")
        << QByteArray("email^1^0^Bad address") << "14:02:07  POST  account 12864, form 1  2 fields  1 warning"
        << QString::fromUtf8("\"caf\xc3\xa9\"");
  }
  void SubmissionLines() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, rule);
    QFETCH(QString, line);
    QFETCH(QString, tip);
    // The page's charset, plus one rule when the row gives one, make up the checks.
    PageChecks checks;
    checks.charset = charset.toStdString();
    if (!rule.isEmpty()) checks.rules = {rule.toStdString()};
    const Submission submission = ReadSubmission(method.toStdString(), std::string(kUrlEncodedType),
                                                 ReadUrlEncoded(sent.toStdString()), checks);
    // The fixed time 14:02:07 makes the line's text predictable.
    const SubmissionLine shown = DescribeSubmission(submission, charset.toStdString(), QTime(14, 2, 7));
    QCOMPARE(shown.text, line);
    if (tip.isEmpty()) {
      QVERIFY(submission.warnings.empty());
      QCOMPARE(shown.warnings, QStringLiteral("No warnings."));
    } else {
      QVERIFY2(shown.warnings.contains(tip), qPrintable(shown.warnings));
      // Warnings are joined by newlines, so the line count equals the warning count. For example,
      // the "\n" row gives 1 + 1 = 2.
      QCOMPARE(shown.warnings.count(QLatin1Char('\n')) + 1, static_cast<qsizetype>(submission.warnings.size()));
    }
  }

  void PageFolders_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("in a folder") << QByteArray("/site/order form.htm") << QByteArray("/site") << QByteArray("order form.htm");
    QTest::newRow("deeper") << QByteArray("/a/b/c.php") << QByteArray("/a/b") << QByteArray("c.php");
    QTest::newRow("at the root") << QByteArray("/order.htm") << QByteArray("/") << QByteArray("order.htm");
    QTest::newRow("no folder") << QByteArray("order.htm") << QByteArray("") << QByteArray("order.htm");
    QTest::newRow("a relative folder") << QByteArray("site/caf\xe9.htm") << QByteArray("site") << QByteArray("caf\xe9.htm");
  }
  // The split comes at the last slash. A page at the root keeps "/" as its folder, and a page
  // without a slash gets an empty folder. For example, "/a/b/c.php" gives "/a/b" and "c.php".
  void PageFolders() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    const PageFolder split = PageFolderOf(page.toStdString());
    QCOMPARE(QByteArray::fromStdString(split.folder), folder);
    QCOMPARE(QByteArray::fromStdString(split.name), name);
  }
};

std::unique_ptr<QObject> MakeTryOfflineTest() { return std::make_unique<TryOfflineTest>(); }

}  // namespace skelvane

#include "try_offline_test.moc"
