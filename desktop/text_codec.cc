#include "desktop/text_codec.h"

#include <QByteArray>

namespace skelvane {

TextCodec CodecFor(std::string_view bytes) {
  // Valid means it decodes and encodes back to the very same bytes.
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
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

}  // namespace skelvane
