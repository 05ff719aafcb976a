// Submitted bodies read into fields: percent-encoding, urlencoded bodies
// and queries, multipart bodies and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/form_body.h"
#include "standin/percent.h"

namespace skelvane {
namespace {

using namespace std::string_literals;

// A field as one comparable line: "name=value" or "name:file(name,type,size)".
std::string Shown(const SentField& f) {
  if (!f.is_file) return f.name + "=" + f.value;
  return f.name + ":file(" + f.filename + "," + f.file_type + "," + std::to_string(f.size) + ")";
}

std::vector<std::string> Shown(const std::vector<SentField>& fields) {
  std::vector<std::string> out;
  for (const SentField& f : fields) out.push_back(Shown(f));
  return out;
}

TEST(Percent, EncodesAllButUnreservedAndDecodesOnce) {
  EXPECT_EQ(PercentEncode("order form.htm"), "order%20form.htm");
  EXPECT_EQ(PercentEncode("caf\xE9/a~b_c-d.e"), "caf%E9%2Fa~b_c-d.e");
  EXPECT_EQ(PercentEncode("\0%"s), "%00%25");
  struct Case {
    std::string text;
    std::optional<std::string> decoded;
  } cases[] = {
      {"a%2Fb", "a/b"},       {"%2541", "%41"},   {"%e9%E9", "\xE9\xE9"},
      {"%00", "\0"s},         {"plain+", "plain+"}, {"%4", std::nullopt},
      {"%zz", std::nullopt},  {"a%", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PercentDecode(c.text), c.decoded);
  }
  // Every byte comes back.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(PercentDecode(PercentEncode(all)), all);
}

TEST(ReadUrlEncoded, PairsInOrderAsBrowsersFormReadersTakeThem) {
  struct Case {
    std::string text;
    std::vector<std::string> fields;
  } cases[] = {
      {"a=1&b=x+y", {"a=1", "b=x y"}},
      {"a=%41%2B%2b", {"a=A++"}},
      {"flag&b=", {"flag=", "b="}},
      {"&&a=1&", {"a=1"}},
      {"=v&a=b=c", {"=v", "a=b=c"}},
      {"p=100%&q=%zz&r=%4&s=%", {"p=100%", "q=%zz", "r=%4", "s=%"}},
      {"n%20ame=caf%E9", {"n ame=caf\xE9"}},
      {"a=1&a=2&a=", {"a=1", "a=2", "a="}},
      {"t=a%0D%0Ab", {"t=a\r\nb"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Shown(ReadUrlEncoded(c.text)), c.fields);
  }
  const FormBody body = ReadFormBody("Application/X-WWW-Form-Urlencoded; charset=UTF-8", "a=1");
  EXPECT_EQ(body.outcome, FormBody::kRead);
  EXPECT_EQ(Shown(body.fields), std::vector<std::string>{"a=1"});
}

TEST(MediaType, LowerCaseWithoutParameters) {
  EXPECT_EQ(MediaType(" Multipart/Form-Data ; boundary=x"), "multipart/form-data");
  EXPECT_EQ(MediaType("text/plain"), "text/plain");
  EXPECT_EQ(MediaType(""), "");
}

std::string Part(const std::string& disposition, const std::string& content,
                 const std::string& extra_headers = "") {
  return "Content-Disposition: " + disposition + "\r\n" + extra_headers + "\r\n" + content;
}

TEST(ReadFormBody, MultipartParts) {
  struct Case {
    const char* what;
    std::string type;
    std::string body;
    std::vector<std::string> fields;
  } cases[] = {
      {"text parts and a file, content kept whole",
       "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; name=\"note\"", "two\r\nlines\nand a bare LF\r\n") +
           "\r\n--XY\r\n" +
           Part("form-data; name=\"cv\"; filename=\"cv.pdf\"", "%PDF\r\n--X\r\n",
                "Content-Type: application/pdf\r\n") +
           "\r\n--XY\r\n" + Part("form-data; name=\"empty\"", "") + "\r\n--XY--\r\n",
       {"note=two\r\nlines\nand a bare LF\r\n", "cv:file(cv.pdf,application/pdf,11)", "empty="}},
      {"quoted boundary with a blank, more parameters behind it",
       "multipart/form-data; boundary=\"a b\"; charset=utf-8",
       "--a b\r\n" + Part("form-data; name=x", "1") + "\r\n--a b--",
       {"x=1"}},
      {"unquoted boundary with a parameter behind it",
       "multipart/form-data; boundary=XY; charset=utf-8",
       "--XY\r\n" + Part("form-data; name=x", "1") + "\r\n--XY--",
       {"x=1"}},
      {"preamble, transport padding and epilogue passed over",
       "multipart/form-data; boundary=XY",
       "preamble\r\n--XY \t\r\n" + Part("form-data; name=\"x\"", "1") + "\r\n--XY--\r\nepilogue",
       {"x=1"}},
      {"no file chosen: a file part without name or content",
       "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; name=\"cv\"; filename=\"\"", "",
                         "Content-Type: application/octet-stream\r\n") +
           "\r\n--XY--\r\n",
       {"cv:file(,application/octet-stream,0)"}},
      {"quote, CR and LF in names as browsers escape them; header names in any case",
       "multipart/form-data; boundary=XY",
       "--XY\r\ncontent-DISPOSITION: Form-Data; NAME=\"a%22b%0D%0Ac;d\"; "
       "filename=\"x%22y.txt\"\r\n\r\nz\r\n--XY--",
       {"a\"b\r\nc;d:file(x\"y.txt,,1)"}},
      {"the same name twice, in order",
       "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; name=\"a\"", "1") + "\r\n--XY\r\n" +
           Part("form-data; name=\"a\"", "2") + "\r\n--XY--",
       {"a=1", "a=2"}},
      {"bytes kept, NUL included",
       "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; name=\"a\"", "caf\xE9\0"s) + "\r\n--XY--",
       {"a=caf\xE9\0"s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormBody body = ReadFormBody(c.type, c.body);
    EXPECT_EQ(body.outcome, FormBody::kRead) << body.error;
    EXPECT_EQ(Shown(body.fields), c.fields);
  }
}

TEST(ReadFormBody, RefusesWhatIsNotAWholeFormBody) {
  const std::string good = "--XY\r\n" + Part("form-data; name=\"a\"", "1") + "\r\n--XY--\r\n";
  struct Case {
    const char* what;
    std::string type;
    std::string body;
    FormBody::Outcome outcome;
    std::string error;
  } cases[] = {
      {"no boundary", "multipart/form-data", good, FormBody::kMalformed, "names no boundary"},
      {"an empty boundary", "multipart/form-data; boundary=\"\"", good, FormBody::kMalformed,
       "names no boundary"},
      {"a boundary of 71 bytes", "multipart/form-data; boundary=" + std::string(71, 'b'), good,
       FormBody::kMalformed, "names no boundary"},
      {"no boundary line in the body", "multipart/form-data; boundary=QQ", good,
       FormBody::kMalformed, "holds no boundary line"},
      {"no closing boundary", "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; name=\"a\"", "1"), FormBody::kMalformed,
       "without its closing boundary"},
      {"cut inside the headers", "multipart/form-data; boundary=XY",
       "--XY\r\nContent-Disposition: form-data; name=\"a\"", FormBody::kMalformed,
       "header lines are not ended"},
      {"LF line ends", "multipart/form-data; boundary=XY",
       "--XY\nContent-Disposition: form-data; name=\"a\"\n\n1\n--XY--\n", FormBody::kMalformed,
       "not ended by CRLF"},
      {"LF after the header lines", "multipart/form-data; boundary=XY",
       "--XY\r\nContent-Disposition: form-data; name=\"a\"\n\n1\r\n--XY--",
       FormBody::kMalformed, "header lines are not ended"},
      {"LF in front of a delimiter", "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; name=\"a\"", "1") + "\n--XY--", FormBody::kMalformed,
       "without its closing boundary"},
      {"a part without Content-Disposition", "multipart/form-data; boundary=XY",
       "--XY\r\nContent-Type: text/plain\r\n\r\n1\r\n--XY--", FormBody::kMalformed,
       "no Content-Disposition"},
      {"a part that is not form-data", "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("attachment; name=\"a\"", "1") + "\r\n--XY--", FormBody::kMalformed,
       "no Content-Disposition"},
      {"a part without a name", "multipart/form-data; boundary=XY",
       "--XY\r\n" + Part("form-data; filename=\"a.txt\"", "1") + "\r\n--XY--",
       FormBody::kMalformed, "has no name"},
      {"text/plain", "text/plain", "a=1\r\n", FormBody::kUnsupportedType, "text/plain"},
      {"no type", "", "a=1", FormBody::kUnsupportedType, "no Content-Type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormBody body = ReadFormBody(c.type, c.body);
    EXPECT_EQ(body.outcome, c.outcome);
    EXPECT_NE(body.error.find(c.error), std::string::npos) << body.error;
    EXPECT_TRUE(body.fields.empty());
  }
}

}  // namespace
}  // namespace skelvane
