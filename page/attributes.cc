#include "page/attributes.h"

#include <algorithm>

namespace skelvane {
namespace {

bool StandsAlone(std::string_view text, size_t pos) {
  if (pos == 0) return false;
  char before = text[pos - 1];
  return IsHtmlSpace(before) || before == '"' || before == '\'' || before == '/';
}

// Completes a hit whose spelling is the bare name: white space and "=" must
// follow, or, where allowed, the bare name alone.
std::optional<AttrHit> CompleteAssignment(const TagSpan& tag, size_t begin, size_t end,
                                          AttrForm form) {
  size_t j = end;
  while (j < tag.body_end && IsHtmlSpace(tag.text[j])) ++j;
  if (j < tag.body_end && tag.text[j] == '=') return AttrHit{begin, end, false, j};
  if (form != AttrForm::kAssignmentOrBare) return std::nullopt;
  if (end == tag.body_end || IsHtmlSpace(tag.text[end]) || tag.text[end] == '/') {
    return AttrHit{begin, end, true, 0};
  }
  return std::nullopt;
}

}  // namespace

CachedSpellingFinder::CachedSpellingFinder(std::string_view text,
                                           std::span<const std::string_view> spellings)
    : text_(text),
      spellings_(spellings),
      indexes_(spellings.size()),
      walk_answers_(spellings.size()) {}

size_t CachedSpellingFinder::Next(size_t spelling, size_t from) {
  Index& index = indexes_[spelling];
  if (from < index.covered_from || from > index.covered_to) {
    index.covered_from = index.covered_to = from;
    index.hits.clear();
  }
  auto it = std::lower_bound(index.hits.begin(), index.hits.end(), from);
  if (it != index.hits.end()) return *it;
  while (index.covered_to <= text_.size()) {
    size_t hit = FindBytes(text_, spellings_[spelling], index.covered_to);
    if (hit == npos) {
      index.covered_to = text_.size() + 1;
      return npos;
    }
    index.covered_to = hit + 1;
    if (!StandsAlone(text_, hit)) continue;
    index.hits.push_back(hit);
    return hit;
  }
  return npos;
}

const SpellingFinder::WalkAnswer* CachedSpellingFinder::Remembered(size_t spelling, size_t walk) {
  auto& answers = walk_answers_[spelling];
  auto it = answers.find(walk);
  return it == answers.end() ? nullptr : &it->second;
}

void CachedSpellingFinder::Remember(size_t spelling, size_t walk, WalkAnswer answer) {
  walk_answers_[spelling][walk] = answer;
}

std::optional<AttrHit> FindAttribute(const TagSpan& tag,
                                     std::span<const std::string_view> spellings,
                                     AttrForm form, SpellingFinder* finder, TagEnds* ends) {
  for (size_t s = 0; s < spellings.size(); ++s) {
    const std::string_view spelling = spellings[s];
    // Whether a hit counts; fills *hit when it does.
    auto counts = [&](size_t pos, TagPlace place, std::optional<AttrHit>* hit) {
      if (!StandsAlone(tag.text, pos) || place != TagPlace::kPlain) return false;
      size_t end = pos + spelling.size();
      *hit = form == AttrForm::kWithEquals ? AttrHit{pos, end, false, end - 1}
                                           : CompleteAssignment(tag, pos, end, form);
      return hit->has_value();
    };
    auto fits = [&](size_t pos) { return pos != npos && pos + spelling.size() <= tag.body_end; };

    for (size_t pos = finder->Next(s, tag.lt + 1); fits(pos); pos = finder->Next(s, pos + 1)) {
      if (!StandsAlone(tag.text, pos)) continue;
      size_t walk = npos;
      std::optional<AttrHit> hit;
      if (counts(pos, ends->PlaceOf(tag.lt, pos, &walk), &hit)) return hit;
      if (walk == npos) continue;

      // From here on the tag lies as the remembered walk does, so the first
      // counting hit is shared with every tag that merged into that walk.
      const SpellingFinder::WalkAnswer* known = finder->Remembered(s, walk);
      size_t found = npos;
      if (known && known->from <= pos && (known->hit == npos || pos <= known->hit)) {
        found = known->hit;
      } else {
        for (size_t q = finder->Next(s, pos + 1); fits(q); q = finder->Next(s, q + 1)) {
          if (counts(q, ends->PlaceInWalk(walk, q), &hit)) {
            found = q;
            break;
          }
        }
        finder->Remember(s, walk, {pos, found});
      }
      if (fits(found) && counts(found, TagPlace::kPlain, &hit)) return hit;
      break;
    }
  }
  return std::nullopt;
}

AttrValue ReadAttrValue(const TagSpan& tag, const AttrHit& hit, BlockEnds* blocks) {
  size_t j = hit.equals + 1;
  while (j < tag.body_end && IsHtmlSpace(tag.text[j])) ++j;
  if (j < tag.body_end && (tag.text[j] == '"' || tag.text[j] == '\'')) {
    size_t close = QuotedValueEnd(tag.text, j, tag.body_end, blocks);
    if (close == npos) return AttrValue{false, j, j, j};
    return AttrValue{true, j + 1, close, close + 1};
  }
  size_t end = UnquotedValueEnd(tag.text, j, tag.body_end, blocks);
  return AttrValue{true, j, end, end};
}

}  // namespace skelvane
