// The field scan: which fields of the chosen form a rule can be attached to.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

// How the field scan spells the name and type attributes: whoever reads a
// field's tag the scan listed reads it alike.
inline constexpr std::array<std::string_view, 5> kNameSpellings = {"name=", "NAME=", "Name=",
                                                                   "name =", "NAME ="};
inline constexpr std::array<std::string_view, 5> kTypeSpellings = {"type=", "TYPE=", "Type=",
                                                                   "type =", "TYPE ="};

// Every distinct field name of `form_text` (the page from the chosen form's
// "<" to its end), in the order each first occurs, up to the first "</form"
// in any case. Listed are <select>, <textarea> and <input> tags (names
// compared as prefixes, any case) with a name attribute that has a value;
// inputs of type submit, image, reset, button, hidden, checkbox and radio
// are left out. Comments ("<!-" to "->") are passed over as a whole, and so
// is each field tag, up to its end as TagEnds reads it: no byte belongs to
// two field tags, so the names never add up to more than the form text.
// Names compare byte for byte: "Email" and "email" are two fields.
[[nodiscard]] std::vector<std::string> ScanFields(std::string_view form_text);

}  // namespace skelvane
