// Reading a tag as authors of .php and .asp pages write it.
//
// A tag ends at the first ">" that lies neither inside a quoted attribute
// value nor inside a server-side block. A quoted value begins with a quote
// that follows "=" (white space may stand between) and runs to the next same
// quote outside a block; any other quote is an ordinary byte. A block is
// "<?" through the next "?>", or "<%" through the next "%>", wherever it
// stands in the tag. So
//   <form action="<?php echo $_SERVER['PHP_SELF']; ?>" method=post>
// ends at its last ">", and <input value="<%=rs("x")%>"> is one tag.
//
// All positions are offsets into the text given to the constructor; that
// text must outlive the objects here.
#pragma once

#include <cstddef>
#include <string_view>
#include <cstdint>
#include <vector>

#include "page/bytes.h"

namespace skelvane {

// Finds the next occurrence of a fixed needle, remembering the last answer so
// that the many overlapping queries of a hostile page cost one pass in all.
class NextFinder {
 public:
  NextFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
  // First occurrence at or after `from`, or npos.
  [[nodiscard]] size_t Find(size_t from);

 private:
  std::string_view text_;
  std::string_view needle_;
  size_t asked_ = npos;   // last query position
  size_t answer_ = npos;  // its answer; nothing lies in [asked_, answer_)
};

// The end ("?>" or "%>") of the server-side blocks of one text.
class BlockEnds {
 public:
  explicit BlockEnds(std::string_view text) : text_(text), php_(text, "?>"), asp_(text, "%>") {}
  // `open` is the position of a "<?" or "<%"; returns the position just
  // behind the block's closing pair, or npos when it is never closed.
  [[nodiscard]] size_t After(size_t open);

 private:
  std::string_view text_;
  NextFinder php_;
  NextFinder asp_;
};

[[nodiscard]] inline bool OpensBlock(std::string_view text, size_t i) {
  return text[i] == '<' && i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '%');
}

// What a byte of a tag is, as seen from the tag's own start.
enum class TagPlace { kPlain, kQuoted, kBlock };

// Tag ends of one text, and where a byte lies within a tag. Long walks are
// remembered at the plain bytes they passed, so walks of tags that meet one
// (tags without an end overlap) share the rest of it.
class TagEnds {
 public:
  explicit TagEnds(std::string_view text) : text_(text), blocks_(text) {}

  // Position of the ">" that ends the tag whose "<" is at `lt`, or npos when
  // the tag has no end (the text breaks off inside it, or inside a quoted
  // value or block of it).
  [[nodiscard]] size_t EndOf(size_t lt);

  // Where `p` lies in the tag whose "<" is at `lt`; a quote or block left
  // open runs to the end of the text. `p` must not lie behind the tag's end.
  // When the answer came from a remembered walk, *via_walk names it: every
  // later byte of this tag then lies as it lies in that walk.
  [[nodiscard]] TagPlace PlaceOf(size_t lt, size_t p, size_t* via_walk = nullptr);

  // Where `p` lies in a remembered walk (see PlaceOf).
  [[nodiscard]] TagPlace PlaceInWalk(size_t walk, size_t p) const;

  BlockEnds* blocks() { return &blocks_; }

 private:
  struct Span {
    size_t begin;
    size_t end;
    TagPlace place;
  };
  struct Walk {
    std::vector<Span> spans;  // quoted values and blocks, in order
    size_t merge_at = npos;   // from this plain byte on it is walk `merge_into`
    size_t merge_into = 0;
    size_t end = npos;        // the tag end every walk through it reaches
  };

  [[nodiscard]] size_t NextToken(size_t pos) const;
  // The remembered walk that passed plain token `i`, or npos.
  [[nodiscard]] size_t KnownWalk(size_t i) const {
    return walk_of_.empty() || walk_of_[i] == 0 ? npos : walk_of_[i] - 1;
  }

  std::string_view text_;
  BlockEnds blocks_;
  // Per byte: 1 + the remembered walk that passed it as a plain token.
  // Allocated with the first long walk; ordinary pages never need it.
  std::vector<uint32_t> walk_of_;
  std::vector<Walk> walks_;
  std::vector<size_t> tokens_;  // scratch
  std::vector<Span> spans_;     // scratch
};

// End of a quoted value whose opening quote is at `open`: the position of
// the matching quote outside blocks, or npos when it is not closed before
// `limit`.
[[nodiscard]] size_t QuotedValueEnd(std::string_view text, size_t open, size_t limit,
                                    BlockEnds* blocks);

// End of an unquoted value starting at `begin`: the first white space outside
// a block, or `limit`.
[[nodiscard]] size_t UnquotedValueEnd(std::string_view text, size_t begin, size_t limit,
                                      BlockEnds* blocks);

}  // namespace skelvane
