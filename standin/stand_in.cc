/*
 * Routes requests under the token prefix. The submit name goes to Submit, the page name gets a
 * copy of the page whose processor forms point at SubmitPath, and any other path is read from the
 * page's folder. Submit takes fields from a POST body or a GET query and rereads the page for its
 * rules and charset. It builds a Submission, passes it to on_submission and answers with the
 * report. After construction a StandIn only reads its members, so Handle keeps nothing between
 * calls.
 */
#include "standin/stand_in.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "page/bytes.h"
#include "standin/folder_file.h"
#include "standin/form_body.h"
#include "standin/page_charset.h"
#include "standin/page_checks.h"
#include "standin/percent.h"
#include "standin/report_page.h"
#include "standin/served_copy.h"

namespace skelvane {
namespace {

constexpr std::string_view kSubmitName = "submit";

Response Plain(int status, std::string_view text) {
  return {status, "text/plain; charset=utf-8", std::string(text) + "\n"};
}

Response NotFound() { return Plain(404, "Not found."); }

// Retries getrandom after EINTR and sums short reads; any other error switches to /dev/urandom.
// True only when all `size` bytes were filled.
bool FillRandom(unsigned char* bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(bytes + got, size - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (got == size) return true;
  // The fallback starts again at byte 0, overwriting any partial getrandom output.
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes + got, size - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return got == size;
}

}  // namespace

std::optional<std::string> NewToken() {
  unsigned char bytes[16];
  if (!FillRandom(bytes, sizeof bytes)) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High nibble first, so byte 0xA7 gives "a7"; 16 bytes give 32 characters.
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// The folder is resolved once here; when RealFolder gives nothing, only the page and submit paths
// answer anything but 404.
StandIn::StandIn(StandInSetup setup)
    : setup_(std::move(setup)),
      prefix_("/" + setup_.token + "/"),
      real_folder_(RealFolder(setup_.folder)) {}

// The name is percent-encoded for the address, "order form.htm" becoming "order%20form.htm";
// Handle decodes the path before comparing it to page_name.
std::string StandIn::PagePath() const { return prefix_ + PercentEncode(setup_.page_name); }

std::string StandIn::SubmitPath() const { return prefix_ + std::string(kSubmitName); }

std::string StandIn::Address(int port) const {
  return "http://127.0.0.1:" + std::to_string(port) + PagePath();
}

Response StandIn::Handle(const Request& request) const {
  // Nothing is read for an address without the token.
  if (setup_.token.empty() || !request.target.starts_with(prefix_)) return NotFound();
  const std::string_view rest = std::string_view(request.target).substr(prefix_.size());
  const size_t question = rest.find('?');
  // The query starts after the first "?"; with none, rest.substr(0, npos) below is the whole path.
  const std::string_view query = question == npos ? std::string_view() : rest.substr(question + 1);
  const std::optional<std::string> path = PercentDecode(rest.substr(0, question));
  if (!path) return Plain(400, "Bad request: the address holds a \"%\" without two hex digits.");

  // Checked before the method test so POST reaches Submit, which makes its own test. A page whose
  // decoded name is "submit" is never served as the page.
  if (*path == kSubmitName) return Submit(request, query);
  if (request.method != "GET" && request.method != "HEAD") {
    return Plain(405, "Method not allowed: the stand-in serves pages and takes the form's "
                      "submissions at " + SubmitPath() + ".");
  }
  if (*path == setup_.page_name) {
    // The page is fetched on every request, so an edit shows on the next load.
    const std::optional<std::string> page = setup_.page ? setup_.page() : std::nullopt;
    if (!page) return Plain(500, "The page cannot be read now.");
    return {200, "text/html; charset=" + PageCharset(*page),
            MakeServedCopy(*page, SubmitPath()).text};
  }
  if (!real_folder_) return NotFound();
  std::optional<std::string> file = ReadFolderFile(*real_folder_, *path);
  if (!file) return NotFound();
  return {200, std::string(ContentTypeFor(*path)), std::move(*file)};
}

Response StandIn::Submit(const Request& request, std::string_view query) const {
  std::vector<SentField> fields;
  std::string encoding(kUrlEncodedType);
  if (request.method == "POST") {
    if (request.body.size() > kMaxRequestBody) {
      // The limit in MiB: 10 * 1024 * 1024 >> 20 is 10.
      return Plain(413, "The form sent more than " + std::to_string(kMaxRequestBody >> 20) +
                            " MiB; the stand-in takes no more.");
    }
    FormBody body = ReadFormBody(request.content_type, request.body);
    if (body.outcome == FormBody::kUnsupportedType) return Plain(415, "Not read: " + body.error + ".");
    if (body.outcome == FormBody::kMalformed) return Plain(400, "Bad request: " + body.error + ".");
    fields = std::move(body.fields);
    // A POST's encoding is the request's media type; a GET keeps the url-encoded default.
    encoding = MediaType(request.content_type);
  } else if (request.method == "GET") {
    fields = ReadUrlEncoded(query);
  } else {
    return Plain(405, "Method not allowed: a form is sent with POST or GET.");
  }
  const std::optional<std::string> page = setup_.page ? setup_.page() : std::nullopt;
  // When the page cannot be read, an empty PageChecks is used, so no rule is checked.
  const PageChecks checks = page ? ReadPageChecks(*page) : PageChecks{};
  const Submission submission =
      ReadSubmission(request.method, std::move(encoding), std::move(fields), checks);
  // The callback sees the submission before the report page is built.
  if (setup_.on_submission) setup_.on_submission(submission);
  return {200, "text/html; charset=" + checks.charset,
          ReportPage(submission, checks.charset, PagePath())};
}

}  // namespace skelvane
