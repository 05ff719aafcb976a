// A submitted form read into its fields, in the order the browser sent
// them. Browsers encode names and values in the page's character set, so
// they stay bytes here; nothing is decoded to text.
//
//   ReadUrlEncoded("a=1&b=x+y&a=%E9&flag&&c=")
//     -> a "1", b "x y", a "\xE9", flag "", c ""
//
//   ReadFormBody("multipart/form-data; boundary=XY",
//                "--XY\r\n"
//                "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
//                "two\r\nlines\r\n"
//                "--XY\r\n"
//                "Content-Disposition: form-data; name=\"cv\"; filename=\"cv.pdf\"\r\n"
//                "Content-Type: application/pdf\r\n\r\n"
//                "%PDF-1.4...\r\n"
//                "--XY--\r\n")
//     -> note "two\r\nlines"; cv: file "cv.pdf", type "application/pdf",
//        size 11 (its content is not kept)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

struct SentField {
  std::string name;
  std::string value;       // as sent; empty for a file
  bool is_file = false;    // a file part of a multipart body
  std::string filename;    // the file's name as sent; "" when none was chosen
  std::string file_type;   // its Content-Type, or ""
  size_t size = 0;         // its content's length in bytes
};

inline constexpr std::string_view kUrlEncodedType = "application/x-www-form-urlencoded";
inline constexpr std::string_view kMultipartType = "multipart/form-data";

struct FormBody {
  enum Outcome { kRead, kUnsupportedType, kMalformed };
  Outcome outcome = kRead;
  std::string error;               // but for kRead: what is wrong, in plain words
  std::vector<SentField> fields;   // kRead only
};

// The fields of an application/x-www-form-urlencoded body or a GET's
// query, as browsers' form readers take them: pairs split at "&", empty
// pairs skipped, the name up to the first "=" (a pair without "=" is a
// name with an empty value), then FormDecode (standin/percent.h). Never
// fails.
[[nodiscard]] std::vector<SentField> ReadUrlEncoded(std::string_view text);

// The media type of a Content-Type without its parameters, in lower case:
// " Multipart/Form-Data ; boundary=x" -> "multipart/form-data".
[[nodiscard]] std::string MediaType(std::string_view content_type);

// A POST body by its Content-Type: application/x-www-form-urlencoded, or
// multipart/form-data (RFC 7578) whose boundary, quoted or not, comes from
// the Content-Type. Parts are delimited by CRLF "--" boundary, the last by
// CRLF "--" boundary "--"; text before the first delimiter and after the
// last is passed over. Each part needs a header Content-Disposition:
// form-data with a name; a filename parameter (even empty) makes it a file.
// In names and filenames "%22", "%0D" and "%0A" stand for the quote, CR and
// LF, as browsers write them. kMalformed: no boundary, a missing closing
// delimiter, header lines not ended by CRLF, a part without a name;
// kUnsupportedType: any other media type (text/plain, none).
[[nodiscard]] FormBody ReadFormBody(std::string_view content_type, std::string_view body);

}  // namespace skelvane
