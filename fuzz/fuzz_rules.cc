// Rules travel inside the page and come back unchanged. Input: one control
// byte (rule type, blank flag), then the texts of page 2's controls
// separated by 0x01 bytes: field, minimum, maximum, punctuation, message.
// Checked: a rule that Add accepts is one the build accepts; the build
// writes it so that loading the page restores it byte for byte; and a rule
// string the build accepts (longer than the 4 bytes the restore drops)
// comes back from the page it was written into.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "output/page_builder.h"
#include "rules/rule_list.h"
#include "rules/stored_rules.h"
#include "rules/validation_page.h"

namespace {

constexpr std::string_view kTemplate = "<!-- SKELVANE-BEGIN -->\r\n<script>\r\n<!--\r\n";
constexpr std::string_view kPage = "<html><head></head><body><form name=f></form></body></html>";

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> parts;
  for (size_t at; (at = text.find('\x01')) != std::string_view::npos; text.remove_prefix(at + 1)) {
    parts.emplace_back(text.substr(0, at));
  }
  parts.emplace_back(text);
  parts.resize(5);
  return parts;
}

// The rules the page carries after a build with `rules`.
std::vector<std::string> RoundTrip(const std::vector<std::string>& rules) {
  skelvane::BuildRequest request;
  request.page = kPage;
  request.script_template = kTemplate;
  request.choices.account_text = "12864";
  request.choices.rules = rules;
  const skelvane::BuildResult built = skelvane::BuildUpdatedPage(request);
  Check(built.ok);
  skelvane::RuleList restored;
  skelvane::RestoreRules(built.page, &restored);
  return restored.rules();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return -1;
  const std::vector<std::string> parts =
      Split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  skelvane::RuleForm form;
  form.type = static_cast<skelvane::RuleType>(data[0] % 4);
  form.blank_ok = (data[0] & 4) != 0;
  form.min = form.seq_min = form.num_min = parts[1];
  form.max = form.seq_max = form.num_max = parts[2];
  form.punct = parts[3];
  form.message = parts[4];
  skelvane::RuleList list;
  const skelvane::AddResult added = skelvane::AddRule(parts[0], form, &list);
  if (added.kind != skelvane::AddResult::kRefused) {
    Check(!skelvane::WhyRuleCannotBeBuilt(list.rules()[0]));
    if (list.rules()[0].size() > 4) Check(RoundTrip(list.rules()) == list.rules());
  }

  // The raw bytes as a rule string of their own.
  const std::string rule(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!skelvane::WhyRuleCannotBeBuilt(rule) && rule.size() > 4) {
    Check(RoundTrip({rule}) == std::vector<std::string>{rule});
  }
  return 0;
}
