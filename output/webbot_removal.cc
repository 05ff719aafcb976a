#include "output/webbot_removal.h"

#include <algorithm>
#include <cstring>

#include "page/bytes.h"

namespace skelvane {
namespace {

constexpr std::string_view kWebbot = "<!--webbot";
constexpr std::string_view kCommentEnd = "-->";

// Length k of the longest marker start that `kept` ends with and that
// `rest` completes, or 0.
size_t JoinedMarker(std::string_view kept, std::string_view rest) {
  for (size_t k = std::min(kept.size(), kWebbot.size() - 1); k > 0; --k) {
    if (kept.substr(kept.size() - k) == kWebbot.substr(0, k) &&
        rest.starts_with(kWebbot.substr(k))) {
      return k;
    }
  }
  return 0;
}

}  // namespace

std::string RemoveWebbotComments(std::string page) {
  // Removal only shrinks the page, so it is compacted where it lies: bytes
  // before `kept` are final, bytes from `in` on are still to be looked at.
  char* data = page.data();
  const std::string_view text(data, page.size());
  size_t kept = 0;
  size_t in = 0;
  auto keep = [&](size_t from, size_t length) {
    if (kept != from) std::memmove(data + kept, data + from, length);
    kept += length;
  };
  for (;;) {
    // What is kept never holds a whole marker, so the first marker either
    // joins the end of it with the text behind or lies wholly ahead.
    if (size_t k = JoinedMarker(text.substr(0, kept), text.substr(in)); k > 0) {
      size_t close = FindBytes(text, kCommentEnd, in + kWebbot.size() - k);
      if (close == npos) break;
      kept -= k;
      in = close + kCommentEnd.size();
      continue;
    }
    size_t at = FindBytes(text, kWebbot, in);
    if (at == npos) break;
    size_t close = FindBytes(text, kCommentEnd, at + kWebbot.size());
    if (close == npos) break;
    keep(in, at - in);
    in = close + kCommentEnd.size();
  }
  keep(in, page.size() - in);
  page.resize(kept);
  return page;
}

}  // namespace skelvane
