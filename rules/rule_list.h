// The rule list and the display list beside it, always paired: item i of
// the display list shows rule i.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

class RuleList {
 public:
  void Append(std::string rule, std::string display);
  void Replace(size_t i, std::string rule, std::string display);
  void Remove(size_t i);
  void Clear();

  // Position of the first rule for exactly this field name ("name" does not
  // find a rule of "lastname").
  [[nodiscard]] std::optional<size_t> Find(std::string_view field) const;

  [[nodiscard]] const std::vector<std::string>& rules() const { return rules_; }
  [[nodiscard]] const std::vector<std::string>& display() const { return display_; }
  [[nodiscard]] size_t size() const { return rules_.size(); }
  [[nodiscard]] bool empty() const { return rules_.empty(); }

 private:
  std::vector<std::string> rules_;
  std::vector<std::string> display_;
};

}  // namespace skelvane
