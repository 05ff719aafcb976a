// A submission read against its page's rules: the account field, each
// warning, the bypassed checks; and the report page made of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/form_body.h"
#include "standin/report_page.h"
#include "standin/submission.h"
#include "test_text.h"

namespace skelvane {
namespace {

using W = SubmissionWarning;

std::vector<W::Kind> Kinds(const Submission& s) {
  std::vector<W::Kind> kinds;
  for (const W& w : s.warnings) kinds.push_back(w.kind);
  return kinds;
}

std::vector<std::string> WarnedFields(const Submission& s, W::Kind kind) {
  std::vector<std::string> fields;
  for (const W& w : s.warnings) {
    if (w.kind == kind) fields.push_back(w.field);
  }
  return fields;
}

Submission Post(const std::string& body, const PageChecks& page = {}) {
  return ReadSubmission("POST", std::string(kUrlEncodedType), ReadUrlEncoded(body), page);
}

TEST(Submission, AccountAndFormNumberFromTheHiddenField) {
  struct Case {
    std::string body;
    std::string account;
    std::string form_number;
    bool account_accepted;
    bool form_number_accepted;
    std::vector<W::Kind> warnings;
  } cases[] = {
      {"skelvane=12864-1", "12864", "1", true, true, {}},
      {"a=1&skelvane=99999-10&b=2", "99999", "10", true, true, {}},
      {"skelvane=12863-1", "12863", "1", false, true, {W::kAccountRefused}},
      {"skelvane=100000-1", "100000", "1", false, true, {W::kAccountRefused}},
      {"skelvane=12864x-1", "12864x", "1", false, true, {W::kAccountRefused}},
      {"skelvane=12864-11", "12864", "11", true, false, {W::kFormNumberRefused}},
      {"skelvane=12864-0", "12864", "0", true, false, {W::kFormNumberRefused}},
      {"skelvane=12864-1-2", "12864", "1-2", true, false, {W::kFormNumberRefused}},
      {"skelvane=12864", "12864", "", true, false, {W::kFormNumberRefused}},
      {"skelvane=", "", "", false, false, {W::kAccountRefused, W::kFormNumberRefused}},
      {"skelvane=23456-2&skelvane=12864-1", "23456", "2", true, true, {W::kSeveralAccountFields}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Submission s = Post(c.body);
    EXPECT_TRUE(s.has_account_field);
    EXPECT_EQ(s.account_id, c.account);
    EXPECT_EQ(s.form_number, c.form_number);
    EXPECT_EQ(s.account_accepted, c.account_accepted);
    EXPECT_EQ(s.form_number_accepted, c.form_number_accepted);
    EXPECT_EQ(Kinds(s), c.warnings);
  }
  const Submission none = Post("Skelvane=12864-1&a=1");  // names compare byte for byte
  EXPECT_FALSE(none.has_account_field);
  EXPECT_FALSE(none.account_accepted);
  EXPECT_EQ(Kinds(none), std::vector<W::Kind>{W::kNoAccountField});
}

TEST(Submission, MethodEncodingAndFieldsAsSent) {
  SentField file;
  file.name = "cv";
  file.is_file = true;
  file.filename = "cv.pdf";
  file.size = 7;
  std::vector<SentField> fields = ReadUrlEncoded("skelvane=12864-1&a=1&a=2");
  fields.push_back(file);
  const Submission s = ReadSubmission("POST", std::string(kMultipartType), fields, {});
  EXPECT_EQ(s.method, "POST");
  EXPECT_EQ(s.encoding, kMultipartType);
  ASSERT_EQ(s.fields.size(), 4u);
  EXPECT_EQ(s.fields[1].value, "1");
  EXPECT_EQ(s.fields[2].value, "2");  // several values of one name stay apart
  EXPECT_EQ(s.fields[3].filename, "cv.pdf");
  EXPECT_TRUE(s.warnings.empty());

  const Submission get = ReadSubmission("GET", std::string(kUrlEncodedType),
                                        ReadUrlEncoded("skelvane=12864-1"), {});
  EXPECT_EQ(Kinds(get), std::vector<W::Kind>{W::kSentWithGet});
}

TEST(Submission, ValidationBypassedPerRuleType) {
  struct Case {
    std::string rule;
    std::string sent;  // the body after the account field
    bool bypassed;
  } cases[] = {
      {"n^0^2^5^0^m", "n=abc", false},
      {"n^0^2^5^0^m", "n=a", true},
      {"n^0^2^5^0^m", "n=+++", true},        // blanks only: empty after trimming
      {"n^0^2^5^1^m", "n=", false},
      {"n^0^1^3^0^m", "n=a%0D%0Ab", false},  // the field held "a\nb": 3 characters
      {"e^1^0^m", "e=ann%40example.org", false},
      {"e^1^0^m", "e=ann%40example", true},
      {"p^2^5^9^-^0^m", "p=12-345", false},
      {"p^2^5^9^-^0^m", "p=12-34", true},
      {"p^2^5^9^-^0^m", "p=12%2F345", true},
      {"q^3^1^10^0^m", "q=10", false},
      {"q^3^1^10^0^m", "q=10.5", true},
      {"q^3^1^10^0^m", "q=ten", true},
      // Every value of a text field is checked; the first failing one is named.
      {"n^0^1^0^0^m", "n=x&n=&n=y", true},
      {"n^0^1^0^0^m", "n=x&n=y", false},
      // Check boxes and radio buttons answer with their first ticked value.
      {"agree^0^2^0^0^m", "agree=yes&agree=n", false},
      {"agree^0^2^0^0^m", "agree=n&agree=yes", true},
      {"agree^0^1^0^0^m", "", true},         // nothing ticked: "" fails
      {"agree^0^1^0^1^m", "", false},        // unless blank is allowed
      {"topics^0^1^0^0^m", "topics=a&topics=", false},
  };
  PageChecks page;
  page.first_value_names = {"agree", "topics"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule + " with " + c.sent);
    page.rules = {c.rule};
    const Submission s = Post("skelvane=12864-1&" + c.sent, page);
    const std::string field = c.rule.substr(0, c.rule.find('^'));
    EXPECT_EQ(WarnedFields(s, W::kValidationBypassed),
              c.bypassed ? std::vector<std::string>{field} : std::vector<std::string>{});
    EXPECT_TRUE(WarnedFields(s, W::kRuleFieldNotSent).empty());
  }
}

TEST(Submission, BypassNamesTheValueAndThePagesMessage) {
  PageChecks page;
  page.rules = {"qty^3^1^9^0^Order 1 to 9.", "n^0^1^0^0^"};
  const Submission s = Post("skelvane=12864-1&qty=%3Cb%3E&n=", page);
  ASSERT_EQ(s.warnings.size(), 2u);
  EXPECT_NE(s.warnings[0].text.find("\"qty\" was sent as \"<b>\""), std::string::npos);
  EXPECT_NE(s.warnings[0].text.find("(number value)"), std::string::npos);
  EXPECT_NE(s.warnings[0].text.find("would have said: \"Order 1 to 9.\""), std::string::npos);
  EXPECT_EQ(s.warnings[1].text.find("would have said"), std::string::npos);
}

TEST(Submission, ValuesAreReadInThePagesCharacterSet) {
  PageChecks page;
  page.rules = {"name^0^1^2^0^m"};
  // Two characters in Shift_JIS, four bytes.
  const std::string body = "skelvane=12864-1&name=%93%FA%96%7B";
  page.charset = "Shift_JIS";
  EXPECT_TRUE(WarnedFields(Post(body, page), W::kValidationBypassed).empty());
  page.charset = "windows-1252";
  EXPECT_EQ(WarnedFields(Post(body, page), W::kValidationBypassed),
            std::vector<std::string>{"name"});
}

TEST(Submission, AFileFieldIsCheckedAsTheScriptSeesIt) {
  PageChecks page;
  page.rules = {"cv^0^1^0^0^m", "photo^0^1^15^0^m"};
  SentField cv;
  cv.name = "cv";
  cv.is_file = true;  // no file chosen
  SentField photo;
  photo.name = "photo";
  photo.is_file = true;
  photo.filename = "me.jpg";  // "C:\fakepath\me.jpg": 18 characters
  std::vector<SentField> fields = ReadUrlEncoded("skelvane=12864-1");
  fields.push_back(cv);
  fields.push_back(photo);
  const Submission s = ReadSubmission("POST", std::string(kMultipartType), fields, page);
  EXPECT_EQ(WarnedFields(s, W::kValidationBypassed), (std::vector<std::string>{"cv", "photo"}));
}

TEST(Submission, RuleFieldsNotSentAreToldOnce) {
  PageChecks page;
  page.rules = {"zip^2^5^5^^0^m", "zip^0^5^5^0^m", "email^1^0^m", "odd^7^x", "^0^1^0^0^m",
                "agree^0^1^0^1^m"};
  page.first_value_names = {"agree"};
  const Submission s = Post("skelvane=12864-1&email=a%40b.co", page);
  EXPECT_EQ(Kinds(s), std::vector<W::Kind>{W::kRuleFieldNotSent});
  EXPECT_EQ(s.warnings[0].field, "zip");
  EXPECT_NE(s.warnings[0].text.find("\"zip\""), std::string::npos);
}

TEST(Submission, WarningKindsHaveNamesOfTheirOwn) {
  std::vector<std::string_view> names;
  for (W::Kind kind : {W::kNoAccountField, W::kSeveralAccountFields, W::kAccountRefused,
                       W::kFormNumberRefused, W::kSentWithGet, W::kRuleFieldNotSent,
                       W::kValidationBypassed}) {
    const std::string_view name = WarningKindName(kind);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
    names.push_back(name);
  }
}

TEST(ReportPage, EverythingTheProcessorWouldReceiveEscaped) {
  PageChecks page;
  std::vector<SentField> fields =
      ReadUrlEncoded("skelvane=12864-1&%3Ci%3En=%3Cscript%3Ealert(1)%3C%2Fscript%3E&e=&"
                     "q=%22%27%26");
  SentField file;
  file.name = "cv";
  file.is_file = true;
  file.filename = "<x>.pdf";
  file.file_type = "application/pdf";
  file.size = 2048;
  fields.push_back(file);
  page.rules = {"<i>n^0^50^0^0^m"};
  const Submission s = ReadSubmission("POST", std::string(kMultipartType), fields, page);
  const std::string html = ReportPage(s, "windows-1252", "/T/order%20form.htm");

  for (const char* expected :
       {"<!DOCTYPE html>", "<html lang=\"en\">", "<meta charset=\"windows-1252\">",
        "<title>What the processor would receive</title>",
        "<h1>What the processor would receive</h1>", "12864 (the processor accepts it)",
        "<dd>POST</dd>", "<dd>multipart/form-data</dd>",
        "<th scope=\"col\">Name</th><th scope=\"col\">Value</th>",
        "<th scope=\"row\" dir=\"auto\">&lt;i&gt;n</th>"
        "<td dir=\"auto\">&lt;script&gt;alert(1)&lt;/script&gt;</td>",
        "<span class=\"none\">empty</span>", "&quot;&#39;&amp;",
        "file <span dir=\"auto\">&lt;x&gt;.pdf</span>, 2048 bytes, application/pdf",
        "<li>&quot;&lt;i&gt;n&quot; was sent as &quot;&lt;script&gt;",
        "<a href=\"/T/order%20form.htm\">Back to the page</a>"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(html.find(expected), std::string::npos);
  }
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_EQ(Count(html, "<tr><th scope=\"row\""), 5u);
}

TEST(ReportPage, RefusedAccountAndNoWarnings) {
  const std::string refused = ReportPage(Post("skelvane=123-12"), "UTF-8", "/T/p.htm");
  EXPECT_EQ(Count(refused, "(the processor does not accept it)"), 2u);
  const std::string none = ReportPage(Post("a=1"), "UTF-8", "/T/p.htm");
  EXPECT_NE(none.find("none: the form sent no account field"), std::string::npos);
  const std::string clean = ReportPage(Post("skelvane=12864-1"), "UTF-8", "/T/p.htm");
  EXPECT_NE(clean.find("<h2>Warnings</h2>\n<p>None.</p>"), std::string::npos);
}

}  // namespace
}  // namespace skelvane
