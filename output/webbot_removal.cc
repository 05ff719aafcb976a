#include "output/webbot_removal.h"

#include <algorithm>
#include <cstring>

#include "page/bytes.h"

namespace skelvane {
namespace {

constexpr std::string_view kWebbot = "<!--webbot";
constexpr std::string_view kCommentEnd = "-->";
constexpr size_t kPartMax = kWebbot.size() - 1;

// Length k of the longest marker start that the kept text ends with and
// `rest` completes, or 0. Most texts behind a removal complete no marker
// start, so the kept text's end is only read when `rest` could.
template <typename KeptTail>
size_t JoinedMarker(std::string_view rest, KeptTail kept_tail) {
  if (rest.empty()) return 0;
  std::string_view kept;
  bool read = false;
  for (size_t k = kPartMax; k > 0; --k) {
    if (kWebbot[k] != rest.front() || !rest.starts_with(kWebbot.substr(k))) continue;
    if (!read) {
      kept = kept_tail();
      read = true;
    }
    if (kept.ends_with(kWebbot.substr(0, k))) return k;
  }
  return 0;
}

// The last kept bytes (up to kPartMax) in front of the last removal: the
// gaps between the removed ranges, read from the back.
std::string_view KeptTail(std::string_view text, const std::vector<ByteRange>& removed,
                          char (&buffer)[kPartMax]) {
  size_t filled = 0;
  for (size_t r = removed.size(); r > 0 && filled < kPartMax; --r) {
    const size_t gap_begin = r >= 2 ? removed[r - 2].end : 0;
    const size_t gap_end = removed[r - 1].begin;
    const size_t take = std::min(kPartMax - filled, gap_end - gap_begin);
    filled += take;
    std::memcpy(buffer + kPartMax - filled, text.data() + gap_end - take, take);
  }
  return {buffer + kPartMax - filled, filled};
}

// Removes the last k kept bytes too: they begin the joined marker. A gap
// that goes whole joins its two ranges, which keeps the ranges apart.
void RemoveKeptTail(std::vector<ByteRange>* removed, size_t k) {
  while (k > 0) {
    ByteRange& last = removed->back();
    const size_t gap_begin = removed->size() >= 2 ? (*removed)[removed->size() - 2].end : 0;
    if (k < last.begin - gap_begin || removed->size() == 1) {
      last.begin -= k;
      return;
    }
    k -= last.begin - gap_begin;
    const size_t end = last.end;
    removed->pop_back();
    removed->back().end = end;
  }
}

void EraseRanges(std::string* page, const std::vector<ByteRange>& ranges) {
  char* data = page->data();
  size_t kept = 0;
  size_t from = 0;
  auto keep = [&](size_t to) {
    if (kept != from) std::memmove(data + kept, data + from, to - from);
    kept += to - from;
  };
  for (const ByteRange& range : ranges) {
    keep(range.begin);
    from = range.end;
  }
  keep(page->size());
  page->resize(kept);
}

}  // namespace

std::vector<ByteRange> WebbotCommentRanges(std::string_view text, ByteRange tag) {
  auto in_tag = [&](size_t at) { return at >= tag.begin && at < tag.end; };
  // Bytes in front of `in` are decided; the last range, if any, ends there.
  std::vector<ByteRange> removed;
  size_t in = 0;
  char buffer[kPartMax];
  for (;;) {
    // What is kept never holds a whole marker, so the first marker either
    // joins the end of it with the text behind or lies wholly ahead.
    const std::string_view rest = text.substr(in);
    // A joined marker begins in kept bytes right in front of a removal; a
    // tag ends in ">", which no marker begins with, so none begins in it.
    if (size_t k = JoinedMarker(rest, [&] { return KeptTail(text, removed, buffer); }); k > 0) {
      size_t close = FindBytes(text, kCommentEnd, in + kWebbot.size() - k);
      if (close == npos) break;
      RemoveKeptTail(&removed, k);
      in = close + kCommentEnd.size();
      removed.back().end = in;
      continue;
    }
    size_t at = FindBytes(text, kWebbot, in);
    while (at != npos && in_tag(at)) at = FindBytes(text, kWebbot, at + 1);
    if (at == npos) break;
    size_t close = FindBytes(text, kCommentEnd, at + kWebbot.size());
    if (close == npos) break;
    if (removed.empty() || removed.back().end != at) removed.push_back({at, at});
    in = close + kCommentEnd.size();
    removed.back().end = in;
  }
  return removed;
}

std::string RemoveWebbotComments(std::string page, ByteRange tag, ChangeLog* log, size_t* place) {
  const std::vector<ByteRange> ranges = WebbotCommentRanges(page, tag);
  if (log) log->Remove(page, ranges, ChangeKind::kWebbotCommentRemoved);
  if (place) {
    size_t removed = 0;
    for (const ByteRange& range : ranges) {
      if (range.begin >= *place) break;
      removed += std::min(range.end, *place) - range.begin;
    }
    *place -= removed;
  }
  EraseRanges(&page, ranges);
  return page;
}

}  // namespace skelvane
