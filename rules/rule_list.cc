#include "rules/rule_list.h"

#include "rules/rule_string.h"

namespace skelvane {

void RuleList::Append(std::string rule, std::string display) {
  rules_.push_back(std::move(rule));
  display_.push_back(std::move(display));
}

void RuleList::Replace(size_t i, std::string rule, std::string display) {
  rules_.at(i) = std::move(rule);
  display_.at(i) = std::move(display);
}

void RuleList::Remove(size_t i) {
  if (i >= rules_.size()) return;
  rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(i));
  display_.erase(display_.begin() + static_cast<std::ptrdiff_t>(i));
}

void RuleList::Clear() {
  rules_.clear();
  display_.clear();
}

std::optional<size_t> RuleList::Find(std::string_view field) const {
  for (size_t i = 0; i < rules_.size(); ++i) {
    if (RuleFieldName(rules_[i]) == field) return i;
  }
  return std::nullopt;
}

}  // namespace skelvane
