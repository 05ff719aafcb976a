// One change the page builder made, placed both in the page as read and in
// the built page.
//
// Replacing each change's `original` range by its `result` range, in list
// order, turns the page as read into the built page byte for byte. The list
// is sorted and its ranges overlap in neither text; touching changes of
// different kinds stay apart.
//
// Example: "<head></head><form>" built with one rule gives, in order,
//   kValidationBlockInserted  original [6,6)   result [6,6+B)      (B: block)
//   kFormTagRewritten         original [13,19) result [13+B,13+B+T) (T: tag)
//   kAccountFieldPlaced       original [19,19) result [13+B+T,13+B+T+F)
// and lines 1 to 1 in the page as read for all three.
#pragma once

#include <cstddef>
#include <string_view>

namespace skelvane {

struct ByteRange {
  size_t begin = 0;
  size_t end = 0;  // just behind the last byte
};

// 1-based. A range's lines run from the line of its first byte to the line
// of its last; an empty range has the line it stands on as first and last.
// A line ends with its "\n"; "\r" is a byte like any other.
struct LineRange {
  size_t first = 0;
  size_t last = 0;
};

enum class ChangeKind : unsigned char {
  kFormTagRewritten,
  kAccountFieldPlaced,
  // The field of an earlier run, which may stand far behind the tag.
  kEarlierAccountFieldRemoved,
  kEarlierBlockRemoved,
  kWebbotCommentRemoved,
  // The head of a page without one; the block goes inside, so the head is
  // two changes, "<head>  " and "</head>", around the block.
  kHeadInserted,
  kValidationBlockInserted,
  // In an include file, right in front of the form's start tag.
  kValidationBlockBeforeForm,
};

// Where a later edit reaches into the text of an earlier one, the bytes the
// earlier edit wrote and later ones removed never show, and the original
// bytes keep the kind of the edit that removed them first: a webbot comment
// that begins inside the rewritten form tag leaves a kFormTagRewritten
// change followed by a kWebbotCommentRemoved one.
struct PageChange {
  ChangeKind kind = ChangeKind::kFormTagRewritten;
  ByteRange original;
  ByteRange result;
  LineRange original_lines;
  LineRange result_lines;
};

// The "\n" bytes of `text`: "a\r\nb\n" -> 2. Counted in blocks of 64, which
// the compiler turns into vector code: pages run to a hundred megabytes.
[[nodiscard]] inline size_t CountLineEnds(std::string_view text) {
  size_t count = 0;
  size_t i = 0;
  for (; i + 64 <= text.size(); i += 64) {
    unsigned char block = 0;
    for (size_t j = 0; j < 64; ++j) block += text[i + j] == '\n';
    count += block;
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

}  // namespace skelvane
