#include "rules/stored_rules.h"

#include "page/bytes.h"
#include "rules/rule_string.h"

namespace skelvane {
namespace {

constexpr std::string_view kLineBreak = "a line break";
constexpr std::string_view kNulByte = "a NUL byte";

}  // namespace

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

std::optional<std::string_view> UncarriableText(std::string_view text, bool refuse_caret) {
  if (text.find('\r') != npos || text.find('\n') != npos) return kLineBreak;
  if (text.find('\0') != npos) return kNulByte;
  if (refuse_caret && text.find('^') != npos) return "^";
  // "<?" and "<%" would run on a server that processes the page.
  for (std::string_view bad : {":;", "*/", "</", "<!", "<?", "<%"}) {
    if (text.find(bad) != npos) return bad;
  }
  if (FindNoCase(text, "<script") != npos) return "<script";
  return std::nullopt;
}

std::string QuotedUncarriable(std::string_view what) {
  if (what == kLineBreak || what == kNulByte) return std::string(what);
  return "\"" + std::string(what) + "\"";
}

std::optional<std::string> WhyRuleCannotBeStored(std::string_view rule) {
  std::optional<std::string_view> what = UncarriableText(rule, false);
  if (!what) return std::nullopt;
  return "The validation rule for field \"" + std::string(RuleFieldName(rule)) + "\" contains " +
         QuotedUncarriable(*what) +
         ", which Skelvane cannot store in the page. Please change the rule.";
}

std::optional<std::string> WhyRuleCannotBeBuilt(std::string_view rule) {
  if (auto why = WhyRuleCannotBeStored(rule)) return why;
  if (!RuleFieldName(rule).empty()) return std::nullopt;
  return "The validation rule \"" + std::string(rule) +
         "\" has no field name, so it would check nothing. Please remove the rule or give it "
         "the name of a field.";
}

}  // namespace skelvane
