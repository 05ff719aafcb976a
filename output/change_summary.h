// What the build changed, as the wizard's page 3 lists it: the builder's
// changes grouped into one entry per kind, worded for the author, with the
// lines of the updated page, which is what the author sees.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "output/page_change.h"

namespace skelvane {

struct ChangeEntry {
  ChangeKind kind = ChangeKind::kFormTagRewritten;
  // "Form tag rewritten, line 42", "Validation script added to the head,
  // lines 7-320", "3 webbot comments removed, lines 12-250".
  std::string text;
  // Indexes into the change list, in page order. The head of a page
  // without one is two changes around the script and still one entry.
  std::vector<size_t> members;
};

// One entry per kind that occurs, ordered by where its first change stands.
[[nodiscard]] std::vector<ChangeEntry> SummarizeChanges(std::span<const PageChange> changes);

}  // namespace skelvane
