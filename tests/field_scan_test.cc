#include "page/field_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

struct ScanCase {
  const char* name;
  std::string form_text;
  std::vector<std::string> fields;
};

void RunCases(std::initializer_list<ScanCase> cases) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScanFields(c.form_text), c.fields);
  }
}

TEST(ScanFields, TagsAndTypes) {
  RunCases({
      {"text input", "<form><input type='text' name='email'>", {"email"}},
      {"name before type, unquoted", "<form><input name=email type=text>", {"email"}},
      {"upper case", "<FORM><INPUT TYPE='TEXT' NAME='x'>", {"x"}},
      {"radio in any case", "<form><input Type='Radio' name='r'>", {}},
      {"unlisted types",
       "<form><input type='checkbox' name='c'><input type='hidden' name='h'>"
       "<input type=submit name=s><input type=IMAGE name=i><input type=reset name=r>"
       "<input type=button name=b>",
       {}},
      {"no type", "<form><input name='a'>", {"a"}},
      {"password and file", "<form><input type=password name=p><input type=file name=f>", {"p", "f"}},
      {"type without closing quote is listed", "<form><input name=a type='hidden>", {"a"}},
      {"select once, options add nothing",
       "<form><select name='size'><option value='s' name='o'>Small</option></select>",
       {"size"}},
      {"textarea", "<form><textarea Name='c' rows=4></textarea>", {"c"}},
      {"spelling with blank", "<form><textarea name = 'd'>", {"d"}},
      {"spelling not tried", "<form><select Name = 'x'>", {}},
      {"longer tag name counts", "<form><inputx name=a>", {"a"}},
  });
}

TEST(ScanFields, NamesAndOrder) {
  RunCases({
      {"duplicates once", "<form><input name=a><input name=a>", {"a"}},
      {"case matters", "<form><input name=Email><input name=email>", {"Email", "email"}},
      {"first occurrence order", "<form><input name=c><input name=a><input name=b><input name=a>",
       {"c", "a", "b"}},
      {"quoted blank kept", "<form><input type='text' name='a b'>", {"a b"}},
      {"unquoted ends at blank", "<form><input type=text name=a b>", {"a"}},
      {"empty name", "<form><input type='text' name=''>", {""}},
      {"white space after equals", "<form><input name=\t\"q\"><input name=\nr>", {"q", "r"}},
      {"only blanks after equals", "<form><input name=  >", {""}},
      {"bytes kept", "<form><input name=\"caf\xe9[]\">", {"caf\xe9[]"}},
  });
}

TEST(ScanFields, WholeAttributeNamesOnly) {
  RunCases({
      {"data-name is not a name", "<form><input type='text' data-name='d' name='n'>", {"n"}},
      {"only data-name", "<form><input data-name='d'>", {}},
      {"name inside a value", "<form><input title=\"name=x\" name=y>", {"y"}},
      {"after a closing quote", "<form><input type=\"text\"name=\"n\">", {"n"}},
      {"after a slash", "<form><input/name=s>", {"s"}},
      {"type inside a value", "<form><input value='type=hidden' name=v>", {"v"}},
      {"mytype is not a type", "<form><input mytype=hidden name=m>", {"m"}},
  });
}

TEST(ScanFields, ServerSideBlocksAndQuotedGreaterThan) {
  RunCases({
      {"php name", "<form><input name=\"<?php echo $n; ?>\">", {"<?php echo $n; ?>"}},
      {"gt inside a value", "<form><input value=\"a>b\" name=z>", {"z"}},
      {"block between attributes",
       "<form><input type=text <?php if ($c) echo 'checked'; ?> name=k>", {"k"}},
      {"unquoted block value", "<form><input name=<?php echo \"a b\" ?>>",
       {"<?php echo \"a b\" ?>"}},
      {"asp value with quotes", "<form><input value=\"<%=rs(\"x\")%>\" name=\"n\">", {"n"}},
      {"name cut by unclosed quote", "<form><input type='text' name='x>", {}},
  });
}

TEST(ScanFields, CommentsAndFormEnd) {
  RunCases({
      {"field in comment", "<form><!-- <input type='text' name='old'> --><input name=n>", {"n"}},
      {"right after comment end", "<form><!-- x --><input type='text' name='n'>", {"n"}},
      {"short comment form", "<form><!- <input name=old> -><input name=n>", {"n"}},
      {"unclosed comment is looked into", "<form><!- <input name=a>", {"a"}},
      {"closing tag ends the scan", "<form><input type=text name=a></FORM><input type=text name=b>",
       {"a"}},
      {"no closing tag runs on", "<form><input name=a><form><input name=b>", {"a", "b"}},
      {"tag without end ends the scan", "<form><input type=text name='a <input name=b>", {}},
  });
}

// Each field tag is read once, to its end; what lies inside it is its own.
TEST(ScanFields, FieldTagsAreReadWhole) {
  RunCases({
      {"input in a quoted value", "<form><input value=\"<input name=x>\" name=y>", {"y"}},
      {"input in a server block", "<form><input <% <input name=x> %> name=y><input name=z>",
       {"y", "z"}},
      {"closing form tag in a value", "<form><input value='</form>' name=a><input name=b>",
       {"a", "b"}},
      {"select holding an input in its value", "<form><select title='<input name=x>' name=s>",
       {"s"}},
      {"next tag right after the end", "<form><input name=a><input name=b>", {"a", "b"}},
      {"unnamed field tag still ends where it ends",
       "<form><input type=\"a>b\"><input name=c>", {"c"}},
  });
}

TEST(ScanFields, NamesNeverOutgrowTheForm) {
  std::string page = "<form>";
  for (int i = 0; i < 5000; ++i) page += "<input name=<% ";
  size_t total = 0;
  for (const std::string& name : ScanFields(page)) total += name.size();
  EXPECT_LE(total, page.size());
}

TEST(ScanFields, HostileInputsFinish) {
  std::string page = "<form>";
  for (int i = 0; i < 100000; ++i) page += "<input type=text ";
  EXPECT_EQ(ScanFields(page), std::vector<std::string>{});
  page += " name=last>";
  EXPECT_EQ(ScanFields(page), std::vector<std::string>{"last"});

  std::string comments = "<form>";
  for (int i = 0; i < 200000; ++i) comments += "<!-";
  comments += "<input name=z>";
  EXPECT_EQ(ScanFields(comments), std::vector<std::string>{"z"});
}

}  // namespace
}  // namespace skelvane
