#include "platform/write_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace skelvane {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// False, with errno set, when the link cannot be read.
bool ReadLink(const std::string& link, std::string* text) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *text = std::move(buffer);
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

bool ResolveWriteTarget(const std::string& path, WriteTarget* target, std::string* reason) {
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        *reason = std::strerror(errno);
        return false;
      }
      *target = {current, FolderOf(current), false};
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!S_ISREG(st.st_mode)) {
        *reason = kNotRegularFile;
        return false;
      }
      *target = {current, FolderOf(current), true};
      return true;
    }
    std::string text;
    if (links == kMaxLinks || !ReadLink(current, &text)) {
      *reason = std::strerror(links == kMaxLinks ? ELOOP : errno);
      return false;
    }
    current = text.starts_with('/') ? text : FolderOf(current) + text;
  }
}

bool MayReplace(const std::string& path, ReplaceTarget* replace, FileError* error) {
  const std::string message = "Cannot create file " + path;
  std::string reason;
  *replace = {};
  if (!ResolveWriteTarget(path, &replace->target, &reason)) {
    *error = {message, reason};
    return false;
  }
  const WriteTarget& target = replace->target;
  if (target.exists) {
    struct stat st {};
    if (::stat(target.path.c_str(), &st) != 0 ||
        ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
      *error = SystemError(message, errno);
      return false;
    }
    replace->links = static_cast<size_t>(st.st_nlink);
  }
  const std::string folder = target.folder.empty() ? "." : target.folder;
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    *error = SystemError(message, errno);
    return false;
  }
  *error = {};
  return true;
}

}  // namespace skelvane
