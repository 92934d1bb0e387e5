// The statements of a settings file's text, and the text changed in place.

#include "app/settings_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// "name@text" of every statement.
std::vector<std::string> Statements(const std::string& text) {
  std::vector<std::string> found;
  for (const SettingsStatement& statement : ScanSettingsStatements(text)) {
    // begin and end are offsets into the scanned text, end being one past the last character, so
    // the substring shows exactly what an edit would cut out, the closing ';' included.
    found.push_back(statement.name + "@" + text.substr(statement.begin, statement.end - statement.begin));
  }
  return found;
}

TEST(SettingsStatements, OnlyTopLevelStatementsAreTaken) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> statements;
  };
  // A statement runs from its first word through its ';', or to the end of the text when that is
  // missing. Semicolons inside quotes, comments, braces or directives do not end it. In "say
  // ""hi;""" the doubled quotes stay part of the value, so only the ';' after the last quote
  // counts. The '\' carries the #define onto the next line, so x = 2 belongs to the directive and
  // is not reported. A class counts as one statement, and its members are not listed.
  const Case cases[] = {
      {"values and a trailing comment", "a = 1; // b = 2;\nc=\"x\";\n", {"a@a = 1;", "c@c=\"x\";"}},
      {"a text holding ; and comment marks", "a = \"x;//y/*\"; b = 2;",
       {"a@a = \"x;//y/*\";", "b@b = 2;"}},
      {"a doubled quote inside a text", "a = \"say \"\"hi;\"\"\"; b = 1;",
       {"a@a = \"say \"\"hi;\"\"\";", "b@b = 1;"}},
      {"a block comment across lines", "/* a = 1;\n b = 2; */ c = 3;", {"c@c = 3;"}},
      {"a class body with statements of its own", "class L { a = 1; class M { b = 2; }; };\nz = 0;",
       {"L@class L { a = 1; class M { b = 2; }; };", "z@z = 0;"}},
      {"arrays, a declaration and a deletion", "list[] = {1, {2, 3}};\nclass Fwd;\ndelete Old;",
       {"list@list[] = {1, {2, 3}};", "Fwd@class Fwd;", "Old@delete Old;"}},
      {"directive lines, one continued", "#define A 1 \\\n  ; x = 2;\na = A;\n", {"a@a = A;"}},
      {"a last statement without its ';'", "a = 1;\nb = 2", {"a@a = 1;", "b@b = 2"}},
      {"stray semicolons", ";; a = 1;;", {"a@a = 1;"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Statements(c.text), c.statements) << c.what;
  }
}

std::string TreeText(const ParamFile& tree) {
  QOStrStream text;
  tree.SaveText(text, 0, "\n");
  // The length comes from GetTotal, so the stream's data need not end in a zero.
  return std::string(text.GetData(), static_cast<size_t>(text.GetTotal()));
}

// The file as the operator wrote it, and the same file after an edit.
struct EditCase {
  const char* what;
  std::string text;
  // Runs twice per case, once inside UpdateCfgFile and once on the tree parsed beforehand, so it
  // must give the same result each time and keep no state.
  void (*edit)(ParamFile&);
  std::string expected;
};

class SettingsFileEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(SettingsFileEdit, KeepsEveryCommentAndChangesOnlyTheEditedStatements) {
  const EditCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("Vorn.cfg", c.text).string();
  ParamFile before;
  // Parsed before the update, since UpdateCfgFile writes over the same path and the unedited
  // values would be gone.
  ASSERT_EQ(ParseCfgFile(before, path), LSOK);
  ASSERT_EQ(UpdateCfgFile(path, c.edit), LSOK);
  EXPECT_EQ(TempDir::Read(path), c.expected);
  // What was written reads as the edited tree.
  c.edit(before);
  ParamFile reread;
  ASSERT_EQ(ParseCfgFile(reread, path), LSOK);
  // Comparing the saved texts covers all entries and their order at once. The check on the file's
  // text above could pass with a wrong expectation; this one ties the file to the edited tree.
  EXPECT_EQ(TreeText(reread), TreeText(before));
}

void AddWindowed(ParamFile& tree) { tree.AddInt("Windowed", 1); }
void SetAdapter(ParamFile& tree) { tree.AddInt("adapter", 2); }
// The class is deleted and made anew under the same name, yet its text must stay between the
// comments around it instead of moving to the end of the file.
void ReplaceList(ParamFile& tree) {
  tree.DeleteMember("ModLauncherList");
  tree.AddClass("ModLauncherList")->AddClass("Mod1")->Add("name", "B");
}
// Only the statement goes: "adapter = 1; // gone" leaves " // gone", with the space that stood
// before the comment.
void DropAdapter(ParamFile& tree) { tree.DeleteMember("adapter"); }

// Lines end in \r\n, which an added line has to take over. The adapter = 0 inside the block
// comment must stay untouched when adapter is set; only the real statement on the last line may
// change.
const std::string kOperatorFile =
    "// tuned for the big map\r\n"
    "language = \"French\"; // mine\r\n"
    "/* the old card:\r\n   adapter = 0; */\r\n"
    "adapter = 1;\r\n";

// Changed or added statements appear in the tree's own form, "adapter=2;" without spaces, while
// untouched ones keep their spacing. In the last case a line end has to go in before the new key,
// or "Windowed=1;" would become part of the "// x" comment.
INSTANTIATE_TEST_SUITE_P(
    Edits, SettingsFileEdit,
    ::testing::Values(
        EditCase{"a key added", kOperatorFile, AddWindowed, kOperatorFile + "Windowed=1;\r\n"},
        EditCase{"a value changed",
                 kOperatorFile,
                 SetAdapter,
                 "// tuned for the big map\r\n"
                 "language = \"French\"; // mine\r\n"
                 "/* the old card:\r\n   adapter = 0; */\r\n"
                 "adapter=2;\r\n"},
        EditCase{"a key removed", "a = 1; // first\nadapter = 1; // gone\nb = 2;\n", DropAdapter,
                 "a = 1; // first\n // gone\nb = 2;\n"},
        EditCase{"a class replaced where it stands",
                 "// mods\nclass ModLauncherList\n{\n  class Mod1 { name = \"A\"; };\n};\n// end\n",
                 ReplaceList,
                 "// mods\nclass ModLauncherList\n{\n\tclass Mod1\n\t{\n\t\tname=\"B\";\n\t};\n};\n// end\n"},
        EditCase{"a file without a last line end", "adapter = 1; // x", AddWindowed,
                 "adapter = 1; // x\nWindowed=1;\n"}),
    [](const auto& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in a test name, so "a key added"
      // becomes "a_key_added". The cast is needed because isalnum is undefined for negative char
      // values.
      for (const char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A key that comes from an included file has no statement to change here:
// the whole tree is written, with the value the edit gave.
TEST(SettingsFileEditFallback, AKeyFromAnIncludeIsWrittenWithTheWholeTree) {
  TempDir dir;
  dir.Write("more.hpp", "adapter = 1;\n");
  const std::string path = dir.Write("Vorn.cfg", "// main\n#include \"more.hpp\"\nlanguage = \"French\";\n").string();
  ASSERT_EQ(UpdateCfgFile(path, SetAdapter), LSOK);
  // Read back through the parser, so the test holds for the values alone and says nothing of the
  // layout or comments of the rewritten file.
  ParamFile reread;
  ASSERT_EQ(ParseCfgFile(reread, path), LSOK);
  EXPECT_EQ(reread.FindEntry("adapter")->GetInt(), 2);
  EXPECT_STREQ(reread.FindEntry("language")->GetValueString().CStr(), "French");
}

}  // namespace
