#include "output/edited_result.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace skelvane {
namespace {

// Beyond this many differing lines the diff stops and takes the rest as one
// edited stretch: a line diff costs about (lines x differences).
constexpr int kMaxDifferences = 1000;

struct Line {
  std::string_view text;
  std::string_view end;  // "\r\n", "\n", "\r" or "" for the last line
};

std::vector<Line> BuiltLines(std::string_view page) {
  std::vector<Line> lines;
  size_t begin = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] != '\n' && page[i] != '\r') continue;
    const size_t end_size = page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n' ? 2 : 1;
    lines.push_back({page.substr(begin, i - begin), page.substr(i, end_size)});
    i += end_size - 1;
    begin = i + 1;
  }
  lines.push_back({page.substr(begin), {}});
  return lines;
}

std::vector<std::string_view> EditedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, lf - begin));
    begin = lf + 1;
  }
  lines.push_back(text.substr(begin));
  return lines;
}

// For each edited line in a[a0, a1) (the built lines) and b[b0, b1) (the
// edited lines), the built line it is, or -1: a Myers diff over line ids.
// Returns false when the two differ in more than kMaxDifferences lines.
bool MatchLines(const std::vector<int>& a, const std::vector<int>& b, int a0, int a1, int b0,
                int b1, std::vector<int>* match) {
  const int n = a1 - a0, m = b1 - b0;
  const int max = std::min(n + m, kMaxDifferences);
  const int offset = max + 1;
  std::vector<int> v(2 * max + 3, 0);
  std::vector<std::vector<int>> trace;
  for (int d = 0; d <= max; ++d) {
    trace.emplace_back(v.begin() + offset - d - 1, v.begin() + offset + d + 2);
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                  ? v[offset + k + 1]
                  : v[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[a0 + x] == b[b0 + y]) ++x, ++y;
      v[offset + k] = x;
      if (x < n || y < m) continue;
      // Walk back through the kept rows to pair the diagonal moves.
      for (int e = d; e > 0 || x > 0 || y > 0;) {
        const std::vector<int>& row = trace[e];  // v before step e, for k in [-e-1, e+1]
        const int kk = x - y;
        int prev_k = kk, px = 0, py = 0;
        if (e > 0) {
          auto at = [&](int key) { return row[key + e + 1]; };
          prev_k = (kk == -e || (kk != e && at(kk - 1) < at(kk + 1))) ? kk + 1 : kk - 1;
          px = at(prev_k);
          py = px - prev_k;
        }
        const int start_x = e > 0 ? (prev_k == kk + 1 ? px : px + 1) : 0;
        while (x > start_x && y > start_x - kk) {
          --x, --y;
          (*match)[b0 + y] = a0 + x;
        }
        if (e == 0) break;
        x = px, y = py;
        --e;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

std::string EditedResult(std::string_view built, std::string_view edited,
                         std::string_view typed_line_end) {
  const std::vector<Line> old_lines = BuiltLines(built);
  const std::vector<std::string_view> new_lines = EditedLines(edited);
  const int n = static_cast<int>(old_lines.size()), m = static_cast<int>(new_lines.size());

  std::vector<int> match(m, -1);
  int prefix = 0;
  while (prefix < n && prefix < m && old_lines[prefix].text == new_lines[prefix]) {
    match[prefix] = prefix;
    ++prefix;
  }
  int suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix &&
         old_lines[n - 1 - suffix].text == new_lines[m - 1 - suffix]) {
    match[m - 1 - suffix] = n - 1 - suffix;
    ++suffix;
  }
  if (prefix < n - suffix && prefix < m - suffix) {
    std::unordered_map<std::string_view, int> ids;
    auto id = [&](std::string_view text) {
      return ids.emplace(text, static_cast<int>(ids.size())).first->second;
    };
    std::vector<int> a(n), b(m);
    for (int i = prefix; i < n - suffix; ++i) a[i] = id(old_lines[i].text);
    for (int j = prefix; j < m - suffix; ++j) b[j] = id(new_lines[j]);
    std::vector<int> middle(match);
    if (MatchLines(a, b, prefix, n - suffix, prefix, m - suffix, &middle)) match = std::move(middle);
  }

  // Each stretch of unmatched edited lines replaces the built lines between
  // the matched neighbours; it takes their ends from the stretch's end back.
  std::vector<std::string_view> ends(m);
  int next_old = n;  // the built line matched after the stretch, walking back
  for (int j = m - 1; j >= 0;) {
    if (match[j] >= 0) {
      ends[j] = old_lines[match[j]].end;
      next_old = match[j];
      --j;
      continue;
    }
    int stretch_end = j;
    while (j >= 0 && match[j] < 0) --j;
    const int first_old = j >= 0 ? match[j] + 1 : 0;
    int old = next_old - 1;
    for (int k = stretch_end; k > j; --k, --old) {
      ends[k] = old >= first_old ? old_lines[old].end : typed_line_end;
    }
  }

  std::string out;
  out.reserve(edited.size() + edited.size() / 16 + 2);
  for (int j = 0; j < m; ++j) {
    out += new_lines[j];
    // The last line has no end of its own; every other line has one.
    if (j + 1 < m) out += ends[j].empty() ? typed_line_end : ends[j];
  }
  return out;
}

std::string_view MostCommonLineEnd(std::string_view page) {
  size_t crlf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\n') {
      ++lf;
    } else if (page[i] == '\r') {
      if (i + 1 < page.size() && page[i + 1] == '\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    }
  }
  if (crlf == 0 && lf == 0 && cr == 0) return "\n";
  if (crlf >= lf && crlf >= cr) return "\r\n";
  return lf >= cr ? "\n" : "\r";
}

}  // namespace skelvane
