// The lock a profile update holds from reading the file to replacing it.
//
// Without it, two programs setting different keys of one file at the same
// time both read the old text and the second rename drops the first key.
// The lock is advisory (flock): it binds the wizard and skelvane-cli, not a
// text editor.
#pragma once

#include <string>

#include "platform/file_error.h"

namespace skelvane {

class ProfileLock {
 public:
  ProfileLock() = default;
  // Releases the lock. A file that Acquire created is removed unless the
  // update went through (Updated), so a failed update leaves nothing new.
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Opens `path` (a missing file is created empty), waits for the lock,
  // makes sure the path still names the locked file (an update that ended
  // meanwhile has replaced it: then the new file is locked) and reads it
  // whole into *text. On failure sets *error: "Cannot create file PATH"
  // when it could not be created, else "Cannot open file PATH", with the
  // reason; a file that cannot be read is never to be overwritten.
  [[nodiscard]] bool Acquire(const std::string& path, std::string* text, FileError* error);

  // The file was replaced by the update.
  void Updated() { updated_ = true; }

 private:
  // 0 or the errno; *creating tells whether the step that failed was the
  // file's creation.
  int Open(bool* creating);

  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool updated_ = false;
};

}  // namespace skelvane
