// skelvane-cli fields: the field names of the chosen form, as lines and
// as JSON.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace skelvane {
namespace {

using namespace std::string_literals;

using CliFieldsTest = CliFixture;

// "fields" prints one name per line; with no --select it lists form 1 (email and zip), and a form
// number past the page's count exits 2 with empty standard output and a message naming the missing
// form.
TEST_F(CliFieldsTest, FieldsOfTheChosenForm) {
  EXPECT_EQ(Cli({"fields", page_}).out, "email\nzip\n");
  EXPECT_EQ(Cli({"fields", page_, "--select", "2"}).out, "note\n");
  CliRun missing = Cli({"fields", page_, "--select", "3"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no form 3"), std::string::npos);
  // With one form the choice is never asked for.
  std::string one = dir_.Write("one.htm", "<form><input name=x></form>");
  // A page with a single form ignores --select, so asking for form 3 of a one-form page still
  // lists x.
  EXPECT_EQ(Cli({"fields", one, "--select", "3"}).out, "x\n");
}

TEST_F(CliFieldsTest, JsonFields) {
  // The s suffix keeps the zero byte inside the literal; form a's names hold a line break, a valid
  // UTF-8 sequence, and a lone byte followed by a zero byte.
  const std::string page = dir_.Write(
      "fields.htm",
      "<head></head><form name=a><input name=\"two\nlines\"><input name=\"\xC3\xA9t\xC3\xA9\">"
      "<input name=\"\xE9\0x\"></form><form name=b><input name=z></form>"s);
  struct Case {
    std::string select;
    std::string json;
  } cases[] = {
      {"1", "{\n  \"form\": 1,\n  \"fields\": [\n    \"two\\nlines\",\n    \"\xC3\xA9t\xC3\xA9\",\n"
            "    \"\\udce9\\u0000x\"\n  ]\n}\n"},
      {"2", "{\n  \"form\": 2,\n  \"fields\": [\n    \"z\"\n  ]\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    const CliRun r = Cli({"fields", page, "--select", c.select, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.json);
  }
  // A form without inputs still gives a document, with an empty fields array rather than an error.
  const std::string no_fields = dir_.Write("empty.htm", "<form></form>");
  EXPECT_EQ(Cli({"fields", no_fields, "--json"}).out, "{\n  \"form\": 1,\n  \"fields\": []\n}\n");
}

}  // namespace
}  // namespace skelvane
