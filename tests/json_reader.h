// A strict JSON reader for tests (RFC 8259, whole text, nothing after the
// value but white space). Strings come back as bytes: escapes decoded to
// UTF-8, and the lone surrogates U+DC80 to U+DCFF back to the single bytes
// 80 to FF they carry, as Python's "surrogateescape" does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  bool boolean = false;
  std::string text;  // kNumber: as written; kString: the bytes
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in order

  // The member `name`; a failing test when there is none.
  const JsonValue& operator[](std::string_view name) const {
    for (const auto& [key, value] : members) {
      if (key == name) return value;
    }
    static const JsonValue missing{.kind = kNull, .text = "<missing>"};
    return missing;
  }
  bool Has(std::string_view name) const {
    for (const auto& member : members) {
      if (member.first == name) return true;
    }
    return false;
  }
};

class JsonReader {
 public:
  // The value of the whole text, or nothing when it is not JSON.
  static std::optional<JsonValue> Read(std::string_view text) {
    JsonReader r(text);
    JsonValue v;
    if (!r.Value(&v, 0)) return std::nullopt;
    r.Space();
    if (r.at_ != text.size()) return std::nullopt;
    return v;
  }

 private:
  explicit JsonReader(std::string_view text) : s_(text) {}

  void Space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  bool Eat(char c) {
    Space();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool Value(JsonValue* v, int depth) {
    if (depth > 64) return false;
    Space();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') {
      ++at_;
      v->kind = JsonValue::kObject;
      if (Eat('}')) return true;
      do {
        std::string key;
        JsonValue member;
        Space();
        if (!String(&key) || !Eat(':') || !Value(&member, depth + 1)) return false;
        v->members.emplace_back(std::move(key), std::move(member));
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++at_;
      v->kind = JsonValue::kArray;
      if (Eat(']')) return true;
      do {
        JsonValue item;
        if (!Value(&item, depth + 1)) return false;
        v->items.push_back(std::move(item));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v->kind = JsonValue::kString;
      return String(&v->text);
    }
    if (Word("true") || Word("false")) {
      v->kind = JsonValue::kBool;
      v->boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
      return true;
    }
    if (Word("null")) return true;
    return Number(v);
  }

  bool Number(JsonValue* v) {
    const size_t begin = at_;
    auto digits = [&] {
      const size_t from = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (at_ < s_.size() && s_[at_] == '-') ++at_;
    if (at_ < s_.size() && s_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    v->kind = JsonValue::kNumber;
    v->text = std::string(s_.substr(begin, at_ - begin));
    return true;
  }

  static void Utf8(unsigned cp, std::string* out) {
    if (cp < 0x80) {
      *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out += static_cast<char>(0xC0 | (cp >> 6));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += static_cast<char>(0xE0 | (cp >> 12));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (cp >> 18));
      *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool Hex4(unsigned* cp) {
    if (at_ + 4 > s_.size()) return false;
    *cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = s_[at_++];
      *cp <<= 4;
      if (h >= '0' && h <= '9') *cp |= h - '0';
      else if (h >= 'a' && h <= 'f') *cp |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') *cp |= h - 'A' + 10;
      else return false;
    }
    return true;
  }

  // Raw bytes must be UTF-8 here: a JSON text is.
  bool String(std::string* out) {
    if (at_ >= s_.size() || s_[at_] != '"') return false;
    ++at_;
    while (at_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++at_ >= s_.size()) return false;
        const char e = s_[at_++];
        switch (e) {
          case '"': *out += '"'; break;
          case '\\': *out += '\\'; break;
          case '/': *out += '/'; break;
          case 'b': *out += '\b'; break;
          case 'f': *out += '\f'; break;
          case 'n': *out += '\n'; break;
          case 'r': *out += '\r'; break;
          case 't': *out += '\t'; break;
          case 'u': {
            unsigned cp = 0;
            if (!Hex4(&cp)) return false;
            if (cp >= 0xDC80 && cp <= 0xDCFF) {
              *out += static_cast<char>(cp - 0xDC00);  // an escaped byte
            } else if (cp >= 0xD800 && cp <= 0xDBFF) {
              unsigned low = 0;
              if (!Word("\\u") || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
              Utf8(0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00), out);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              return false;
            } else {
              Utf8(cp, out);
            }
            break;
          }
          default: return false;
        }
        continue;
      }
      // One UTF-8 character, checked by its code point.
      size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      if (n == 0 || at_ + n > s_.size()) return false;
      unsigned cp = n == 1 ? c : c & (0x7F >> n);
      for (size_t i = 1; i < n; ++i) {
        const unsigned char k = static_cast<unsigned char>(s_[at_ + i]);
        if ((k & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (k & 0x3F);
      }
      const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      out->append(s_.substr(at_, n));
      at_ += n;
    }
    return false;
  }

  std::string_view s_;
  size_t at_ = 0;
};

}  // namespace skelvane
