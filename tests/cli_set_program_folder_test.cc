// skelvane-cli set-program-folder: the folder recorded in the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace skelvane {
namespace {

using CliSetProgramFolderTest = CliFixture;

TEST_F(CliSetProgramFolderTest, SetProgramFolderIsWhereBuildFindsTheTemplate) {
  TempDir profile;
  TempDir program;
  program.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->SET-BY-COMMAND");
  // The profile has a comment line and CRLF line ends, and only the "main dir" value may change;
  // sk_id and the comment must stay as written.
  const std::string ini =
      profile.Write("skelvane.ini", "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=/old/\r\n");
  // The profile folder points at this test's folder until use is destroyed at the end of the test.
  ScopedProfileDir use(profile.Path(""));
  std::string folder = program.Path("");
  while (folder.ends_with('/')) folder.pop_back();

  // Success prints nothing; the expected value has the trailing '/' stripped above added back
  // exactly once.
  CliRun set = Cli({"set-program-folder", folder});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(TempDir::Read(ini),
            "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=" + folder + "/\r\n");
  // Build without --template finds skmodel.txt in the folder just recorded, which the
  // SET-BY-COMMAND text proves.
  CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("SET-BY-COMMAND"), std::string::npos);

  // A folder given with its "/" gets no second one.
  ASSERT_EQ(Cli({"set-program-folder", folder + "/"}).code, 0);
  EXPECT_NE(TempDir::Read(ini).find("main dir=" + folder + "/\r\n"), std::string::npos);
  // An empty folder, no folder, two folders, or an extra option are usage errors that exit 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set-program-folder", ""}, {"set-program-folder"},
        {"set-program-folder", "/a", "/b"}, {"set-program-folder", "/a", "--display"}}) {
    EXPECT_EQ(Cli(args).code, 2) << args.size();
  }
  // None of the refused calls changed the profile.
  EXPECT_NE(TempDir::Read(ini).find("main dir=" + folder + "/\r\n"), std::string::npos);
}

// The folder is stored absolute, a relative one read from the working
// folder, and only when it holds the template; a name with a line break is
// refused whole rather than stored cut at the break.
TEST(CliSetProgramFolder, StoresAnAbsoluteFolderThatHoldsTheTemplate) {
  // The real program runs through the shell so that relative folders resolve against work.
  TempDir work, profile;
  std::filesystem::create_directories(work.Path("prog"));
  std::filesystem::create_directories(work.Path("sub"));
  std::filesystem::create_directories(work.Path("empty"));
  work.Write("prog/skmodel.txt", "<!-- SKELVANE-BEGIN -->T");
  work.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->T");
  // A folder named skmodel.txt, so "odd" holds the name but no template file.
  std::filesystem::create_directories(work.Path("odd/skmodel.txt"));
  const std::string file = work.Write("file.htm", "x");
  // canonical resolves links in the temporary path, giving the absolute form the expected values
  // need.
  const std::string here = std::filesystem::canonical(work.Path("")).string() + "/";
  const std::string ini = profile.Path("skelvane.ini");
  const std::string before = "[Settings]\r\nmain dir=/old/\r\n";
  // Dot steps and doubled slashes are removed but ".." is kept as written; a refused folder is
  // named made absolute and with one trailing slash, and a line break shows in octal.
  struct Case {
    std::string name;
    std::string folder;
    std::string stored;  // "main dir" afterwards; "": refused, the profile unchanged
    std::string err;
  } cases[] = {
      {"absolute", here + "prog", here + "prog/"},
      {"absolute with its slash", here + "prog/", here + "prog/"},
      {"relative", "prog", here + "prog/"},
      {"the working folder", ".", here},
      {"dot steps and doubled slashes", "./prog//.", here + "prog/"},
      {"a step up", "sub/../prog", here + "sub/../prog/"},
      {"missing folder", "/no/such/folder", "",
       "cannot use /no/such/folder/ as the program folder: No such file or directory"},
      {"missing relative folder", "gone", "",
       "cannot use " + here + "gone/ as the program folder: No such file or directory"},
      {"a file", file, "", "cannot use " + file + "/ as the program folder: Not a directory"},
      {"no template", "empty", "",
       "cannot use " + here + "empty/ as the program folder: it holds no script template "
       "skmodel.txt"},
      {"template that is a folder", "odd", "",
       "cannot use " + here + "odd/ as the program folder: it holds no script template "
       "skmodel.txt"},
      {"line break", here + "prog\nx", "",
       "set-program-folder takes a folder without a line break, not '" + here + "prog\\012x'\n" +
           kTryHelp.substr(0, kTryHelp.size() - 1)},
      {"carriage return", "prog\r", "",
       "set-program-folder takes a folder without a line break, not 'prog\\015'\n" +
           kTryHelp.substr(0, kTryHelp.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is reset before each case so a refused case can be compared with before.
    profile.Write("skelvane.ini", before);
    // ShellQuoted puts each argument in single quotes so line breaks, carriage returns and spaces
    // reach the program unchanged.
    const CliRun r = Shell(work, "cd " + ShellQuoted(work.Path("")) +
                                     " && SKELVANE_PROFILE_DIR=" + ShellQuoted(profile.Path("")) +
                                     " " + SKELVANE_CLI + " set-program-folder " +
                                     ShellQuoted(c.folder));
    // A refused folder exits 2 with its message and leaves the profile byte for byte as it was.
    if (c.stored.empty()) {
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n");
      EXPECT_EQ(TempDir::Read(ini), before);
      continue;
    }
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The file after success is the same two lines, with the new folder as the whole "main dir"
    // value.
    EXPECT_EQ(TempDir::Read(ini), "[Settings]\r\nmain dir=" + c.stored + "\r\n");
  }
}

}  // namespace
}  // namespace skelvane
