#include "platform/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace skelvane {
namespace {

// Each retry means another update finished in between; this many in a row
// means something keeps replacing the file.
constexpr int kAttempts = 1000;

constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ProfileLock::~ProfileLock() {
  if (fd_ < 0) return;
  if (created_ && !updated_) ::unlink(path_.c_str());
  ::close(fd_);
}

int ProfileLock::Open(bool* creating) {
  created_ = false;
  *creating = false;
  fd_ = ::open(path_.c_str(), kOpenFlags);
  if (fd_ >= 0) return 0;
  if (errno != ENOENT) return errno;
  *creating = true;
  fd_ = ::open(path_.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
  created_ = fd_ >= 0;
  // Created by another update just now, or a link to a missing file.
  if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path_.c_str(), kOpenFlags | O_CREAT, 0666);
  return fd_ >= 0 ? 0 : errno;
}

bool ProfileLock::Acquire(const std::string& path, std::string* text, FileError* error) {
  path_ = path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool creating = false;
    if (const int failure = Open(&creating); failure != 0) {
      *error = SystemError((creating ? "Cannot create file " : "Cannot open file ") + path, failure);
      return false;
    }
    struct stat held {};
    struct stat named {};
    int failure = ::fstat(fd_, &held) != 0 ? errno : 0;
    if (failure == 0 && !S_ISREG(held.st_mode)) {
      *error = {"Cannot open file " + path, kNotRegularFile};
      return false;
    }
    while (failure == 0 && ::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) failure = errno;
    }
    if (failure == 0 && ::stat(path.c_str(), &named) == 0 && SameFile(held, named)) {
      failure = ReadOpenFile(fd_, text);
      if (failure == 0) return true;
    }
    if (failure != 0) {
      *error = SystemError("Cannot open file " + path, failure);
      return false;
    }
    ::close(fd_);
    fd_ = -1;
  }
  *error = SystemError("Cannot open file " + path, EAGAIN);
  return false;
}

}  // namespace skelvane
