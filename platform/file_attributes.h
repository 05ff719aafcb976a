// What a replaced file keeps besides its bytes.
#pragma once

#include <sys/stat.h>

namespace skelvane {

// Gives the new file `to_fd` what the old file had: its owner and group
// where the user may set them (else the group alone, else neither; a write
// never fails for it), its mode, and its extended attributes (an ACL among
// them). `from_fd` is the old file opened for reading, or -1 when it could
// not be, and then the attributes stay behind. Call it after the bytes are
// written: a write clears a set-user-ID bit, and a change of owner clears
// it too. Returns 0, or the errno of the mode or an attribute that could
// not be set; attributes the file system or the user cannot have
// (ENOTSUP, EPERM, EACCES) are left out.
//   old file 0640 alice:web, written by bob of group web -> bob:web 0640
[[nodiscard]] int CarryOverAttributes(int from_fd, const struct stat& from, int to_fd);

}  // namespace skelvane
