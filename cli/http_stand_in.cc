#include "cli/http_stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <httplib.h>
#include <thread>

#include "standin/stand_in.h"

namespace skelvane {
namespace {

// A header name no browser sends, where the request's own Content-Type
// waits while httplib reads the body.
constexpr char kSentType[] = "X-Skelvane-Sent-Content-Type";

void Answer(const Response& answer, httplib::Response& res) {
  res.status = answer.status;
  res.set_content(answer.body, answer.content_type);
}

// Why 127.0.0.1:port cannot be bound, asked of the system directly, as
// httplib keeps the reason to itself.
std::string BindError(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return std::strerror(errno);
  const int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string why = "cannot bind";
  if (::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(sock, 1) != 0) {
    why = std::strerror(errno);
  }
  ::close(sock);
  return why;
}

}  // namespace

std::optional<std::string> ServeOverHttp(const StandIn& stand_in, int port,
                                         const std::function<void(int port)>& listening) {
  // The server's threads take this mask; the signals come to sigwait.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  httplib::Server server;
  server.set_address_family(AF_INET);
  // Not httplib's SO_REUSEPORT, which would let a second server share the
  // port; and the browser started later must not inherit the socket.
  server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::fcntl(sock, F_SETFD, FD_CLOEXEC);
  });
  server.set_payload_max_length(kMaxRequestBody);
  httplib::Headers headers;
  for (const auto& [name, value] : kStandInHeaders) headers.emplace(name, value);
  server.set_default_headers(headers);

  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const bool has_body = req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
    if (req.method == "POST" && has_body && req.target.starts_with(stand_in.Prefix())) {
      // httplib would parse a multipart body itself and keep none of its
      // bytes; the stand-in reads every body itself. The request is the
      // server's own object, not yet read further.
      auto& own = const_cast<httplib::Request&>(req);
      const std::string type = own.get_header_value("Content-Type");
      own.headers.erase(kSentType);
      own.headers.erase("Content-Type");
      own.headers.emplace(kSentType, type);
      return httplib::Server::HandlerResponse::Unhandled;
    }
    // Anything else is answered without reading a body.
    Answer(stand_in.Handle({req.method, req.target, req.get_header_value("Content-Type"), ""}),
           res);
    if (has_body) res.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Post(R"([\s\S]*)", [&](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& read) {
    std::string body;
    bool too_big = false;
    const bool whole = read([&](const char* data, size_t size) {
      if (body.size() + size > kMaxRequestBody) {
        too_big = true;
        return false;
      }
      body.append(data, size);
      return true;
    });
    if (!whole) {
      if (too_big || res.status == 413) {
        Answer({413, "text/plain; charset=utf-8",
                "The form sent more than " + std::to_string(kMaxRequestBody >> 20) +
                    " MiB; the stand-in takes no more.\n"},
               res);
      } else {
        Answer({400, "text/plain; charset=utf-8", "Bad request: the body could not be read.\n"},
               res);
      }
      res.set_header("Connection", "close");
      return;
    }
    Answer(stand_in.Handle({req.method, req.target, req.get_header_value(kSentType),
                            std::move(body)}),
           res);
  });
  // Bodies for the answers httplib gives on its own (a Content-Length over
  // the limit, a request it cannot read).
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(res.status == 413 ? "The request is too large for the stand-in.\n"
                                      : "The stand-in cannot answer this request.\n",
                    "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }));

  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) return BindError(port);
  listening(bound);
  std::atomic<bool> ended{false};
  std::thread accept([&] {
    server.listen_after_bind();
    ended = true;
  });
  int signal = 0;
  while (sigwait(&stop, &signal) != 0) {
  }
  // stop() does nothing before the loop runs, and must be called once.
  while (!server.is_running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.stop();
  accept.join();
  return std::nullopt;
}

}  // namespace skelvane
