#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/temp_file.h"
#include "platform/write_target.h"

namespace skelvane {
namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// What open(path, O_CREAT, 0666) would give a new file.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The rename lasts only once the folder is on disk too. The new file is in
// place by then, so a folder that cannot be synced (some file systems
// refuse) does not turn the write into a failure.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The file a write replaces: its status, and the file opened for its
// extended attributes (fd -1 when the user may write but not read it).
struct OldFile {
  bool exists = false;
  struct stat st {};
  int fd = -1;
  ~OldFile() {
    if (fd >= 0) ::close(fd);
  }
};

// 0 or the errno; a file that turned into something else since it was
// resolved is refused.
int LookAtOld(const std::string& path, OldFile* old, std::string* refusal) {
  old->exists = true;
  old->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if ((old->fd >= 0 ? ::fstat(old->fd, &old->st) : ::lstat(path.c_str(), &old->st)) != 0) {
    return errno;
  }
  if (!S_ISREG(old->st.st_mode)) *refusal = kNotRegularFile;
  return 0;
}

// Everything between creating the temporary file and renaming it; 0 or the
// errno of the step that failed.
int FillTemp(TempFile* temp, std::string_view bytes, const OldFile& old) {
  int failure = WriteAll(temp->fd(), bytes);
  if (failure == 0) {
    if (old.exists) {
      failure = CarryOverAttributes(old.fd, old.st, temp->fd());
    } else if (::fchmod(temp->fd(), NewFileMode()) != 0) {
      failure = errno;
    }
  }
  if (failure == 0 && ::fsync(temp->fd()) != 0) failure = errno;
  const int closed = temp->Close();
  return failure != 0 ? failure : closed;
}

// Room to spare behind a page, so that the page builder can edit it where
// it lies.
size_t RoomFor(size_t size) { return size + (size >> 6) + (1 << 16); }

// Bytes of a length not known ahead (a pipe, a terminal), read into chunks
// taken from the system and each given back as soon as it is copied on: a
// page then takes its size in memory about once. A string doubled as it
// grew would hold up to twice the page, zero-filled, and freed heap chunks
// would stay with the process.
class Chunks {
 public:
  Chunks() = default;
  Chunks(const Chunks&) = delete;
  Chunks& operator=(const Chunks&) = delete;
  ~Chunks() {
    for (char* chunk : chunks_) {
      if (chunk != nullptr) ::munmap(chunk, kChunk);
    }
  }

  // Reads `fd` to its end; 0 or the errno of the step that failed.
  int ReadAll(int fd) {
    for (;;) {
      const size_t in_chunk = size_ % kChunk;
      if (in_chunk == 0 && size_ == chunks_.size() * kChunk) {
        void* chunk = ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                             -1, 0);
        if (chunk == MAP_FAILED) return errno;
        chunks_.push_back(static_cast<char*>(chunk));
      }
      const ssize_t n = ::read(fd, chunks_.back() + in_chunk, kChunk - in_chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return 0;
      size_ += static_cast<size_t>(n);
    }
  }

  // Appends the bytes read to *bytes, giving each chunk back once copied.
  void MoveTo(std::string* bytes) {
    bytes->reserve(bytes->size() + RoomFor(size_));
    for (size_t i = 0; i < chunks_.size(); ++i) {
      bytes->append(chunks_[i], std::min(kChunk, size_ - i * kChunk));
      ::munmap(chunks_[i], kChunk);
      chunks_[i] = nullptr;
    }
  }

 private:
  static constexpr size_t kChunk = size_t{1} << 20;
  std::vector<char*> chunks_;
  size_t size_ = 0;
};

}  // namespace

int ReadOpenFile(int fd, std::string* bytes) {
  bytes->clear();
  struct stat st {};
  const size_t expected =
      ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  if (expected == 0) {
    Chunks chunks;
    if (const int failure = chunks.ReadAll(fd)) return failure;
    chunks.MoveTo(bytes);
    return 0;
  }
  // Read straight into the string; a file that grows meanwhile still reads
  // whole.
  size_t used = 0;
  bytes->reserve(RoomFor(expected));
  bytes->resize(expected + 1);
  for (;;) {
    if (used == bytes->size()) bytes->resize(bytes->size() * 2);
    const ssize_t n = ::read(fd, bytes->data() + used, bytes->size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes->clear();
      return error;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes->resize(used);
  return 0;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, FileError* error) {
  bytes->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int failure = fd < 0 ? errno : ReadOpenFile(fd, bytes);
  if (fd >= 0) ::close(fd);
  if (failure == 0) return true;
  *error = SystemError("Cannot open file " + path, failure);
  return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, FileError* error) {
  const std::string message = "Cannot create file " + path;
  WriteTarget target;
  std::string refusal;
  if (!ResolveWriteTarget(path, &target, &refusal)) {
    *error = {message, refusal};
    return false;
  }
  OldFile old;
  const int looked = target.exists ? LookAtOld(target.path, &old, &refusal) : 0;
  if (looked != 0 || !refusal.empty()) {
    *error = looked != 0 ? SystemError(message, looked) : FileError{message, refusal};
    return false;
  }
  TempFile temp(target.folder);
  int failure = temp.error();
  if (failure == 0) failure = FillTemp(&temp, bytes, old);
  if (failure == 0) failure = temp.RenameOver(target.path);
  if (failure != 0) {
    *error = SystemError(message, failure);
    return false;
  }
  SyncFolder(target.folder);
  *error = {};
  return true;
}

}  // namespace skelvane
