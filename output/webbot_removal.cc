#include "output/webbot_removal.h"

#include "page/bytes.h"

namespace skelvane {
namespace {

constexpr std::string_view kWebbot = "<!--webbot";
constexpr std::string_view kCommentEnd = "-->";

// Length k of the longest marker start that `out` ends with and that the
// rest of `text` completes, or 0.
size_t JoinedMarker(const std::string& out, std::string_view rest) {
  for (size_t k = std::min(out.size(), kWebbot.size() - 1); k > 0; --k) {
    if (std::string_view(out).substr(out.size() - k) == kWebbot.substr(0, k) &&
        rest.starts_with(kWebbot.substr(k))) {
      return k;
    }
  }
  return 0;
}

}  // namespace

std::string RemoveWebbotComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t in = 0;  // text[in..] is still to be copied
  for (;;) {
    // `out` never holds a whole marker, so the first marker either joins
    // the end of `out` with the text behind it or lies wholly ahead.
    if (size_t k = JoinedMarker(out, text.substr(in)); k > 0) {
      size_t close = FindBytes(text, kCommentEnd, in + kWebbot.size() - k);
      if (close == npos) break;
      out.resize(out.size() - k);
      in = close + kCommentEnd.size();
      continue;
    }
    size_t at = FindBytes(text, kWebbot, in);
    if (at == npos) break;
    size_t close = FindBytes(text, kCommentEnd, at + kWebbot.size());
    if (close == npos) break;
    out.append(text.substr(in, at - in));
    in = close + kCommentEnd.size();
  }
  out.append(text.substr(in));
  return out;
}

}  // namespace skelvane
