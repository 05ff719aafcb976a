// Page 3's Try Offline: the processor's stand-in (standin/stand_in.h) served
// over HTTP through Qt's own server, on the window's thread, so that the
// stand-in's callbacks may read the window's widgets. It listens on
// 127.0.0.1 only, at a free port, and every address begins with a token
// made once per server:
//
//   TryServer server(window);
//   server.Listen(&why);   // true: 127.0.0.1:PORT, a new token
//   server.Serve("/home/ann/site", "order form.htm", page_now, show_submission);
//   server.Address()  -> "http://127.0.0.1:PORT/TOKEN/order%20form.htm"
//
// Each request goes to StandIn::Handle with its method, its path and query
// as sent (percent-encoded), its Content-Type and body; the answer goes back
// with kStandInHeaders, and without its body to a HEAD. A request that
// runs past kMaxRequestBody and room for its head gets 413 and is read no
// further; its connection closes. Destroying the server closes the port.
#pragma once

#include <QAbstractHttpServer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "standin/stand_in.h"

class QTcpSocket;

namespace skelvane {

class TryServer : public QAbstractHttpServer {
  Q_OBJECT

 public:
  // Bytes a request may bring besides its body: Qt's parser refuses a head
  // of more than 80 KiB anyway.
  static constexpr qint64 kHeadRoom = 128 * 1024;

  explicit TryServer(QObject* parent = nullptr);
  ~TryServer() override;

  // Makes the token and listens; false with the reason, in plain words,
  // when the system gives no random bytes or no port.
  [[nodiscard]] bool Listen(QString* why);
  quint16 port() const { return port_; }
  const std::string& token() const { return token_; }

  // From now on the stand-in serves the page `page_name` in `folder` (file
  // system bytes), with this server's token; `page` gives its bytes at each
  // request. Replaces what was served before.
  void Serve(std::string folder, std::string page_name,
             std::function<std::optional<std::string>()> page,
             std::function<void(const Submission&)> on_submission);
  // The served page's address; empty before Listen and Serve.
  QString Address() const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  class Listener;
  // Counts what arrives on `socket` for the request it brings.
  void Watch(QTcpSocket* socket);
  // Answers 413 to a request that brings too much, and drops the rest.
  void Refuse(QTcpSocket* socket);

  std::string token_;
  quint16 port_ = 0;
  std::unique_ptr<StandIn> stand_in_;
};

}  // namespace skelvane
