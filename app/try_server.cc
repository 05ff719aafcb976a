#include "app/try_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace skelvane {
namespace {

// What has arrived on a connection since its last request was answered.
constexpr char kReceived[] = "skelvaneReceived";

// How long a refused request's sender has to read the refusal: closing
// with its body unread would reset the connection, and the answer with it.
constexpr int kRefusalGraceMs = 2000;

const Response kNoPage = {404, "text/plain; charset=utf-8", "Not found.\n"};

std::string MethodName(QHttpServerRequest::Method method) {
  // "Get" -> "GET"; one Qt does not know comes as "Unknown", which the
  // stand-in refuses as any other method it does not take.
  const char* key =
      QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(method));
  return key == nullptr ? std::string("UNKNOWN") : QByteArray(key).toUpper().toStdString();
}

QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void Answer(QHttpServerResponder& responder, const Response& answer, bool head) {
  responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
  responder.writeHeader("Content-Type", Bytes(answer.content_type));
  responder.writeHeader("Content-Length",
                        QByteArray::number(static_cast<qsizetype>(answer.body.size())));
  for (const auto& [name, value] : kStandInHeaders)
    responder.writeHeader(Bytes(name), Bytes(value));
  responder.writeBody(answer.body.data(), head ? 0 : static_cast<qint64>(answer.body.size()));
}

}  // namespace

// Sees each connection before Qt's server reads from it.
class TryServer::Listener : public QTcpServer {
 public:
  explicit Listener(TryServer* server) : QTcpServer(server), server_(server) {}

  QTcpSocket* nextPendingConnection() override {
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    if (socket != nullptr) server_->Watch(socket);
    return socket;
  }

 private:
  TryServer* server_;
};

TryServer::TryServer(QObject* parent) : QAbstractHttpServer(parent) {}

TryServer::~TryServer() = default;

bool TryServer::Listen(QString* why) {
  if (port_ != 0) return true;
  const std::optional<std::string> token = NewToken();
  if (!token) {
    *why = QStringLiteral("The system gives no random numbers for a private address.");
    return false;
  }
  auto* listener = new Listener(this);
  if (!listener->listen(QHostAddress::LocalHost, 0)) {
    *why = listener->errorString();
    delete listener;
    return false;
  }
  bind(listener);
  token_ = *token;
  port_ = listener->serverPort();
  return true;
}

void TryServer::Serve(std::string folder, std::string page_name,
                      std::function<std::optional<std::string>()> page,
                      std::function<void(const Submission&)> on_submission) {
  stand_in_ = std::make_unique<StandIn>(StandInSetup{
      std::move(folder), std::move(page_name), token_, std::move(page), std::move(on_submission)});
}

QString TryServer::Address() const {
  if (!stand_in_ || port_ == 0) return {};
  return QString::fromStdString(stand_in_->Address(port_));
}

void TryServer::Watch(QTcpSocket* socket) {
  // Connected before Qt's server connects its reader, so this runs first
  // and can keep a request that brings too much from being buffered.
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    const qint64 received = socket->property(kReceived).toLongLong() + socket->bytesAvailable();
    socket->setProperty(kReceived, received);
    if (received > static_cast<qint64>(kMaxRequestBody) + kHeadRoom) Refuse(socket);
  });
}

void TryServer::Refuse(QTcpSocket* socket) {
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  if (socket->isTransactionStarted()) socket->commitTransaction();
  socket->readAll();
  connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
  const QByteArray body =
      QByteArrayLiteral("The request is too large for the stand-in: it takes ") +
      QByteArray::number(static_cast<qulonglong>(kMaxRequestBody >> 20)) +
      QByteArrayLiteral(" MiB at most.\n");
  QByteArray answer = QByteArrayLiteral(
                          "HTTP/1.1 413 Payload Too Large\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n"
                          "Connection: close\r\n"
                          "Content-Length: ") +
                      QByteArray::number(body.size()) + "\r\n";
  for (const auto& [name, value] : kStandInHeaders)
    answer += Bytes(name) + ": " + Bytes(value) + "\r\n";
  socket->write(answer + "\r\n" + body);
  QTimer::singleShot(kRefusalGraceMs, socket, [socket] { socket->disconnectFromHost(); });
}

bool TryServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  socket->setProperty(kReceived, 0);
  // The path and query as sent: the stand-in decodes them itself.
  const QByteArray target =
      request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  const Response answer =
      stand_in_ ? stand_in_->Handle({MethodName(request.method()), target.toStdString(),
                                     request.value("Content-Type").toStdString(),
                                     request.body().toStdString()})
                : kNoPage;
  QHttpServerResponder responder = makeResponder(request, socket);
  Answer(responder, answer, request.method() == QHttpServerRequest::Method::Head);
  return true;
}

void TryServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  Answer(responder, kNoPage, request.method() == QHttpServerRequest::Method::Head);
}

}  // namespace skelvane
