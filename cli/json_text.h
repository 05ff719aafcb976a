// JSON text for skelvane-cli's --json output. Pages are bytes in their own
// character set, and a JSON text is UTF-8, so bytes that are not UTF-8 are
// carried as lone surrogates, from which the exact bytes come back.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// `bytes` as a JSON string, quotes included. Valid UTF-8 (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF) stays as it is;
// '"', '\\' and the control bytes are escaped ("\n", "\r", "\t", "\b", "\f",
// else "\u00XX"); every byte that does not begin a valid sequence becomes
// "\udcXX", XX being the byte (80 to FF). The text is then pure UTF-8, and
// Python's json.loads(text).encode("utf-8", "surrogateescape") gives the
// bytes back:
//   "caf\xC3\xA9"  -> "\"caf\xC3\xA9\""      (valid, kept)
//   "caf\xE9"      -> "\"caf\\udce9\""       (Latin-1 e acute)
//   "a\"b\n\0"     -> "\"a\\\"b\\n\\u0000\""
[[nodiscard]] std::string JsonString(std::string_view bytes);

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0
// when `bytes` is empty or does not begin with one: "\xC3\xA9x" -> 2,
// "\xC0\x80" (overlong) -> 0, "\xED\xA0\x80" (a surrogate) -> 0.
[[nodiscard]] size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace skelvane
