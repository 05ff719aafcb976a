// The validation block that goes in front of the page's head end tag:
// the script template, the stored-rules block and the generated lines that
// call the template's checks, one group per rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

inline constexpr std::string_view kBlockBeginMarker = "<!-- SKELVANE-BEGIN";
inline constexpr std::string_view kBlockEndMarker = "<!-- SKELVANE-END";
inline constexpr std::string_view kBlockEndText =
    "\r\n}\r\n-->\r\n</script>\r\n<!-- SKELVANE-END -->\r\n";

// `s` as the inside of a double-quoted script string that cannot end or
// confuse the script element: \ " CR LF become \\ \" \r \n and "<" \x3C.
[[nodiscard]] std::string ScriptStringBody(std::string_view s);

// A plain decimal ("-0012.50") without leading zeros in its integer part
// ("-12.50"); anything else, the empty text included, is "0".
[[nodiscard]] std::string ScriptNumber(std::string_view s);

// How a check reaches the field: document.FORM.FIELD when both names are
// plain identifiers, else document.forms["FORM"].elements["FIELD"].
[[nodiscard]] std::string FieldReference(std::string_view form_name, std::string_view field);

// The lines of one rule; empty for an empty field name or a type other
// than exactly "0" to "3".
[[nodiscard]] std::string RuleLines(std::string_view rule, std::string_view form_name);

[[nodiscard]] std::string ValidationBlock(std::string_view script_template,
                                          const std::vector<std::string>& rules,
                                          std::string_view form_name);

}  // namespace skelvane
