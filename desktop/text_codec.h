// Page bytes shown in widgets and typed text turned back into bytes.
//
// A page that is valid UTF-8 is shown as UTF-8, any other byte for byte
// (Latin-1), and text goes back with the same choice, so bytes survive the
// round trip unchanged.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The refusal of typed text that holds `character`, which `codec` cannot
// hold; `where` names the control by its label: "punctuation characters".
[[nodiscard]] QString UnencodableMessage(const QString& where, const QString& character,
                                         TextCodec codec);

// The program's own texts (messages, settings) are UTF-8.
[[nodiscard]] QString FromUtf8(std::string_view text);
[[nodiscard]] std::string ToUtf8(const QString& text);
// A path as the file system spells it, shown as the platform decodes file
// names.
[[nodiscard]] QString PathText(const std::string& path);
// The inverse, for a path that comes from a dialog or a drop: the
// bytes the file system spells (QFile::encodeName). "/p/caf\u00e9.htm" ->
// "/p/caf\xc3\xa9.htm", and PathText gives the text back. Not ToUtf8:
// an unpaired surrogate becomes U+FFFD here, "?" there, and on macOS the
// file system wants decomposed characters.
// Qt's dialogs decode a name that is not UTF-8 with U+FFFD for its bad
// bytes, which no longer names the file. So a part of the path that holds
// U+FFFD is looked up in its folder and becomes the entry that decodes to
// it, where exactly one does: "/p/caf\ufffd.htm" -> "/p/caf\xe9.htm".
[[nodiscard]] std::string PathBytes(const QString& path);
// The path of a local file's URL with its bytes as they are
// percent-encoded: "file:///p/caf%E9.htm" -> "/p/caf\xe9.htm", where
// QUrl::toLocalFile would give U+FFFD for the byte. A host is kept as
// toLocalFile keeps it, "file://srv/x" -> "//srv/x".
[[nodiscard]] std::string UrlPathBytes(const QUrl& url);

// A plain-text box (QPlainTextEdit) given Decode(bytes, codec) holds one
// character per UTF-16 unit, except that it keeps "\r\n" as one line end.
// BoxText is that text with each "\r\n" made "\n", so that it can go
// into the box in pieces without a piece boundary splitting a line end.
[[nodiscard]] QString BoxText(std::string_view bytes, TextCodec codec);

// The box positions of byte offsets into `bytes`: the number of box
// characters that the bytes in front of each offset make. `offsets` must
// be ascending and at most bytes.size(). An offset inside a character or
// between "\r" and "\n" gives the position behind that character or line
// end. UTF-8 "a\r\n\xe2\x82\xac\xf0\x9f\x99\x82b", offsets 0 1 3 6 10
// -> 0 1 2 3 5 (the euro sign is one unit, the emoji two).
[[nodiscard]] std::vector<int> BoxPositions(std::string_view bytes, TextCodec codec,
                                            std::span<const size_t> offsets);

// A stretch of the box's text between two box positions; empty where a
// removal left nothing behind.
struct BoxSpan {
  int begin = 0;
  int end = 0;  // just behind the last character
};

}  // namespace skelvane
