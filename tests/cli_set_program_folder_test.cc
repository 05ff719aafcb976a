// skelvane-cli set-program-folder: the folder recorded in the profile.
#include <gtest/gtest.h>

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
  const std::string ini =
      profile.Write("skelvane.ini", "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=/old/\r\n");
  ScopedProfileDir use(profile.Path(""));
  std::string folder = program.Path("");
  while (folder.ends_with('/')) folder.pop_back();

  CliRun set = Cli({"set-program-folder", folder});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(TempDir::Read(ini),
            "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=" + folder + "/\r\n");
  CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("SET-BY-COMMAND"), std::string::npos);

  // A folder given with its "/" gets no second one.
  ASSERT_EQ(Cli({"set-program-folder", folder + "/"}).code, 0);
  EXPECT_NE(TempDir::Read(ini).find("main dir=" + folder + "/\r\n"), std::string::npos);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set-program-folder", ""}, {"set-program-folder"},
        {"set-program-folder", "/a", "/b"}, {"set-program-folder", "/a", "--display"}}) {
    EXPECT_EQ(Cli(args).code, 2) << args.size();
  }
  EXPECT_NE(TempDir::Read(ini).find("main dir=" + folder + "/\r\n"), std::string::npos);
}

}  // namespace
}  // namespace skelvane
