// What a failed file operation tells the user: what could not be done, and
// the system's reason for it.
#pragma once

#include <string>

namespace skelvane {

struct FileError {
  // What could not be done, naming the path as the caller gave it:
  // "Cannot open file PATH" or "Cannot create file PATH".
  std::string message;
  // Why: the system's words for the error ("Permission denied", "No space
  // left on device"), or kNotRegularFile for a refused target. Empty only
  // when there is nothing to add.
  std::string reason;
};

// A target that is a device, FIFO, socket or folder is never replaced.
inline constexpr char kNotRegularFile[] = "not a regular file";

// The error for `message` with errno `error_number` as its reason:
// (…, ENOSPC) -> {"Cannot create file a.htm", "No space left on device"}.
[[nodiscard]] FileError SystemError(std::string message, int error_number);

// skelvane-cli's one line: "Cannot create file a.htm: Permission denied";
// without a reason the message alone.
[[nodiscard]] std::string CommandLineText(const FileError& error);

// The wizard's message box: the message, then the reason on a line of its
// own: "Cannot create file a.htm\nPermission denied"; without a reason the
// message alone.
[[nodiscard]] std::string DialogText(const FileError& error);

}  // namespace skelvane
