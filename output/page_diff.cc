#include "output/page_diff.h"

#include <algorithm>
#include <span>

namespace skelvane {
namespace {

constexpr size_t kContext = 3;
constexpr size_t kNone = std::string_view::npos;
constexpr std::string_view kNoNewline = "\\ No newline at end of file\n";

// Whole lines of both texts that replace each other: old [old_begin,
// old_end) by new [new_begin, new_end). Line numbers are those of the first
// line, or of the line behind an empty span.
struct Block {
  size_t old_begin = 0, old_end = 0, new_begin = 0, new_end = 0;
  size_t old_line = 0, new_line = 0;
  size_t old_count = 0, new_count = 0;
};

bool AtLineStart(std::string_view text, size_t at) { return at == 0 || text[at - 1] == '\n'; }

size_t LineCount(std::string_view span) {
  return CountLineEnds(span) + (!span.empty() && span.back() != '\n' ? 1 : 0);
}

// Where the lines that `change` touches begin in the original, looking
// back no further than `floor`; kNone when they reach it.
size_t LinesBegin(std::string_view original, std::string_view result, const PageChange& change,
                  size_t floor) {
  const size_t begin = change.original.begin;
  if (AtLineStart(original, begin) && AtLineStart(result, change.result.begin)) return begin;
  for (size_t at = begin; at > floor; --at) {
    if (original[at - 1] == '\n') return at;
  }
  return floor == 0 ? 0 : kNone;
}

// Where they end, looking no further than `ceiling`, the next change; kNone
// when they reach it. The last change has none: its lines may end the text.
size_t LinesEnd(std::string_view original, std::string_view result, const PageChange& change,
                const PageChange* next) {
  const size_t end = change.original.end;
  if (AtLineStart(original, end) && AtLineStart(result, change.result.end)) return end;
  const size_t ceiling = next ? next->original.begin : original.size();
  const size_t line_end = original.substr(end, ceiling - end).find('\n');
  if (line_end != kNone) return end + line_end + 1;
  return next ? kNone : original.size();
}

// Blocks of the lines the changes touch; changes that share a line are one
// block. Blocks may meet.
std::vector<Block> TouchedLines(std::string_view original, std::string_view result,
                                const std::vector<PageChange>& changes) {
  std::vector<Block> blocks;
  Block open;
  auto start = [&](const PageChange& change, size_t begin) {
    open.old_begin = begin;
    open.new_begin = change.result.begin - (change.original.begin - begin);
    open.old_line = change.original_lines.first;
    open.new_line = change.result_lines.first;
  };
  start(changes.front(), LinesBegin(original, result, changes.front(), 0));
  for (size_t i = 0; i < changes.size(); ++i) {
    const PageChange& change = changes[i];
    const bool last = i + 1 == changes.size();
    const size_t end = LinesEnd(original, result, change, last ? nullptr : &changes[i + 1]);
    size_t next_begin = kNone;
    if (!last && end != kNone) {
      next_begin = LinesBegin(original, result, changes[i + 1], change.original.end);
      // No line end between, but this change ends a line: the next begins one.
      if (next_begin == kNone && end == change.original.end) next_begin = end;
    }
    if (!last && (end == kNone || next_begin == kNone || next_begin < end)) continue;
    open.old_end = end;
    open.new_end = end + change.result.end - change.original.end;
    open.old_count = LineCount(original.substr(open.old_begin, open.old_end - open.old_begin));
    open.new_count = LineCount(result.substr(open.new_begin, open.new_end - open.new_begin));
    blocks.push_back(open);
    if (!last) start(changes[i + 1], next_begin);
  }
  return blocks;
}

// The length of the first line when `a` and `b` begin with the same line,
// else 0.
size_t SameFirstLine(std::string_view a, std::string_view b) {
  for (size_t k = 0;; ++k) {
    const bool a_end = k == a.size();
    const bool b_end = k == b.size();
    if (a_end || b_end) return a_end && b_end ? k : 0;
    if (a[k] != b[k]) return 0;
    if (a[k] == '\n') return k + 1;
  }
}

// The same for the last line; both end at a line end or at their text's.
size_t SameLastLine(std::string_view a, std::string_view b) {
  for (size_t k = 1;; ++k) {
    const bool a_start = k > a.size() || (k > 1 && a[a.size() - k] == '\n');
    const bool b_start = k > b.size() || (k > 1 && b[b.size() - k] == '\n');
    if (a_start || b_start) return a_start && b_start ? k - 1 : 0;
    if (a[a.size() - k] != b[b.size() - k]) return 0;
  }
}

// Lines a block shares at its start, and below at its end, are context,
// as diff has them.
void TrimFront(std::string_view original, std::string_view result, Block* b) {
  while (b->old_count > 0 && b->new_count > 0) {
    const size_t n = SameFirstLine(original.substr(b->old_begin, b->old_end - b->old_begin),
                                   result.substr(b->new_begin, b->new_end - b->new_begin));
    if (n == 0) return;
    b->old_begin += n;
    b->new_begin += n;
    ++b->old_line;
    ++b->new_line;
    --b->old_count;
    --b->new_count;
  }
}

void TrimBack(std::string_view original, std::string_view result, Block* b) {
  while (b->old_count > 0 && b->new_count > 0) {
    const size_t n = SameLastLine(original.substr(b->old_begin, b->old_end - b->old_begin),
                                  result.substr(b->new_begin, b->new_end - b->new_begin));
    if (n == 0) return;
    b->old_end -= n;
    b->new_end -= n;
    --b->old_count;
    --b->new_count;
  }
}

// Appends `b`, which begins where `a` ends. Lines removed on one side may
// come back on the other (an earlier block gone, the new one in), so the
// ends are compared again where a side of the join was empty: otherwise
// they still differ.
void Join(std::string_view original, std::string_view result, Block* a, const Block& b) {
  const bool front = a->old_count == 0 || a->new_count == 0;
  const bool back = b.old_count == 0 || b.new_count == 0;
  a->old_end = b.old_end;
  a->new_end = b.new_end;
  a->old_count += b.old_count;
  a->new_count += b.new_count;
  if (front) TrimFront(original, result, a);
  if (back) TrimBack(original, result, a);
}

// Adds `b` to the blocks, joining it to the last one when they meet.
void Add(std::string_view original, std::string_view result, std::vector<Block>* blocks,
         const Block& b) {
  if (b.old_count == 0 && b.new_count == 0) return;
  if (blocks->empty() || blocks->back().old_end != b.old_begin) {
    blocks->push_back(b);
    return;
  }
  Join(original, result, &blocks->back(), b);
  if (blocks->back().old_count == 0 && blocks->back().new_count == 0) blocks->pop_back();
}

// A block that only removes or only adds lines moves down while its first
// line equals the line behind it: diff counts the later of equal lines as
// the change. `limit` is where the next block begins in the original.
void MoveDown(std::string_view original, std::string_view result, size_t limit, Block* b) {
  for (;;) {
    size_t n = 0;
    if (b->new_count == 0) {
      n = SameFirstLine(original.substr(b->old_begin, b->old_end - b->old_begin),
                        original.substr(b->old_end, limit - b->old_end));
    } else if (b->old_count == 0) {
      n = SameFirstLine(result.substr(b->new_begin, b->new_end - b->new_begin),
                        result.substr(b->new_end).substr(0, limit - b->old_end));
    }
    if (n == 0) return;
    b->old_begin += b->old_count > 0 ? n : 0;
    b->new_begin += b->new_count > 0 ? n : 0;
    b->old_end += n;
    b->new_end += n;
    if (b->old_count == 0) b->old_begin = b->old_end;
    if (b->new_count == 0) b->new_begin = b->new_end;
    ++b->old_line;
    ++b->new_line;
  }
}

std::string RangeText(size_t start, size_t count) {
  if (count == 1) return std::to_string(start);
  if (count == 0) return std::to_string(start - 1) + ",0";
  return std::to_string(start) + "," + std::to_string(count);
}

void AppendLines(std::string* out, char prefix, std::string_view span) {
  while (!span.empty()) {
    const size_t line_end = span.find('\n');
    const std::string_view line = span.substr(0, line_end == kNone ? kNone : line_end + 1);
    *out += prefix;
    *out += line;
    if (line.back() != '\n') {
      *out += '\n';
      *out += kNoNewline;
    }
    span.remove_prefix(line.size());
  }
}

// Where the `count` lines in front of `at` (a line start) begin, and how
// many there are.
size_t LinesBefore(std::string_view text, size_t at, size_t* count) {
  *count = 0;
  while (*count < kContext && at > 0) {
    --at;
    while (at > 0 && text[at - 1] != '\n') --at;
    ++*count;
  }
  return at;
}

size_t LinesAfter(std::string_view text, size_t at, size_t* count) {
  *count = 0;
  while (*count < kContext && at < text.size()) {
    const size_t line_end = text.find('\n', at);
    at = line_end == kNone ? text.size() : line_end + 1;
    ++*count;
  }
  return at;
}

void AppendHunk(std::string* out, std::string_view original, std::string_view result,
                std::span<const Block> hunk) {
  const Block& first = hunk.front();
  const Block& last = hunk.back();
  size_t before = 0;
  size_t after = 0;
  const size_t context_begin = LinesBefore(original, first.old_begin, &before);
  const size_t context_end = LinesAfter(original, last.old_end, &after);
  const size_t old_start = first.old_line - before;
  const size_t new_start = first.new_line - before;
  *out += "@@ -" + RangeText(old_start, last.old_line + last.old_count + after - old_start) +
          " +" + RangeText(new_start, last.new_line + last.new_count + after - new_start) +
          " @@\n";
  size_t context = context_begin;
  for (const Block& b : hunk) {
    AppendLines(out, ' ', original.substr(context, b.old_begin - context));
    AppendLines(out, '-', original.substr(b.old_begin, b.old_end - b.old_begin));
    AppendLines(out, '+', result.substr(b.new_begin, b.new_end - b.new_begin));
    context = b.old_end;
  }
  AppendLines(out, ' ', original.substr(context, context_end - context));
}

// The letter of a byte's C escape; 1 for one written in octal, 0 for
// none. Bytes from 0x80 up count as control bytes, as in diff.
int EscapeLetter(unsigned char c) {
  switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case '"': return '"';
    case '\\': return '\\';
    default: return c < 0x20 || c >= 0x80 ? 1 : 0;
  }
}

}  // namespace

std::string DiffFileName(std::string_view name) {
  const bool quote = std::any_of(name.begin(), name.end(), [](char c) {
    return c == ' ' || EscapeLetter(static_cast<unsigned char>(c)) != 0;
  });
  if (!quote) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const int letter = EscapeLetter(byte);
    if (letter == 0) {
      out += c;
    } else if (letter == 1) {
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += '\\';
      out += static_cast<char>(letter);
    }
  }
  out += '"';
  return out;
}

std::string UnifiedDiff(std::string_view original, std::string_view result,
                        const std::vector<PageChange>& changes, std::string_view old_name,
                        std::string_view new_name) {
  if (changes.empty()) return "";
  std::vector<Block> blocks;
  for (Block b : TouchedLines(original, result, changes)) {
    TrimFront(original, result, &b);
    TrimBack(original, result, &b);
    Add(original, result, &blocks, b);
  }
  std::vector<Block> moved;
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block b = blocks[i];
    const size_t limit = i + 1 < blocks.size() ? blocks[i + 1].old_begin : original.size();
    MoveDown(original, result, limit, &b);
    Add(original, result, &moved, b);
  }
  if (moved.empty()) return "";

  std::string out = "--- " + DiffFileName(old_name) + "\n+++ " + DiffFileName(new_name) + "\n";
  size_t first = 0;
  for (size_t i = 1; i <= moved.size(); ++i) {
    const bool apart = i == moved.size() ||
                       moved[i].old_line - (moved[i - 1].old_line + moved[i - 1].old_count) >
                           2 * kContext;
    if (!apart) continue;
    AppendHunk(&out, original, result, std::span<const Block>(moved).subspan(first, i - first));
    first = i;
  }
  return out;
}

}  // namespace skelvane
