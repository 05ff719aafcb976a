/*
 * Turns page bytes into QStrings and back under one of two codecs chosen per page, maps byte
 * offsets to positions in a plain-text box, and turns dialog paths and file URLs into file-system
 * bytes. CodecFor picks UTF-8 only when decoding and re-encoding give the same bytes back, so
 * Encode(Decode(b, c), c) returns b. PathBytes looks a path part up in its folder when that part
 * holds U+FFFD.
 */
#include "desktop/text_codec.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <filesystem>

namespace skelvane {

TextCodec CodecFor(std::string_view bytes) {
  // Valid means it decodes and encodes back to the very same bytes.
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // A lone 0xE9 decodes to U+FFFD, which encodes as three bytes, so the comparison fails and the
  // page is Latin-1.
  QByteArray back = text.toUtf8();
  return std::string_view(back.constData(), static_cast<size_t>(back.size())) == bytes
             ? TextCodec::kUtf8
             : TextCodec::kLatin1;
}

QString Decode(std::string_view bytes, TextCodec codec) {
  const auto size = static_cast<qsizetype>(bytes.size());
  return codec == TextCodec::kUtf8 ? QString::fromUtf8(bytes.data(), size)
                                   : QString::fromLatin1(bytes.data(), size);
}

std::string Encode(const QString& text, TextCodec codec) {
  QByteArray bytes = codec == TextCodec::kUtf8 ? text.toUtf8() : text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<QString> FirstUnencodable(const QString& text, TextCodec codec) {
  if (codec == TextCodec::kUtf8) return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Surrogates lie above 0xFF, so a character outside the BMP is caught at its high unit.
    if (text[i].unicode() > 0xFF) {
      // A character outside the BMP is a pair of UTF-16 units.
      const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
      return text.mid(i, pair ? 2 : 1);
    }
  }
  return std::nullopt;
}

QString CodecName(TextCodec codec) {
  return codec == TextCodec::kUtf8 ? QStringLiteral("UTF-8") : QStringLiteral("Latin-1");
}

QString UnencodableMessage(const QString& where, const QString& character, TextCodec codec) {
  return QStringLiteral("The %1 holds \"%2\", a character that this page's encoding (%3) cannot "
                        "hold. Please change it.")
      .arg(where, character, CodecName(codec));
}

QString BoxText(std::string_view bytes, TextCodec codec) {
  QString text = Decode(bytes, codec);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::vector<int> BoxPositions(std::string_view bytes, TextCodec codec,
                              std::span<const size_t> offsets) {
  std::vector<int> positions;
  positions.reserve(offsets.size());
  size_t units = 0;      // UTF-16 units of bytes[0, at)
  size_t line_ends = 0;  // "\r\n" pairs wholly inside bytes[0, at)
  size_t at = 0;
  for (size_t offset : offsets) {
    // Offsets ascend, so one pass over the bytes serves all of them, each inner loop resuming from
    // at.
    for (; at < offset && at < bytes.size(); ++at) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (codec == TextCodec::kLatin1) {
        ++units;
      } else if ((byte & 0xC0) != 0x80) {
        units += byte >= 0xF0 ? 2 : 1;  // four bytes make a surrogate pair
      }
      // A pair counts once its "\n" is passed: "a\r\n" at offset 2 gives 2 - 0 = 2, and at offset
      // 3 gives 3 - 1 = 2.
      if (byte == '\n' && at > 0 && bytes[at - 1] == '\r') ++line_ends;
    }
    positions.push_back(static_cast<int>(units - line_ends));
  }
  return positions;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

namespace {

// The one entry of `folder` whose name decodes to `name`, if exactly one does.
std::optional<std::string> EntryDecodingTo(const std::string& folder, const QString& name) {
  std::optional<std::string> found;
  std::error_code ec;
  // The error_code overloads end the loop on an unreadable folder instead of throwing, and then
  // nothing is found.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().native();
    if (PathText(entry) != name) continue;
    // A second match makes the name ambiguous.
    if (found) return std::nullopt;
    found = entry;
  }
  return found;
}

}  // namespace

std::string PathBytes(const QString& path) {
  if (!path.contains(QChar::ReplacementCharacter)) return QFile::encodeName(path).toStdString();
  std::string bytes;
  const QStringList parts = path.split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const std::string folder = i == 0 ? "." : bytes.empty() ? "/" : bytes;
    if (i > 0) bytes += '/';
    std::optional<std::string> entry;
    if (parts[i].contains(QChar::ReplacementCharacter)) entry = EntryDecodingTo(folder, parts[i]);
    bytes += entry ? *entry : QFile::encodeName(parts[i]).toStdString();
  }
  return bytes;
}

std::string UrlPathBytes(const QUrl& url) {
  // FullyEncoded keeps the percent escapes as ASCII, and fromPercentEncoding turns them into raw
  // bytes without decoding them as text.
  std::string bytes =
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  const QString host = url.host();
  if (host.isEmpty()) return bytes;
  std::string path = "//" + PathBytes(host);
  if (!bytes.empty() && bytes.front() != '/') path += '/';
  return path + bytes;
}

}  // namespace skelvane
