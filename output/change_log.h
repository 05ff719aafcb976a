// The builder's edits, made one stage after another on the evolving text,
// kept as changes of the page as read.
//
// Each stage hands over its edits in the coordinates of the text it edits,
// before it edits it. On "abcdef":
//   const TextEdit x[] = {{{1, 3}, 1, kind_a}};  log.Apply(text, x);   // "aXdef"
//   const TextEdit f[] = {{{4, 5}, 0, kind_b}};  log.Apply(text, f);   // "aXde"
//   log.Changes("aXde")
//     -> kind_a original [1,3) result [1,2); kind_b original [5,6) result [4,4)
//
// The log keeps one entry per stretch of changed or unchanged text, so a
// stage costs time linear in the entries and its edits. A stage that only
// inserts (the block, the head) waits and goes straight into Changes, which
// makes one pass over the entries and counts lines up to the last change.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "output/page_change.h"

namespace skelvane {

struct TextEdit {
  ByteRange removed;      // in the text as it stands before the stage
  size_t inserted = 0;    // bytes written where `removed` was
  ChangeKind kind = ChangeKind::kFormTagRewritten;
};

class ChangeLog {
 public:
  explicit ChangeLog(size_t page_size);

  // `text` is the text the stage edits, still unedited. Each edit begins at
  // or behind the end of the one before, so insertions at one place go in
  // list order and in front of a removal from there.
  void Apply(std::string_view text, std::span<const TextEdit> edits);

  // As Apply, for a stage that only removes.
  void Remove(std::string_view text, std::span<const ByteRange> ranges, ChangeKind kind);

  // The changes, given the text after the last stage.
  [[nodiscard]] std::vector<PageChange> Changes(std::string_view result) const;

 private:
  // A stretch of the page as read (`original` bytes) that became `current`
  // bytes of the text; an unchanged stretch has both counts equal.
  struct Piece {
    bool changed = false;
    ChangeKind kind = ChangeKind::kFormTagRewritten;
    // Counted when the original bytes leave the text, which then no longer
    // holds them.
    bool original_ends_line = false;
    size_t original = 0;
    size_t current = 0;
    size_t original_line_ends = 0;
  };
  template <typename Sink>
  class Stage;
  class ChangeSink;

  // Runs a stage over the pieces, `walk` making its edits.
  template <typename Walk>
  void Rebuild(std::string_view text, size_t edits, Walk walk);
  void ApplyPending();

  std::vector<Piece> pieces_;
  std::vector<TextEdit> pending_;  // a stage of insertions, not yet in pieces_
};

}  // namespace skelvane
