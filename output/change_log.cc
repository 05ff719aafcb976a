#include "output/change_log.h"

#include <algorithm>
#include <cstddef>

namespace skelvane {
namespace {

bool InsertsOnly(std::span<const TextEdit> edits) {
  return std::all_of(edits.begin(), edits.end(),
                     [](const TextEdit& e) { return e.removed.begin == e.removed.end; });
}

template <typename Stage>
void WalkEdits(Stage& stage, std::span<const TextEdit> edits) {
  for (const TextEdit& edit : edits) {
    stage.CopyTo(edit.removed.begin);
    stage.RemoveTo(edit.removed.end, edit.kind);
    stage.Insert(edit.inserted, edit.kind);
  }
}

}  // namespace

// One stage: a cursor walks the pieces along the text the stage edits and
// hands the pieces of the edited text to `Sink`, neighbours that belong
// together merged.
template <typename Sink>
class ChangeLog::Stage {
 public:
  Stage(std::string_view text, std::span<const Piece> pieces, Sink* sink)
      : text_(text), in_(pieces), sink_(sink) {}

  // Passes the text up to `to` unchanged. Removals that left nothing behind
  // at `to` come along, so that what the stage writes there follows them.
  void CopyTo(size_t to) {
    CopyWholePieces(to);
    while (Load()) {
      if (cur_.current == 0) {
        Emit(Take());
      } else if (at_ == to) {
        return;
      } else {
        Emit(Front(std::min(cur_.current, to - at_)));
      }
    }
  }

  // `text` must hold the bytes removed here.
  void RemoveTo(size_t to, ChangeKind kind) {
    while (at_ < to && Load()) {
      if (cur_.current == 0) {
        Emit(Take());
        continue;
      }
      const size_t n = std::min(cur_.current, to - at_);
      const std::string_view bytes = text_.substr(at_, n);
      Piece gone = Front(n);
      gone.current = 0;  // what an earlier stage wrote never shows
      if (!gone.changed) {
        gone = {true, kind, bytes.back() == '\n', n, 0, CountLineEnds(bytes)};
      }
      Emit(gone);
    }
  }

  void Insert(size_t n, ChangeKind kind) { Emit({true, kind, false, 0, n, 0}); }

  void Finish() {
    CopyTo(std::string_view::npos);
    if (held_) (*sink_)(last_);
  }

 private:
  // The pieces wholly in front of `to` go over as they are: neighbours in
  // the log never merge, so only the first may join what is held.
  void CopyWholePieces(size_t to) {
    if (cur_.original != 0 || cur_.current != 0) return;
    size_t end = next_;
    while (end < in_.size() && in_[end].current <= to - at_) at_ += in_[end++].current;
    if (end == next_) return;
    Emit(in_[next_]);
    for (size_t i = next_ + 1; i < end; ++i) {
      (*sink_)(last_);
      last_ = in_[i];
    }
    next_ = end;
  }

  bool Load() {
    if (cur_.original == 0 && cur_.current == 0) {
      if (next_ == in_.size()) return false;
      cur_ = in_[next_++];
    }
    return true;
  }

  Piece Take() {
    Piece whole = cur_;
    cur_ = Piece{};
    return whole;
  }

  // The first n current bytes of the piece at the cursor; a changed piece's
  // original bytes go with its first part.
  Piece Front(size_t n) {
    Piece front = cur_;
    front.current = n;
    if (cur_.changed) {
      cur_.original = 0;
      cur_.original_line_ends = 0;
      cur_.original_ends_line = false;
    } else {
      front.original = n;
      cur_.original -= n;
    }
    cur_.current -= n;
    at_ += n;
    return front;
  }

  void Emit(const Piece& p) {
    if (p.original == 0 && p.current == 0) return;
    if (held_ && last_.changed == p.changed && (!p.changed || last_.kind == p.kind)) {
      last_.original += p.original;
      last_.current += p.current;
      last_.original_line_ends += p.original_line_ends;
      if (p.original > 0) last_.original_ends_line = p.original_ends_line;
      return;
    }
    if (held_) (*sink_)(last_);
    last_ = p;
    held_ = true;
  }

  std::string_view text_;
  std::span<const Piece> in_;
  Sink* sink_;
  Piece last_;         // handed on once the next piece cannot join it
  bool held_ = false;
  size_t next_ = 0;  // the piece behind `cur_`
  Piece cur_;        // what is left of the piece at the cursor
  size_t at_ = 0;    // the cursor's place in the text
};

// Turns the final pieces into changes, counting the result's lines as it
// goes; unchanged text is counted only when a change follows it.
class ChangeLog::ChangeSink {
 public:
  ChangeSink(std::string_view result, std::vector<PageChange>* changes)
      : result_(result), changes_(changes) {}

  void operator()(const Piece& p) {
    if (!p.changed) {
      original_ += p.original;
      current_ += p.current;
      uncounted_ += p.current;
      return;
    }
    const size_t passed = CountLineEnds(result_.substr(current_ - uncounted_, uncounted_));
    original_line_ += passed;
    current_line_ += passed;
    uncounted_ = 0;

    const std::string_view written = result_.substr(current_, p.current);
    const size_t line_ends = CountLineEnds(written);
    const bool ends_line = !written.empty() && written.back() == '\n';
    PageChange& c = changes_->emplace_back();
    c.kind = p.kind;
    c.original = {original_, original_ + p.original};
    c.result = {current_, current_ + p.current};
    c.original_lines = {original_line_,
                        original_line_ + p.original_line_ends - (p.original_ends_line ? 1 : 0)};
    c.result_lines = {current_line_, current_line_ + line_ends - (ends_line ? 1 : 0)};
    original_ += p.original;
    current_ += p.current;
    original_line_ += p.original_line_ends;
    current_line_ += line_ends;
  }

 private:
  std::string_view result_;
  std::vector<PageChange>* changes_;
  size_t original_ = 0;
  size_t current_ = 0;
  size_t uncounted_ = 0;  // unchanged bytes in front of current_, lines not yet counted
  size_t original_line_ = 1;
  size_t current_line_ = 1;
};

ChangeLog::ChangeLog(size_t page_size) {
  if (page_size > 0) {
    pieces_.push_back({false, ChangeKind::kFormTagRewritten, false, page_size, page_size, 0});
  }
}

template <typename Walk>
void ChangeLog::Rebuild(std::string_view text, size_t edits, Walk walk) {
  std::vector<Piece> out;
  out.reserve(pieces_.size() + 2 * edits + 1);
  auto sink = [&out](const Piece& p) { out.push_back(p); };
  Stage stage(text, pieces_, &sink);
  walk(stage);
  stage.Finish();
  pieces_ = std::move(out);
}

void ChangeLog::ApplyPending() {
  if (pending_.empty()) return;
  Rebuild({}, pending_.size(), [&](auto& stage) { WalkEdits(stage, pending_); });
  pending_.clear();
}

void ChangeLog::Apply(std::string_view text, std::span<const TextEdit> edits) {
  ApplyPending();
  if (InsertsOnly(edits)) {
    pending_.assign(edits.begin(), edits.end());
    return;
  }
  Rebuild(text, edits.size(), [&](auto& stage) { WalkEdits(stage, edits); });
}

void ChangeLog::Remove(std::string_view text, std::span<const ByteRange> ranges,
                       ChangeKind kind) {
  ApplyPending();
  Rebuild(text, ranges.size(), [&](auto& stage) {
    for (const ByteRange& range : ranges) {
      stage.CopyTo(range.begin);
      stage.RemoveTo(range.end, kind);
    }
  });
}

std::vector<PageChange> ChangeLog::Changes(std::string_view result) const {
  std::vector<PageChange> changes;
  changes.reserve(pieces_.size() / 2 + pending_.size() + 1);
  ChangeSink sink(result, &changes);
  Stage stage({}, pieces_, &sink);
  WalkEdits(stage, pending_);
  stage.Finish();
  return changes;
}

}  // namespace skelvane
