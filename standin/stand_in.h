// A stand-in of the form processor on the author's own machine: it serves
// the page (its forms posting to the stand-in) and the files beside it,
// and answers a submission with what the processor would receive. No
// network code here: a server (skelvane-cli try, the wizard) hands each
// request to Handle and sends back its answer, adding kStandInHeaders.
//
// Every address begins with a random token, so that nothing else on the
// machine, and no web page open in the browser, can guess one:
//
//   StandIn stand_in({.folder = "/home/ann/site", .page_name = "order form.htm",
//                     .token = *NewToken(), .page = read_the_page,
//                     .on_submission = print_it});
//   stand_in.Address(8080) -> "http://127.0.0.1:8080/TOKEN/order%20form.htm"
//
//   GET  /TOKEN/order%20form.htm   200 the page, processor actions -> /TOKEN/submit
//   GET  /TOKEN/img/logo.png       200 the file from the page's folder
//   POST /TOKEN/submit             200 the report; on_submission gets it
//   GET  /TOKEN/submit?a=1         the same, for a form sent with GET
//   GET  /TOKEN/img/, /TOKEN/../x, /TOKEN/.git/config, /TOKEN/%2e%2e/x
//                                  404 (standin/folder_file.h says why)
//   GET  /OTHER/order%20form.htm   404, nothing read
//   POST /TOKEN/submit, 11 MiB     413
//   POST /TOKEN/submit, multipart without its closing boundary
//                                  400
//   PUT  /TOKEN/submit             405
//
// Handle may run on several threads at once; so may the callbacks.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "standin/submission.h"

namespace skelvane {

struct Request {
  std::string method;        // "GET", "HEAD", "POST", ...
  std::string target;        // path and query as sent, still percent-encoded
  std::string content_type;  // "" when none was sent
  std::string body;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
};

// Request bodies beyond this are refused with 413; a server should stop
// reading there too.
inline constexpr size_t kMaxRequestBody = 10 * 1024 * 1024;

// Headers to send with every answer: nothing is cached, a file is never
// read as another type, and the token does not leave in a Referer.
inline constexpr std::pair<std::string_view, std::string_view> kStandInHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
};

// 128 random bits from the system (getrandom, else /dev/urandom) as 32
// lower-case hex digits; nothing when the system gives none.
[[nodiscard]] std::optional<std::string> NewToken();

struct StandInSetup {
  std::string folder;     // the page's folder ("" is the working folder)
  std::string page_name;  // the page's file name in it, bytes
  std::string token;      // NewToken()
  // The page as it stands now (the wizard's box, the file); nothing when
  // it cannot be read, which answers 500.
  std::function<std::optional<std::string>()> page;
  // Each submission, as it is answered.
  std::function<void(const Submission&)> on_submission;
};

class StandIn {
 public:
  explicit StandIn(StandInSetup setup);

  [[nodiscard]] Response Handle(const Request& request) const;

  [[nodiscard]] const std::string& Prefix() const { return prefix_; }  // "/TOKEN/"
  [[nodiscard]] std::string PagePath() const;                         // "/TOKEN/order%20form.htm"
  [[nodiscard]] std::string SubmitPath() const;                       // "/TOKEN/submit"
  [[nodiscard]] std::string Address(int port) const;  // "http://127.0.0.1:PORT" + PagePath()

 private:
  Response Submit(const Request& request, std::string_view query) const;

  StandInSetup setup_;
  std::string prefix_;
  std::optional<std::string> real_folder_;
};

}  // namespace skelvane
