// Page bytes shown in widgets and typed text turned back into bytes.
//
// A page that is valid UTF-8 is shown as UTF-8, any other byte for byte
// (Latin-1), and text goes back with the same choice, so bytes survive the
// round trip unchanged.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace skelvane {

enum class TextCodec { kUtf8, kLatin1 };

[[nodiscard]] TextCodec CodecFor(std::string_view bytes);
[[nodiscard]] QString Decode(std::string_view bytes, TextCodec codec);
[[nodiscard]] std::string Encode(const QString& text, TextCodec codec);

// The first character of `text` that `codec` cannot hold, if any: for
// Latin-1, "-\u20ac" -> "\u20ac".
[[nodiscard]] std::optional<QString> FirstUnencodable(const QString& text, TextCodec codec);

// How messages name the codec: "UTF-8", "Latin-1".
[[nodiscard]] QString CodecName(TextCodec codec);

}  // namespace skelvane
