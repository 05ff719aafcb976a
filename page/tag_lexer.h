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
#include <unordered_map>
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

// Walks one tag from just behind its "<". Positions must be asked in
// non-decreasing order.
class TagLexer {
 public:
  TagLexer(std::string_view text, size_t from, size_t limit, BlockEnds* blocks)
      : text_(text), limit_(limit), blocks_(blocks), pos_(from) {}
  // Where `p` lies; a quote or block left open runs to `limit`.
  [[nodiscard]] TagPlace PlaceOf(size_t p);

 private:
  std::string_view text_;
  size_t limit_;
  BlockEnds* blocks_;
  size_t pos_;              // everything before it has been classified
  TagPlace place_ = TagPlace::kPlain;
  char quote_ = 0;
  size_t span_end_ = 0;     // end of the current quoted value or block
  bool span_open_ = false;  // inside a quoted value or block that ends at span_end_
};

// Tag ends of one text. Ends found once are remembered at the plain bytes a
// walk passed, so tags whose walks meet share the rest of the walk.
class TagEnds {
 public:
  explicit TagEnds(std::string_view text) : text_(text), blocks_(text) {}

  // Position of the ">" that ends the tag whose "<" is at `lt`, or npos when
  // the tag has no end (the text breaks off inside it, or inside a quoted
  // value or block of it).
  [[nodiscard]] size_t EndOf(size_t lt);

  BlockEnds* blocks() { return &blocks_; }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  BlockEnds blocks_;
  std::unordered_map<size_t, size_t> memo_;  // plain token position -> end
  std::vector<size_t> walked_;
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
