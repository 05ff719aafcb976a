// The temporary file an atomic write fills before renaming it over its
// target, and the signal handling that keeps it from being left behind.
//
// The name is short (".skelvane-" and six random characters), so it fits
// in any folder whose files may have names of up to 255 bytes. While a
// TempFile lives:
//  - SIGINT, SIGTERM and SIGHUP, where they would end the process, first
//    remove the file and then end it as they would have, on whichever
//    thread takes them, also while the file is being made;
//  - exit() and quick_exit() remove it too (Qt calls exit() when its
//    display goes, while a worker thread may be writing);
//  - SIGXFSZ is ignored, so that a file size limit makes write() fail with
//    EFBIG instead of killing the process with the file in place.
// The signal dispositions are put back when it is destroyed. One TempFile
// exists at a time in a process; a second waits for the first. Once the
// process is ending, none is made (ECANCELED).
#pragma once

#include <mutex>
#include <string>

namespace skelvane {

class TempFile {
 public:
  // Creates the file in `folder` ("" for the working folder, else ending
  // in "/"), mode 0600; see error() for whether it worked.
  explicit TempFile(const std::string& folder);
  // Closes the file if still open and removes it unless it was renamed.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // 0 when the file was created, else the errno of its creation.
  [[nodiscard]] int error() const { return error_; }
  [[nodiscard]] int fd() const { return fd_; }

  // Closes the file; 0 or the errno of close().
  [[nodiscard]] int Close();

  // Renames the closed file over `target`; 0 or the errno of rename().
  [[nodiscard]] int RenameOver(const std::string& target);

 private:
  std::unique_lock<std::mutex> one_at_a_time_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace skelvane
