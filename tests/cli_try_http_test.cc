// skelvane-cli try as a program, over real HTTP: what it serves, what it
// refuses (and that it serves on afterwards), the JSON line of each
// submission, the address it listens on, and how it stops.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json_reader.h"
#include "output/form_tag_rewrite.h"
#include "temp_dir.h"

// Passed to posix_spawn so the child program runs with the test's environment.
extern char** environ;

namespace skelvane {
namespace {

using namespace std::string_literals;

// The time limit in milliseconds shared by reads, process waits and socket sends; 10000 ms is 10
// s.
constexpr int kWaitMs = 10000;

// Reads what `fd` has until `done` says the text is complete, the stream
// ends or time runs out.
template <typename Done>
void ReadUntil(int fd, std::string* text, Done done) {
  // One deadline covers the whole read, so several short reads cannot add up to more than kWaitMs
  // in total.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done(*text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd, POLLIN, 0};
    // A poll timeout or error ends the read with whatever text has arrived so far.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero means the writer closed its end; a negative result is a read error, and both stop the
    // read.
    if (n <= 0) return;
    text->append(buffer, static_cast<size_t>(n));
  }
}

// skelvane-cli try running as a child, its standard output and error on
// pipes.
class TryProcess {
 public:
  // Starts the program as "skelvane-cli try ARGS...", with its standard output and error each
  // going into a pipe that this object reads.
  explicit TryProcess(const std::vector<std::string>& args) {
    int out[2], err[2];
    // With O_CLOEXEC the spawned program does not inherit the pipe ends; dup2 onto fds 1 and 2
    // yields copies without that flag, so only those two reach it.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_adddup2(&files, err[1], 2);
    std::vector<std::string> words = {SKELVANE_CLI, "try"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings in words, which stay alive until posix_spawn has returned.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, SKELVANE_CLI, &files, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << SKELVANE_CLI;
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    ::close(err[1]);
    // The parent has already closed its copies of the write ends, so reads see end of stream once
    // the program exits.
    out_ = out[0];
    err_ = err[0];
  }
  // A server still running when the test ends is killed and reaped so it does not outlive the
  // test.
  ~TryProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // Waits for "serving PAGE at http://127.0.0.1:PORT/TOKEN/NAME; ..."; false
  // when the program ended or said nothing of the kind.
  bool WaitServing() {
    // The serving line ends with "; interrupt to stop\n", and a read that stops short of it leaves
    // the text below without the address.
    ReadUntil(err_, &err_text_, [](const std::string& t) {
      return t.find("; interrupt to stop\n") != std::string::npos;
    });
    const size_t at = err_text_.find(" at http://127.0.0.1:");
    if (at == std::string::npos) return false;
    const size_t port_at = at + 21;
    port_ = std::stoi(err_text_.substr(port_at));
    const size_t path = err_text_.find('/', port_at);
    const size_t end = err_text_.find("; interrupt to stop");
    // The path runs from the first "/" after the port up to the "; interrupt to stop" text, e.g.
    // "/TOKEN/order.htm".
    page_path_ = err_text_.substr(path, end - path);
    // The second "/" in "/TOKEN/order.htm" sits at index 33 for a 32-character token, so taking 34
    // characters keeps "/TOKEN/".
    prefix_ = page_path_.substr(0, page_path_.find('/', 1) + 1);
    return true;
  }

  // The next line on standard output, without its line end.
  std::optional<std::string> Line() {
    ReadUntil(out_, &out_text_, [](const std::string& t) { return t.find('\n') != npos; });
    const size_t end = out_text_.find('\n');
    if (end == npos) return std::nullopt;
    std::string line = out_text_.substr(0, end);
    // Text after the newline stays in out_text_ for the next call.
    out_text_.erase(0, end + 1);
    return line;
  }

  // Sends `signal` and waits: the exit status, or -1 when it did not exit.
  int Stop(int signal) {
    ::kill(pid_, signal);
    return Wait();
  }

  // Waits for the program to end: its exit status, or -1 when it did not
  // exit in time (or ended by a signal).
  int Wait() {
    // Drains standard error to end of stream first, so err() holds all the program wrote before it
    // exited.
    ReadUntil(err_, &err_text_, [](const std::string&) { return false; });
    int status = 0;
    // Polls 1000 times with 10 ms sleeps, about the same 10 s as kWaitMs.
    for (int i = 0; i < kWaitMs / 10; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // Reaping clears pid_, so the destructor sends no signal to a program that has already
        // ended.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10000);
    }
    return -1;
  }

  int port() const { return port_; }
  const std::string& prefix() const { return prefix_; }        // "/TOKEN/"
  const std::string& page_path() const { return page_path_; }  // "/TOKEN/page.htm"
  const std::string& err() const { return err_text_; }

 private:
  static constexpr size_t npos = std::string::npos;
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_text_;
  std::string err_text_;
  int port_ = 0;
  std::string prefix_;
  std::string page_path_;
};

// An HTTP reply split at the blank line: the status code, the status line and headers, and the
// body.
struct HttpAnswer {
  int status = 0;
  std::string head;
  std::string body;
};

// One request as raw bytes, on a connection of its own; nothing when the
// connection cannot be made or no answer comes.
std::optional<HttpAnswer> Exchange(const sockaddr* address, socklen_t size,
                                   const std::string& request) {
  const int sock = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return std::nullopt;
  // Only sending gets a socket timeout; the reply is read through ReadUntil with its own deadline.
  timeval timeout{kWaitMs / 1000, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::connect(sock, address, size) != 0) {
    ::close(sock);
    return std::nullopt;
  }
  // send may accept only part of the request, so the loop continues from the byte after the last
  // one sent.
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string raw;
  // A predicate that is never satisfied reads until the server closes the connection, which
  // "Connection: close" asks for, or until the time runs out.
  ReadUntil(sock, &raw, [](const std::string&) { return false; });
  ::close(sock);
  const size_t head_end = raw.find("\r\n\r\n");
  // Anything that is not an HTTP/1.1 reply with a complete header section counts as no answer.
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || head_end == std::string::npos) return std::nullopt;
  // "HTTP/1.1 " is 9 characters, so the three-digit status code starts at index 9.
  return HttpAnswer{std::stoi(raw.substr(9, 3)), raw.substr(0, head_end), raw.substr(head_end + 4)};
}

std::optional<HttpAnswer> Http(int port, const std::string& request) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return Exchange(reinterpret_cast<const sockaddr*>(&address), sizeof address, request);
}

// Also builds a HEAD request when method says so; "Connection: close" makes the server end the
// reply by closing.
std::string Get(const std::string& target, const std::string& method = "GET") {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Content-Length is the body's byte count, so bodies with NUL bytes or megabytes of data are
// declared exactly.
std::string Post(const std::string& target, const std::string& type, const std::string& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// A port nothing listens on just now.
int FreePort() {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 makes the system choose a free port, which getsockname then reports.
  socklen_t size = sizeof address;
  ::bind(sock, reinterpret_cast<const sockaddr*>(&address), size);
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(sock);
  // The socket is closed before returning, so the port is free for the server but not reserved for
  // it.
  return ntohs(address.sin_port);
}

// A built page: its form posts to the processor address and carries the hidden skelvane value
// 12864-1, and the stored rules cover email and qty. The relative image path is served from the
// page's folder.
const std::string kPage =
    "<html><head><meta charset=\"utf-8\"><script>/*\r\n"
    "//SKDATA:email^1^0^Bad address:;qty^3^1^9^0^Order 1 to 9:;\r\n*/</script></head><body>\r\n"
    "<form action=\"" + std::string(kProcessorAddress) + "\" method=\"post\" name=\"order\">"
    "<input type=\"hidden\" name=\"skelvane\" value=\"12864-1\">"
    "<input name=email><input name=qty><input type=file name=cv></form>\r\n"
    "<img src=\"img/logo.png\" alt=\"\"></body></html>";

class CliTryHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(dir_.Path("site/img"));
    dir_.Write("secret.txt", "SECRET");
    dir_.Write("site/img/logo.png", "PNG");
    dir_.Write("site/order.htm", kPage);
    // secret.txt lies outside the served site folder, and the symlink inside img leads to it;
    // requests for either must not reveal its contents.
    fs::create_symlink(dir_.Path("secret.txt"), dir_.Path("site/img/out.txt"));
  }

  // The page still comes whole after whatever came before.
  void ExpectPageServed(const TryProcess& server) {
    const std::optional<HttpAnswer> page = Http(server.port(), Get(server.page_path()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The served page posts to the server's own submit path instead of the processor address.
    EXPECT_NE(page->body.find("action=\"" + server.prefix() + "submit\""), std::string::npos);
    EXPECT_EQ(page->body.find(kProcessorAddress), std::string::npos);
  }

  TempDir dir_;
};

TEST_F(CliTryHttpTest, ServesThePageAndFilesAndRefusesTheRest) {
  TryProcess server({dir_.Path("site/order.htm")});
  ASSERT_TRUE(server.WaitServing()) << server.err();
  EXPECT_EQ(server.page_path(), server.prefix() + "order.htm");
  EXPECT_EQ(server.prefix().size(), 34u);  // "/" 32 hex digits "/"
  ExpectPageServed(server);

  // A HEAD request gets the same status and headers as a GET but an empty body.
  const std::optional<HttpAnswer> head = Http(server.port(), Get(server.page_path(), "HEAD"));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_NE(head->head.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
  EXPECT_NE(head->head.find("Referrer-Policy: no-referrer"), std::string::npos);
  EXPECT_EQ(head->body, "");

  const std::optional<HttpAnswer> logo = Http(server.port(), Get(server.prefix() + "img/logo.png"));
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->status, 200);
  EXPECT_EQ(logo->body, "PNG");
  EXPECT_NE(logo->head.find("Content-Type: image/png"), std::string::npos);

  const std::string p = server.prefix();
  // A well-formed token of 32 zeros that is not the server's token.
  const std::string wrong = "/" + std::string(32, '0') + "/";
  struct Case {
    std::string target;
    int status;
  } cases[] = {
      {p + "../secret.txt", 404},
      {p + "%2e%2e/secret.txt", 404},
      {p + "%2E%2E%2Fsecret.txt", 404},
      {p + "img%2f..%2f..%2fsecret.txt", 404},
      {p + "img/../../secret.txt", 404},
      {p + "img/out.txt", 404},
      {p + "%2F" + dir_.Path("secret.txt").substr(1), 404},
      {p + "/" + dir_.Path("secret.txt"), 404},
      {p + "img/", 404},
      {p + "%zz", 400},
      {wrong + "order.htm", 404},
      {wrong + "img/logo.png", 404},
      {"/order.htm", 404},
      {"/../secret.txt", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::optional<HttpAnswer> r = Http(server.port(), Get(c.target));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body.find("SECRET"), std::string::npos);
    EXPECT_EQ(r->body.find("PNG"), std::string::npos);
    // After each refused request the page is fetched again, which shows the server goes on
    // serving.
    ExpectPageServed(server);
  }
  EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST_F(CliTryHttpTest, ListensOnTheLoopbackAddressOnly) {
  TryProcess server({dir_.Path("site/order.htm")});
  ASSERT_TRUE(server.WaitServing()) << server.err();
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  size_t tried = 0;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // Only non-loopback interfaces that are up are tried; entries without an address are skipped.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
    char name[INET6_ADDRSTRLEN] = "";
    if (i->ifa_addr->sa_family == AF_INET) {
      // Copying the whole address keeps fields such as the IPv6 scope id that link-local addresses
      // need to connect.
      sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      address.sin_port = htons(static_cast<uint16_t>(server.port()));
      ::inet_ntop(AF_INET, &address.sin_addr, name, sizeof name);
      SCOPED_TRACE(name);
      // A connection to the server's port on any other address must fail, which Exchange reports
      // as no answer.
      EXPECT_FALSE(Exchange(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                            Get(server.page_path())));
      ++tried;
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      sockaddr_in6 address = *reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      address.sin6_port = htons(static_cast<uint16_t>(server.port()));
      ::inet_ntop(AF_INET6, &address.sin6_addr, name, sizeof name);
      SCOPED_TRACE(name);
      EXPECT_FALSE(Exchange(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                            Get(server.page_path())));
      ++tried;
    }
  }
  ::freeifaddrs(list);
  // IPv6's loopback address is no way in either.
  sockaddr_in6 loopback6{};
  loopback6.sin6_family = AF_INET6;
  loopback6.sin6_port = htons(static_cast<uint16_t>(server.port()));
  loopback6.sin6_addr = in6addr_loopback;
  EXPECT_FALSE(Exchange(reinterpret_cast<const sockaddr*>(&loopback6), sizeof loopback6,
                        Get(server.page_path())));
  ExpectPageServed(server);
  EXPECT_EQ(server.Stop(SIGINT), 0);
  // The skip comes after the server is stopped, so the process still exits cleanly on a machine
  // with only loopback addresses.
  if (tried == 0) GTEST_SKIP() << "the machine has no address but the loopback one";
}

TEST_F(CliTryHttpTest, EachSubmissionIsOneJsonLine) {
  TryProcess server({dir_.Path("site/order.htm")});
  ASSERT_TRUE(server.WaitServing()) << server.err();
  const std::string submit = server.prefix() + "submit";

  const std::optional<HttpAnswer> posted =
      Http(server.port(), Post(submit, "application/x-www-form-urlencoded",
                               "skelvane=12864-1&email=ann%40example.org&qty=12&cv=a+b.pdf"));
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  EXPECT_NE(posted->body.find("<h1>What the processor would receive</h1>"), std::string::npos);
  const std::optional<std::string> line = server.Line();
  ASSERT_TRUE(line);
  const std::optional<JsonValue> json = JsonReader::Read(*line);
  ASSERT_TRUE(json) << *line;
  EXPECT_EQ((*json)["method"].text, "POST");
  EXPECT_EQ((*json)["encoding"].text, "application/x-www-form-urlencoded");
  EXPECT_EQ((*json)["account"].text, "12864");
  EXPECT_EQ((*json)["form_number"].text, "1");
  EXPECT_TRUE((*json)["account_accepted"].boolean);
  // Fields appear in the order sent: skelvane, email, qty, cv.
  ASSERT_EQ((*json)["fields"].items.size(), 4u);
  EXPECT_EQ((*json)["fields"].items[1]["value"].text, "ann@example.org");
  EXPECT_EQ((*json)["fields"].items[3]["value"].text, "a b.pdf");
  // The out-of-range qty is the only warning, marked as a rule the browser would have enforced but
  // that was bypassed.
  ASSERT_EQ((*json)["warnings"].items.size(), 1u);
  EXPECT_EQ((*json)["warnings"].items[0]["kind"].text, "validation-bypassed");
  EXPECT_EQ((*json)["warnings"].items[0]["field"].text, "qty");

  // The "s" suffix keeps the NUL byte inside the file part; that part's content is "%PDF-1.4",
  // CRLF, then two bytes, 12 bytes in all.
  const std::string multipart =
      "--b0und\r\nContent-Disposition: form-data; name=\"skelvane\"\r\n\r\n99999-10\r\n"
      "--b0und\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\ncaf\xC3\xA9@x.io\r\n"
      "--b0und\r\nContent-Disposition: form-data; name=\"qty\"\r\n\r\n3\r\n"
      "--b0und\r\nContent-Disposition: form-data; name=\"cv\"; filename=\"cv.pdf\"\r\n"
      "Content-Type: application/pdf\r\n\r\n%PDF-1.4\r\n\x00\xFF\r\n--b0und--\r\n"s;
  const std::optional<HttpAnswer> uploaded =
      Http(server.port(), Post(submit, "multipart/form-data; boundary=\"b0und\"", multipart));
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->status, 200);
  const std::optional<std::string> second = server.Line();
  ASSERT_TRUE(second);
  const std::optional<JsonValue> parts = JsonReader::Read(*second);
  ASSERT_TRUE(parts) << *second;
  EXPECT_EQ((*parts)["encoding"].text, "multipart/form-data");
  // The form number comes from the hidden value 99999-10, the part after the "-".
  EXPECT_EQ((*parts)["form_number"].text, "10");
  ASSERT_EQ((*parts)["fields"].items.size(), 4u);
  EXPECT_EQ((*parts)["fields"].items[1]["value"].text, "caf\xC3\xA9@x.io");
  const JsonValue& cv = (*parts)["fields"].items[3];
  EXPECT_EQ(cv["file"].text, "cv.pdf");
  EXPECT_EQ(cv["type"].text, "application/pdf");
  EXPECT_EQ(cv["size"].text, "12");
  // A file part is reported by name, type and size, without its content as a value.
  EXPECT_FALSE(cv.Has("value"));
  ASSERT_EQ((*parts)["warnings"].items.size(), 1u);  // "café" is no address
  EXPECT_EQ((*parts)["warnings"].items[0]["field"].text, "email");

  EXPECT_EQ(server.Stop(SIGTERM), 0);
  // After the server stops, standard output ends without a further line.
  EXPECT_FALSE(server.Line());
}

TEST_F(CliTryHttpTest, MalformedAndOversizedBodiesAreRefusedAndServingGoesOn) {
  TryProcess server({dir_.Path("site/order.htm")});
  ASSERT_TRUE(server.WaitServing()) << server.err();
  const std::string submit = server.prefix() + "submit";
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"multipart without its closing boundary",
       Post(submit, "multipart/form-data; boundary=XY",
            "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"),
       400},
      {"multipart without a boundary", Post(submit, "multipart/form-data", "--XY--\r\n"), 400},
      {"a part without a name",
       Post(submit, "multipart/form-data; boundary=XY",
            "--XY\r\nContent-Disposition: form-data\r\n\r\n1\r\n--XY--\r\n"),
       400},
      {"text/plain", Post(submit, "text/plain", "a=1\r\n"), 415},
      {"11 MiB", Post(submit, "application/x-www-form-urlencoded", std::string(11 << 20, 'a')),
       413},
      {"just over 10 MiB",
       Post(submit, "application/x-www-form-urlencoded", std::string((10 << 20) + 1, 'a')), 413},
      {"a PUT", "PUT " + submit + " HTTP/1.1\r\nConnection: close\r\nContent-Length: 3\r\n\r\na=1",
       405},
      {"a POST elsewhere", Post(server.page_path(), "application/x-www-form-urlencoded", "a=1"),
       405},
      {"a POST with the wrong token",
       Post("/" + std::string(32, 'f') + "/submit", "application/x-www-form-urlencoded", "a=1"),
       404},
  };
  // Each refused request is followed by a page fetch, showing that the server survives every one
  // of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<HttpAnswer> r = Http(server.port(), c.request);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    ExpectPageServed(server);
  }
  // None of them was a submission; a good one after them is the first line.
  ASSERT_TRUE(Http(server.port(),
                   Post(submit, "application/x-www-form-urlencoded", "skelvane=12864-7")));
  // Because the refused requests printed nothing, the first line on standard output belongs to
  // this good submission.
  const std::optional<std::string> line = server.Line();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("\"form_number\": \"7\""), std::string::npos);
  EXPECT_EQ(server.Stop(SIGINT), 0);
}

TEST_F(CliTryHttpTest, PortGivenOrInUse) {
  const int free_port = FreePort();
  // The port is given as two words here, and as one "--port=N" word below.
  TryProcess first({"--port", std::to_string(free_port), dir_.Path("site/order.htm")});
  ASSERT_TRUE(first.WaitServing()) << first.err();
  EXPECT_EQ(first.port(), free_port);
  ExpectPageServed(first);

  // A second server may not share the port.
  TryProcess second({dir_.Path("site/order.htm"), "--port=" + std::to_string(free_port)});
  // The second server cannot bind the port the first one holds, so it exits 1 with the system's
  // error text.
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_EQ(second.err(), "skelvane-cli: cannot listen on 127.0.0.1:" +
                              std::to_string(free_port) + ": Address already in use\n");
  ExpectPageServed(first);
  EXPECT_EQ(first.Stop(SIGTERM), 0);

  // A page that cannot be opened stops the program with exit 1 before it serves anything.
  TryProcess missing({dir_.Path("site/gone.htm")});
  EXPECT_EQ(missing.Wait(), 1);
  EXPECT_EQ(missing.err(), "skelvane-cli: Cannot open file " + dir_.Path("site/gone.htm") +
                               ": No such file or directory\n");
}

}  // namespace
}  // namespace skelvane
