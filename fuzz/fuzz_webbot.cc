// The webbot removal against the plainest reading of its contract: search
// from the start for "<!--webbot", then for the first "-->" after it, erase
// both and all between, and begin again; stop at a comment left open.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/webbot_removal.h"
#include "test_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;  // keep the reference removal cheap
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Inputs that begin with "<" hold a form tag: that "<" to the next ">".
  skelvane::ByteRange tag;
  if (input.starts_with('<') && input.find('>') != std::string::npos) tag.end = input.find('>') + 1;
  const std::string expected = skelvane::ReferenceWebbotRemoval(input, tag.begin, tag.end);
  const std::string got = skelvane::RemoveWebbotComments(input, tag);
  if (got != expected) {
    std::fprintf(stderr, "webbot removal differs from the reference:\n  got      %zu bytes\n"
                 "  expected %zu bytes\n", got.size(), expected.size());
    std::abort();
  }
  return 0;
}
