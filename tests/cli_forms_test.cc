// skelvane-cli forms: the page's forms as lines and as JSON, and the JSON
// of the three listings read back over the real pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "json_reader.h"
#include "page/form_numbering.h"

namespace skelvane {
namespace {

using CliFormsTest = CliFixture;

TEST_F(CliFormsTest, Forms) {
  CliRun r = Cli({"forms", page_});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "1\t<form name=\"a\" action=\"a.cgi\">\n2\t<form name=\"b\">\n");
}

// Forms in numbering order ("<form" before "<FORM"), with offsets and
// lines counted in page order; tag texts whole, line breaks and all.
TEST_F(CliFormsTest, JsonForms) {
  const std::string page =
      "<html><head></head><body>\r\n"
      "<FORM name=upper><input name=u></FORM>\r\n"
      "<form name=\"caf\xE9\"\r\n  action=\"a.cgi\">\r\n"
      "<input name=\"two\nlines\"><input name=\"\xC3\xA9t\xC3\xA9\"></form>\r\n"
      "</body></html>";
  const std::string path = dir_.Write("forms.htm", page);
  const size_t lower = page.find("<form"), upper = page.find("<FORM");
  const CliRun r = Cli({"forms", path, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"forms\": [\n"
            "    {\"number\": 1, \"tag\": \"<form name=\\\"caf\\udce9\\\"\\r\\n  action=\\\"a.cgi\\\">\", "
            "\"offset\": " + std::to_string(lower) + ", \"line\": 3},\n"
            "    {\"number\": 2, \"tag\": \"<FORM name=upper>\", \"offset\": " +
                std::to_string(upper) + ", \"line\": 2}\n"
            "  ]\n"
            "}\n");
  // The plain listing stays one line per form, as it always was.
  EXPECT_EQ(Cli({"forms", path}).out,
            "1\t<form name=\"caf\xE9\"\r\n  action=\"a.cgi\">\n2\t<FORM name=upper>\n");
}

// Every real page: the JSON documents read back to exactly what the
// plain listings and the page hold.
TEST(CliJson, RealPagesReadBack) {
  const std::filesystem::path folder = std::filesystem::path(SKELVANE_REAL_PAGES) / "pages";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  size_t pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    const std::string bytes = TempDir::Read(path);
    const std::vector<FormTag> forms = NumberForms(bytes);
    const CliRun plain = Cli({"forms", path});
    const CliRun json = Cli({"forms", path, "--json"});
    ASSERT_EQ(json.code, plain.code);
    if (forms.empty()) continue;
    ++pages;
    const std::optional<JsonValue> doc = JsonReader::Read(json.out);
    ASSERT_TRUE(doc.has_value()) << json.out;
    const std::vector<JsonValue>& items = doc->operator[]("forms").items;
    ASSERT_EQ(items.size(), forms.size());
    for (size_t i = 0; i < forms.size(); ++i) {
      const std::string tag(FormTagText(bytes, forms[i]));
      EXPECT_EQ(items[i]["number"].text, std::to_string(i + 1));
      EXPECT_EQ(items[i]["tag"].text, tag);
      EXPECT_EQ(items[i]["offset"].text, std::to_string(forms[i].lt));
      const std::string before = bytes.substr(0, forms[i].lt);
      EXPECT_EQ(items[i]["line"].text,
                std::to_string(std::count(before.begin(), before.end(), '\n') + 1));
    }
    const CliRun fields = Cli({"fields", path, "--json"});
    const std::optional<JsonValue> names = JsonReader::Read(fields.out);
    ASSERT_TRUE(names.has_value()) << fields.out;
    std::string listed;
    for (const JsonValue& name : names->operator[]("fields").items) listed += name.text + "\n";
    EXPECT_EQ(listed, Cli({"fields", path}).out);
    const CliRun rules = Cli({"rules", path, "--json"});
    const std::optional<JsonValue> stored = JsonReader::Read(rules.out);
    ASSERT_TRUE(stored.has_value()) << rules.out;
    std::string rule_lines;
    for (const JsonValue& rule : stored->operator[]("rules").items) {
      rule_lines += rule["rule"].text + "\n";
    }
    EXPECT_EQ(rule_lines, Cli({"rules", path}).out);
  }
  EXPECT_GE(pages, 30u);
}

}  // namespace
}  // namespace skelvane
