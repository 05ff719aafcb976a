/*
 * Reads a submitted form body into SentField records, kept in the order sent. ReadFormBody chooses
 * by MediaType: a url-encoded body goes through ReadUrlEncoded, a multipart one through
 * ReadMultipart. ReadMultipart takes the boundary from the Content-Type with Parameter and walks
 * from delimiter to delimiter. For each part it reads the headers with ReadPartHeaders, then the
 * name and filename with Parameter. Any fault returns Malformed, and fields read before it are
 * dropped.
 */
#include "standin/form_body.h"

#include <optional>

#include "page/bytes.h"
#include "standin/percent.h"

namespace skelvane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The parameter `lower_name` of a header value ("type; a=1; b=\"x;y\""),
// the first of that name. A quoted value runs to the next quote, with no
// escapes, as browsers write them.
std::optional<std::string> Parameter(std::string_view header, std::string_view lower_name) {
  // Parameters begin after the first ";", so the media type itself is never taken as a key.
  size_t i = header.find(';');
  while (i != npos && i < header.size()) {
    ++i;  // past ';'
    size_t key_end = i;
    while (key_end < header.size() && header[key_end] != '=' && header[key_end] != ';') ++key_end;
    const std::string_view key = TrimBlanks(header.substr(i, key_end - i));
    // A key with no "=", such as "flag" in "a; flag; b=1", is skipped, and scanning resumes at the
    // ";" that ends it.
    if (key_end >= header.size() || header[key_end] == ';') {
      i = key_end;
      continue;
    }
    size_t v = key_end + 1;
    while (v < header.size() && IsBlank(header[v])) ++v;
    std::string_view value;
    size_t next;
    if (v < header.size() && header[v] == '"') {
      const size_t close = header.find('"', v + 1);
      // An unclosed quote takes the rest of the header as the value and ends the scan. After a
      // closed quote, anything up to the next ";" is ignored.
      value = header.substr(v + 1, close == npos ? npos : close - v - 1);
      next = close == npos ? npos : header.find(';', close);
    } else {
      next = header.find(';', v);
      value = TrimBlanks(header.substr(v, next == npos ? npos : next - v));
    }
    // Keys match regardless of case, and the first match wins: in "x; Name=a; name=b", "name"
    // gives "a".
    if (EqualsNoCase(key, lower_name)) return std::string(value);
    i = next;
  }
  return std::nullopt;
}

// Browsers write a quote, CR and LF in a part's name or filename so.
std::string UnescapeDispositionText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both code bytes must be present. Any other code, such as "%41", stays as written, percent
    // sign included.
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string_view code = text.substr(i + 1, 2);
      const char byte = EqualsNoCase(code, "22") ? '"'
                        : EqualsNoCase(code, "0d") ? '\r'
                        : EqualsNoCase(code, "0a") ? '\n'
                                                   : '\0';
      if (byte != '\0') {
        out += byte;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

FormBody Malformed(std::string why) {
  FormBody body;
  body.outcome = FormBody::kMalformed;
  body.error = std::move(why);
  return body;
}

// One part's header lines, from `at` to the empty line; *at goes past it.
// Returns false when a line is not ended by CRLF.
bool ReadPartHeaders(std::string_view body, size_t* at, std::optional<std::string>* disposition,
                     std::string* type) {
  for (;;) {
    const size_t end = body.find("\r\n", *at);
    if (end == npos) return false;
    const std::string_view line = body.substr(*at, end - *at);
    *at = end + 2;
    // The empty line ends the headers and leaves *at on the part's first content byte.
    if (line.empty()) return true;
    const size_t colon = line.find(':');
    // A line without a colon is passed over, not refused.
    if (colon == npos) continue;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    // Only the first Content-Disposition and the first Content-Type count; later copies are
    // ignored.
    if (EqualsNoCase(name, "content-disposition") && !*disposition) {
      *disposition = std::string(value);
    } else if (EqualsNoCase(name, "content-type") && type->empty()) {
      *type = std::string(value);
    }
  }
}

FormBody ReadMultipart(std::string_view content_type, std::string_view body) {
  const std::optional<std::string> boundary = Parameter(content_type, "boundary");
  // An empty boundary, or one longer than 70 bytes, is refused as if none were given.
  if (!boundary || boundary->empty() || boundary->size() > 70) {
    return Malformed("the multipart body's Content-Type names no boundary");
  }
  const std::string delimiter = "--" + *boundary;
  const std::string next_delimiter = "\r\n" + delimiter;
  size_t at;
  // Only the first delimiter may open the body without a CRLF before it. Elsewhere a delimiter
  // counts only after a CRLF, so "--XY" in the middle of a line of content does not split a part.
  if (body.substr(0, delimiter.size()) == delimiter) {
    at = delimiter.size();
  } else {
    at = FindBytes(body, next_delimiter);
    if (at == npos) return Malformed("the multipart body holds no boundary line");
    at += next_delimiter.size();
  }
  FormBody read;
  for (;;) {
    // `at` stands just behind a delimiter.
    if (body.substr(at, 2) == "--") return read;
    while (at < body.size() && IsBlank(body[at])) ++at;
    // Blanks may follow a boundary before its CRLF; anything else is refused.
    if (body.substr(at, 2) != "\r\n") {
      return Malformed("a boundary line of the multipart body is not ended by CRLF");
    }
    at += 2;
    std::optional<std::string> disposition;
    std::string type;
    if (!ReadPartHeaders(body, &at, &disposition, &type)) {
      return Malformed("a part's header lines are not ended by CRLF and an empty line");
    }
    // The content runs up to the CRLF before the next delimiter, and that CRLF belongs to the
    // delimiter: "two\r\nlines\r\n--XY" yields "two\r\nlines".
    const size_t end = FindBytes(body, next_delimiter, at);
    if (end == npos) return Malformed("the multipart body ends without its closing boundary");
    // This is checked after the end has been found, so a body that is cut short reports the
    // missing closing boundary first. MediaType lower-cases, so "Form-Data" passes.
    if (!disposition || MediaType(*disposition) != "form-data") {
      return Malformed("a part of the multipart body has no Content-Disposition: form-data");
    }
    const std::optional<std::string> name = Parameter(*disposition, "name");
    if (!name) return Malformed("a part of the multipart body has no name");
    SentField field;
    field.name = UnescapeDispositionText(*name);
    const std::string_view content = body.substr(at, end - at);
    // A filename, even an empty one, makes the part a file. Only its name, type and size are kept,
    // never its bytes.
    if (const std::optional<std::string> filename = Parameter(*disposition, "filename")) {
      field.is_file = true;
      field.filename = UnescapeDispositionText(*filename);
      field.file_type = std::move(type);
      field.size = content.size();
    } else {
      field.value = std::string(content);
    }
    read.fields.push_back(std::move(field));
    // Steps past the delimiter; the loop then tells "--" (the end) from another part.
    at = end + next_delimiter.size();
  }
}

}  // namespace

std::vector<SentField> ReadUrlEncoded(std::string_view text) {
  std::vector<SentField> fields;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    // Without an "&", the whole remainder is the last pair.
    text.remove_prefix(amp == npos ? text.size() : amp + 1);
    // "&&" and a trailing "&" give empty pairs, which are skipped.
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    SentField field;
    field.name = FormDecode(pair.substr(0, eq));
    // Only the first "=" splits, so "a=b=c" gives a the value "b=c"; "flag" with no "=" keeps an
    // empty value.
    if (eq != npos) field.value = FormDecode(pair.substr(eq + 1));
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string MediaType(std::string_view content_type) {
  std::string type(TrimBlanks(content_type.substr(0, content_type.find(';'))));
  for (char& c : type) c = AsciiLower(c);
  return type;
}

FormBody ReadFormBody(std::string_view content_type, std::string_view body) {
  const std::string type = MediaType(content_type);
  // The comparison uses the lower-cased type without parameters, so a charset parameter or
  // capitals in the header do not matter.
  if (type == kUrlEncodedType) {
    FormBody read;
    read.fields = ReadUrlEncoded(body);
    return read;
  }
  if (type == kMultipartType) return ReadMultipart(content_type, body);
  FormBody unsupported;
  unsupported.outcome = FormBody::kUnsupportedType;
  unsupported.error = type.empty() ? "the form body has no Content-Type"
                                   : "the form body's type " + type + " is not one a form sends "
                                     "to the processor (" + std::string(kUrlEncodedType) +
                                     " or " + std::string(kMultipartType) + ")";
  return unsupported;
}

}  // namespace skelvane
