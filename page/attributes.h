// Finding an attribute of a tag and taking its value.
//
// One reader serves the field scan (name and type of a field tag), the form
// tag's attribute removal and the form name, so that they all agree on what
// an attribute is:
//  - each attribute has a fixed list of spellings, tried in order; the first
//    spelling with a hit that counts decides;
//  - a hit counts only as a whole name (the byte in front of it is white
//    space, a quote or "/") outside every quoted value and server-side block
//    of the tag; otherwise later hits of the same spelling are tried;
//  - a value follows "=" and optional white space; a quoted one runs to its
//    matching quote, an unquoted one to the first white space outside a
//    block, or to the end of the tag body.
// So data-name='d' holds no name attribute, and title="the action here"
// holds no action attribute.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "page/bytes.h"
#include "page/tag_lexer.h"

namespace skelvane {

enum class AttrForm {
  // The spelling ends in "=", as "name=" or "name =".
  kWithEquals,
  // The spelling is the bare name; optional white space and "=" must follow.
  kAssignment,
  // As kAssignment, or the bare name alone, followed by white space, "/" or
  // the end of the tag ("<form onsubmit action=x").
  kAssignmentOrBare,
};

struct AttrHit {
  size_t name_begin = 0;
  size_t name_end = 0;
  bool bare = false;  // no "=" follows; then the attribute is just its name
  size_t equals = 0;  // position of the "=" (when not bare)
};

struct AttrValue {
  bool closed = true;  // false: a quoted value whose closing quote is missing
  size_t begin = 0;
  size_t end = 0;
  size_t attr_end = 0;  // just behind the value, its closing quote included
};

// Where to look for the next hit of a spelling. The plain one searches the
// text; the field scan caches its answers, since the bodies of tags that
// never close overlap.
class SpellingFinder {
 public:
  virtual ~SpellingFinder() = default;
  [[nodiscard]] virtual size_t Next(size_t spelling, size_t from) = 0;

  // Tags whose walks merged (see TagEnds) agree on which hits count from
  // the merge on; a finder may remember the first counting hit per walk.
  struct WalkAnswer {
    size_t from;
    size_t hit;  // first counting hit at or after `from`, or npos
  };
  [[nodiscard]] virtual const WalkAnswer* Remembered(size_t /*spelling*/, size_t /*walk*/) {
    return nullptr;
  }
  virtual void Remember(size_t /*spelling*/, size_t /*walk*/, WalkAnswer /*answer*/) {}
};

class PlainSpellingFinder : public SpellingFinder {
 public:
  PlainSpellingFinder(std::string_view text, std::span<const std::string_view> spellings)
      : text_(text), spellings_(spellings) {}
  size_t Next(size_t spelling, size_t from) override {
    return text_.find(spellings_[spelling], from);
  }

 private:
  std::string_view text_;
  std::span<const std::string_view> spellings_;
};

// Remembers every hit found so far in one forward window, so that queries
// from many overlapping tags cost about one pass over the text.
class CachedSpellingFinder : public SpellingFinder {
 public:
  CachedSpellingFinder(std::string_view text, std::span<const std::string_view> spellings);
  // Only hits that stand alone (see FindAttribute) are returned.
  size_t Next(size_t spelling, size_t from) override;
  const WalkAnswer* Remembered(size_t spelling, size_t walk) override;
  void Remember(size_t spelling, size_t walk, WalkAnswer answer) override;

 private:
  struct Index {
    size_t covered_from = 0;
    size_t covered_to = 0;  // every hit starting in [covered_from, covered_to) is in hits
    std::vector<size_t> hits;
  };
  std::string_view text_;
  std::span<const std::string_view> spellings_;
  std::vector<Index> indexes_;
  std::vector<std::unordered_map<size_t, WalkAnswer>> walk_answers_;
};

// The tag that an attribute is looked for in: `text` holds it, its "<" is at
// `lt` and its body ends at `body_end` (its ">", or the end of the text it
// may run to).
struct TagSpan {
  std::string_view text;
  size_t lt = 0;
  size_t body_end = 0;
};

[[nodiscard]] std::optional<AttrHit> FindAttribute(const TagSpan& tag,
                                                   std::span<const std::string_view> spellings,
                                                   AttrForm form, SpellingFinder* finder,
                                                   TagEnds* ends);

// The value behind the hit's "=" (the hit must not be bare).
[[nodiscard]] AttrValue ReadAttrValue(const TagSpan& tag, const AttrHit& hit, BlockEnds* blocks);

}  // namespace skelvane
