// skelvane-cli rules: the stored rules as lines, as the wizard lists them
// and as JSON.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"
#include "json_reader.h"

namespace skelvane {
namespace {

using CliRulesTest = CliFixture;

// The plain listing shows each stored rule without its closing ':'; --display shows the field with
// its type's name, 1 as email and 2 as number sequence.
TEST_F(CliRulesTest, Rules) {
  EXPECT_EQ(Cli({"rules", page_}).out, "email^1^0^Bad address\nzip^2^5^9^-^0^Bad zip\n");
  EXPECT_EQ(Cli({"rules", page_, "--display"}).out, "email (email)\nzip (number sequence)\n");
}

// Values as the page's script reads them: numbers as numbers, BLANK true
// when it is 1, a value the rule lacks empty; an unknown type has none.
TEST_F(CliRulesTest, JsonRules) {
  // Type 0 carries min, max and blank; type 1 only blank; type 2 min, max, punct and blank; type 3
  // min, max and blank. "007" reads as 7, max "abc" as 0, blank "1.0" as true, while min "-1.50"
  // keeps its text. Type 7 gets null and no values, and "short^1", which lacks blank and message,
  // gets false and "".
  const std::string page = dir_.Write(
      "rules.htm",
      "<head><script>/*\r\n//SKDATA:name^0^2^40^0^Your name:;email^1^1^Bad address:;"
      "phone^2^007^15^-( )^0^Bad \"phone\":;qty^3^-1.50^abc^1.0^Qty:;odd^7^x:;short^1:;\r\n"
      "*/</script></head><form><input name=name></form>");
  const CliRun r = Cli({"rules", page, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n  \"rules\": [\n"
            "    {\"rule\": \"name^0^2^40^0^Your name\", \"display\": \"name (filled-in)\", "
            "\"field\": \"name\", \"type\": \"filled-in\", \"min\": 2, \"max\": 40, "
            "\"blank\": false, \"message\": \"Your name\"},\n"
            "    {\"rule\": \"email^1^1^Bad address\", \"display\": \"email (email)\", "
            "\"field\": \"email\", \"type\": \"email\", \"blank\": true, "
            "\"message\": \"Bad address\"},\n"
            "    {\"rule\": \"phone^2^007^15^-( )^0^Bad \\\"phone\\\"\", "
            "\"display\": \"phone (number sequence)\", \"field\": \"phone\", "
            "\"type\": \"number sequence\", \"min\": 7, \"max\": 15, \"punct\": \"-( )\", "
            "\"blank\": false, \"message\": \"Bad \\\"phone\\\"\"},\n"
            "    {\"rule\": \"qty^3^-1.50^abc^1.0^Qty\", \"display\": \"qty (number value)\", "
            "\"field\": \"qty\", \"type\": \"number value\", \"min\": -1.50, \"max\": 0, "
            "\"blank\": true, \"message\": \"Qty\"},\n"
            "    {\"rule\": \"odd^7^x\", \"display\": \"odd\", \"field\": \"odd\", \"type\": null},\n"
            "    {\"rule\": \"short^1\", \"display\": \"short (email)\", \"field\": \"short\", "
            "\"type\": \"email\", \"blank\": false, \"message\": \"\"}\n"
            "  ]\n}\n");
  // The same output must also parse with the tests' own JSON reader.
  EXPECT_TRUE(JsonReader::Read(r.out).has_value());
  const std::string bare = dir_.Write("bare.htm", "<form></form>");
  // A page with no stored rules gives an empty rules array.
  EXPECT_EQ(Cli({"rules", bare, "--json"}).out, "{\n  \"rules\": []\n}\n");
}

}  // namespace
}  // namespace skelvane
