/*
 * Reads files beside a page so that a request cannot get outside the page's folder. SafeRelative
 * screens the text of the requested path. RealFolder resolves links through realpath, and
 * ReadFolderFile tests that resolved path with Inside. After opening, it tests again the path the
 * kernel reports for the descriptor. Descriptor closes the file on every return, and
 * ContentTypeFor picks the response type from the name's extension.
 */
#include "standin/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "page/bytes.h"
#include "platform/files.h"

namespace skelvane {
namespace {

bool SafeRelative(std::string_view path) {
  // Runs on the text alone, without touching the disk; the test for a leading "." also rejects "."
  // and "..".
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\0') != npos || path.find('\\') != npos) return false;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    if (step.empty() || step.front() == '.') return false;
    if (slash == npos) break;
    path.remove_prefix(slash + 1);
    // "a/" would name a folder; "a//b" is caught earlier as an empty step.
    if (path.empty()) return false;  // "a/": a folder
  }
  return true;
}

bool Inside(const std::string& path, const std::string& real_folder) {
  // The added "/" keeps "/srv/site2/x" from counting as inside "/srv/site", and the size test
  // rejects the folder itself.
  const std::string prefix = real_folder.ends_with('/') ? real_folder : real_folder + "/";
  return path.size() > prefix.size() && path.starts_with(prefix);
}

// Owns one descriptor and closes it once; copying is deleted so no second close can happen.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> RealFolder(const std::string& folder) {
  // With nullptr, realpath allocates its result with malloc, hence the free below; an empty folder
  // means the working folder.
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string path = real;
  std::free(real);
  return path;
}

std::optional<std::string> ReadFolderFile(const std::string& real_folder,
                                          std::string_view relative) {
  if (!SafeRelative(relative)) return std::nullopt;
  const std::string asked =
      (real_folder.ends_with('/') ? real_folder : real_folder + "/") + std::string(relative);
  // Every link on the way is resolved, so a link leading out shows up as a path outside the
  // folder.
  const std::optional<std::string> real = RealFolder(asked);
  if (!real || !Inside(*real, real_folder)) return std::nullopt;
  struct stat st {};
  // Folders, devices and sockets are rejected here, before anything is opened.
  if (::stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

  const Descriptor file(
      ::open(real->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // The file opened is the one checked: a folder on the way may have been
  // swapped for a link since.
  const std::string link = "/proc/self/fd/" + std::to_string(file.get());
  std::string opened(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), opened.data(), opened.size());
  // A result that fills the whole buffer may have been cut short, so only a shorter one is
  // compared.
  if (n > 0 && static_cast<size_t>(n) < opened.size()) {
    opened.resize(static_cast<size_t>(n));
    if (!Inside(opened, real_folder)) return std::nullopt;
  } else if (::access("/proc/self/fd", F_OK) == 0) {
    return std::nullopt;
  }
  std::string bytes;
  if (ReadOpenFile(file.get(), &bytes) != 0) return std::nullopt;
  return bytes;
}

std::string_view ContentTypeFor(std::string_view name) {
  const size_t dot = name.rfind('.');
  // A "/" after the last dot means the dot was in a folder name, so "v1.2/readme" has no
  // extension; "name." gives an empty, unknown extension.
  if (dot == npos || name.find('/', dot) != npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = AsciiLower(c);
  static constexpr struct {
    std::string_view ext, type;
  } kTypes[] = {
      {"htm", "text/html"},         {"html", "text/html"},        {"shtml", "text/html"},
      {"xhtml", "application/xhtml+xml"},
      {"css", "text/css"},          {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"json", "application/json"}, {"xml", "application/xml"},   {"txt", "text/plain"},
      {"csv", "text/csv"},          {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},         {"webp", "image/webp"},
      {"avif", "image/avif"},       {"svg", "image/svg+xml"},     {"ico", "image/x-icon"},
      {"bmp", "image/bmp"},         {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"otf", "font/otf"},          {"pdf", "application/pdf"},
      {"mp3", "audio/mpeg"},        {"ogg", "audio/ogg"},         {"wav", "audio/wav"},
      {"mp4", "video/mp4"},         {"webm", "video/webm"},       {"wasm", "application/wasm"},
  };
  for (const auto& known : kTypes) {
    if (known.ext == ext) return known.type;
  }
  return "application/octet-stream";
}

}  // namespace skelvane
