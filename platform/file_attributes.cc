#include "platform/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace skelvane {
namespace {

bool CannotHave(int error_number) {
  return error_number == ENOTSUP || error_number == EPERM || error_number == EACCES;
}

// Reads with the size-then-fetch protocol of the xattr calls, again when
// the value grew in between. Returns 0 or the errno.
template <typename Get>
int ReadSized(Get get, std::string* out) {
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return errno;
    out->resize(static_cast<size_t>(size));
    const ssize_t got = get(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

int CopyExtendedAttributes(int from_fd, int to_fd) {
  std::string names;
  int error = ReadSized([from_fd](char* b, size_t n) { return ::flistxattr(from_fd, b, n); }, &names);
  if (error != 0) return CannotHave(error) ? 0 : error;
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find('\0', at);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(at, end - at);
    at = end + 1;
    std::string value;
    error = ReadSized(
        [&](char* b, size_t n) { return ::fgetxattr(from_fd, name.c_str(), b, n); }, &value);
    if (error == ENODATA) continue;  // removed meanwhile
    if (error == 0 && ::fsetxattr(to_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      error = errno;
    }
    if (error != 0 && !CannotHave(error)) return error;
  }
  return 0;
}

}  // namespace

int CarryOverAttributes(int from_fd, const struct stat& from, int to_fd) {
  if (::fchown(to_fd, from.st_uid, from.st_gid) != 0) {
    (void)::fchown(to_fd, static_cast<uid_t>(-1), from.st_gid);
  }
  if (::fchmod(to_fd, from.st_mode & 07777) != 0) return errno;
  return from_fd < 0 ? 0 : CopyExtendedAttributes(from_fd, to_fd);
}

}  // namespace skelvane
