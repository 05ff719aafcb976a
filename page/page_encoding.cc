#include "page/page_encoding.h"

#include <algorithm>
#include <array>

namespace skelvane {
namespace {

constexpr size_t kSniffedBytes = 4096;

std::string_view ByteOrderMark(std::string_view page) {
  // UTF-32 LE starts like UTF-16 LE, so it goes first.
  if (page.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32 (little-endian)";
  if (page.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32 (big-endian)";
  if (page.starts_with("\xFF\xFE")) return "UTF-16 (little-endian)";
  if (page.starts_with("\xFE\xFF")) return "UTF-16 (big-endian)";
  return {};
}

// ASCII text in a wide encoding has its NUL bytes at fixed places in each
// code unit; where they stand tells which encoding it is.
std::string_view WideEncodingByNuls(std::string_view head) {
  std::array<size_t, 4> nuls{};  // by position modulo 4
  for (size_t i = 0; i < head.size(); ++i) nuls[i % 4] += head[i] == '\0';
  // Most of the `places` bytes at these positions are NUL, or few are.
  auto mostly = [](size_t n, size_t places) { return n * 4 >= places * 3; };
  auto rarely = [](size_t n, size_t places) { return n * 4 < places; };
  const size_t quarter = head.size() / 4;
  const size_t half = head.size() / 2;
  if (rarely(nuls[0], quarter) && mostly(nuls[1] + nuls[2] + nuls[3], 3 * quarter)) {
    return "UTF-32 (little-endian)";
  }
  if (mostly(nuls[0] + nuls[1] + nuls[2], 3 * quarter) && rarely(nuls[3], quarter)) {
    return "UTF-32 (big-endian)";
  }
  if (rarely(nuls[0] + nuls[2], half) && mostly(nuls[1] + nuls[3], half)) {
    return "UTF-16 (little-endian)";
  }
  if (mostly(nuls[0] + nuls[2], half) && rarely(nuls[1] + nuls[3], half)) {
    return "UTF-16 (big-endian)";
  }
  return {};
}

}  // namespace

std::optional<std::string> UnreadableEncodingMessage(std::string_view page) {
  constexpr std::string_view kAdvice =
      ", which Skelvane cannot read. Please save the page as UTF-8 and try again.";
  // Some editors put a UTF-8 mark in front of any text, wide text too; left
  // in, it would shift the NUL bytes by three and the byte order read from
  // them would come out reversed.
  if (page.starts_with("\xEF\xBB\xBF")) page.remove_prefix(3);
  if (std::string_view bom = ByteOrderMark(page); !bom.empty()) {
    return "This page is saved as " + std::string(bom) + std::string(kAdvice);
  }
  const std::string_view head = page.substr(0, std::min(page.size(), kSniffedBytes));
  const size_t nuls = static_cast<size_t>(std::count(head.begin(), head.end(), '\0'));
  if (head.empty() || nuls * 4 < head.size()) return std::nullopt;
  const std::string_view guess = WideEncodingByNuls(head);
  // NUL bytes without the pattern of wide text: a program, an image, an archive.
  if (guess.empty()) return std::string(kNotTextMessage);
  return "This page looks like " + std::string(guess) +
         " text (a quarter or more of its first bytes are NUL bytes)" + std::string(kAdvice);
}

}  // namespace skelvane
