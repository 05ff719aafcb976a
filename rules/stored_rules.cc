#include "rules/stored_rules.h"

#include "page/bytes.h"
#include "rules/rule_string.h"

namespace skelvane {

std::string WriteStoredRules(const std::vector<std::string>& rules) {
  std::string out = "/*\r\n";
  out += kStoredRulesMarker;
  for (const std::string& rule : rules) {
    out += rule;
    out += ":;";
  }
  out += "\r\n*/\r\n";
  return out;
}

void RestoreRules(std::string_view page, RuleList* list) {
  size_t marker = page.find(kStoredRulesMarker);
  if (marker == npos) return;
  size_t begin = marker + kStoredRulesMarker.size();
  size_t end = page.find('\r', begin);
  if (end == npos) end = page.find('\n', begin);
  if (end == npos) return;
  std::string_view data = page.substr(begin, end - begin);
  size_t sep;
  while ((sep = data.find(":;")) != npos) {
    std::string_view piece = data.substr(0, sep);
    if (piece.size() > 4) list->Append(std::string(piece), RestoredRuleDisplayText(piece));
    data.remove_prefix(sep + 2);
  }
}

std::optional<std::string> WhyRuleCannotBeStored(std::string_view rule) {
  std::string_view what;
  if (rule.find('\r') != npos || rule.find('\n') != npos) {
    what = "a line break";
  } else {
    for (std::string_view bad : {":;", "*/", "</", "<!"}) {
      if (rule.find(bad) != npos) {
        what = bad;
        break;
      }
    }
    if (what.empty() && FindNoCase(rule, "<script") != npos) what = "<script";
  }
  if (what.empty()) return std::nullopt;
  std::string quoted = what == "a line break" ? std::string(what) : "\"" + std::string(what) + "\"";
  return "The validation rule for field \"" + std::string(RuleFieldName(rule)) + "\" contains " +
         quoted + ", which Skelvane cannot store in the page. Please change the rule.";
}

}  // namespace skelvane
