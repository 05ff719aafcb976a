// The copy the stand-in serves (only the processor's form actions change)
// and what the page's script would check in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/form_tag_rewrite.h"
#include "standin/page_checks.h"
#include "standin/served_copy.h"

namespace skelvane {
namespace {

const std::string kAddress(kProcessorAddress);

TEST(ServedCopy, OnlyTheProcessorsActionsChange) {
  struct Case {
    const char* what;
    std::string page;
    std::string served;
    size_t redirected;
  } cases[] = {
      {"double quotes", "<form action=\"" + kAddress + "\" method=post><input name=a></form>",
       "<form action=\"/T/submit\" method=post><input name=a></form>", 1},
      {"single quotes, upper-case name", "<FORM ACTION='" + kAddress + "'>",
       "<FORM ACTION='/T/submit'>", 1},
      {"unquoted", "<form action=" + kAddress + ">", "<form action=/T/submit>", 1},
      {"http and any case, blanks inside the quotes",
       "<form action=\" HTTP://WWW.Skelvane.COM/cgi-bin/process.cgi \">",
       "<form action=\"/T/submit\">", 1},
      {"two forms", "<form action=\"" + kAddress + "\"></form><form action=\"" + kAddress + "\">",
       "<form action=\"/T/submit\"></form><form action=\"/T/submit\">", 2},
      {"another action", "<form action=\"mail.php\">", "<form action=\"mail.php\">", 0},
      {"the address with a query", "<form action=\"" + kAddress + "?x=1\">",
       "<form action=\"" + kAddress + "?x=1\">", 0},
      {"inside another attribute",
       "<form title=\"action=" + kAddress + "\" data-action=\"" + kAddress + "\">",
       "<form title=\"action=" + kAddress + "\" data-action=\"" + kAddress + "\">", 0},
      {"a form in a comment", "<!-- <form action=\"" + kAddress + "\"> -->",
       "<!-- <form action=\"" + kAddress + "\"> -->", 0},
      {"a form in a script", "<script>w('<form action=\"" + kAddress + "\">')</script>",
       "<script>w('<form action=\"" + kAddress + "\">')</script>", 0},
      {"a link to the address", "<a href=\"" + kAddress + "\">x</a><form action=\"\">",
       "<a href=\"" + kAddress + "\">x</a><form action=\"\">", 0},
      {"the first action counts, as in browsers",
       "<form action=\"a.cgi\" action=\"" + kAddress + "\">",
       "<form action=\"a.cgi\" action=\"" + kAddress + "\">", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ServedCopy copy = MakeServedCopy(c.page, "/T/submit");
    EXPECT_EQ(copy.text, c.served);
    EXPECT_EQ(copy.forms_redirected, c.redirected);
    EXPECT_EQ(ProcessorForms(c.page).size(), c.redirected);
  }
}

TEST(PageChecks, RulesCharsetAndFieldsCheckedOnTheirFirstValue) {
  const std::string page =
      "<html><head><meta charset=\"windows-1251\"><script>/*\r\n"
      "//SKDATA:agree^0^1^0^0^Tick it:;email^1^0^Bad:;\r\n*/</script></head><body>\r\n"
      "<form action=\"" + kAddress + "\">\r\n"
      "<input type=checkbox name=agree value=yes><INPUT TYPE=\"Radio\" name='size'>\r\n"
      "<input type=text name=email><input name=plain>\r\n"
      "<select name=topics multiple><option>a</select><select name=one><option>a</select>\r\n"
      "<!-- <input type=checkbox name=commented> -->\r\n"
      "<input type=checkbox name=agree value=also>\r\n"
      "</form>\r\n"
      "<input type=checkbox name=after>\r\n"
      "<form action=\"other.cgi\"><input type=radio name=elsewhere></form></body></html>";
  const PageChecks checks = ReadPageChecks(page);
  EXPECT_EQ(checks.charset, "windows-1251");
  EXPECT_EQ(checks.rules, (std::vector<std::string>{"agree^0^1^0^0^Tick it", "email^1^0^Bad"}));
  EXPECT_EQ(checks.first_value_names, (std::vector<std::string>{"agree", "size", "topics"}));
}

}  // namespace
}  // namespace skelvane
