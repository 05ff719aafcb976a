// Page bytes shown in widgets and typed text turned back into bytes.
//
// A page that is valid UTF-8 is shown as UTF-8, any other byte for byte
// (Latin-1), and text goes back with the same choice, so bytes survive the
// round trip unchanged.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace skelvane {

enum class TextCodec { kUtf8, kLatin1 };

[[nodiscard]] TextCodec CodecFor(std::string_view bytes);
[[nodiscard]] QString Decode(std::string_view bytes, TextCodec codec);
[[nodiscard]] std::string Encode(const QString& text, TextCodec codec);

}  // namespace skelvane
