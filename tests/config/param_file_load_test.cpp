/*
 * Reads small text files from a temporary directory into a ParamFile and checks the returned code,
 * the members left in the tree and the messages reported. Parse sends the text through the
 * preprocessor and then the config parser, and on success replaces what the file held; ParseLines
 * skips the config syntax and adds a text member for each line that is not blank. Where messages
 * matter, a ParseMessages object is created ahead of the call it watches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/param_class.h"
#include "config/param_file.h"
#include "tests/config/config_fixture.h"
#include "tests/config/config_text.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::MemberNames;
using vorn::test::ParseMessages;
using vorn::test::TempDir;
using Strings = std::vector<std::string>;

// Configuration files

TEST(ParamFileParseTest, AMissingFileIsToldApartFromAnEmptyOne) {
  TempDir dir;
  const std::string missing = dir.File("missing.cpp").string();
  const std::string empty = dir.Write("empty.cpp", "").string();

  ParamFile file("old.cpp");
  file.AddInt("kept", 1);
  EXPECT_EQ(file.Parse(missing.c_str()), LSNoFile);
  // LSNoFile leaves the old members, but the name is already the new path; the empty file below
  // parses with success and clears them.
  EXPECT_EQ(MemberNames(file), Strings{"kept"});
  EXPECT_EQ(file.GetName().CStr(), missing);

  EXPECT_EQ(file.Parse(empty.c_str()), LSOK);
  EXPECT_EQ(file.GetEntryCount(), 0);
  EXPECT_EQ(file.GetName().CStr(), empty);
}

TEST(ParamFileParseTest, AFileIsParsedUnderItsPathAndErrorsNameIt) {
  TempDir dir;
  const std::string path = dir.Write("config.cpp", "class CfgX\n{\n\tspeed = 5;\n};\n").string();
  ParamFile file;
  ASSERT_EQ(file.Parse(path.c_str()), LSOK);
  EXPECT_EQ(file.FindClassByPath("CfgX")->GetEntry("speed")->GetInt(), 5);
  // A context joins the file name and class path with a slash and the member with a dot. For a
  // member of the file itself, as in the error below, the dot follows the file name directly.
  EXPECT_EQ(file.FindClassByPath("CfgX")->GetContext("speed").CStr(), path + "/CfgX.speed");

  const std::string broken = dir.Write("broken.cpp", "a = 1;\n\nb 2;\n").string();
  ParseMessages messages;
  EXPECT_EQ(file.Parse(broken.c_str()), LSStructure);
  EXPECT_EQ(messages.Errors(), Strings{"File " + broken + ", line 3: '" + broken +
                                       ".b': '2' encountered instead of '='"});
  EXPECT_EQ(MemberNames(file), Strings{"a"});
}

TEST(ParamFileParseTest, FilesArePreprocessedAndErrorsInIncludesNameTheIncludedFile) {
  TempDir dir;
  dir.Write("sub.hpp", "inner = SPEED;\nbad 1;\n");
  const std::string main =
      dir.Write("main.cpp", "#define SPEED 5\nouter = SPEED; // five\n#include \"sub.hpp\"\n")
          .string();
  const std::string sub = dir.File("sub.hpp").string();
  ParamFile file;
  ParseMessages messages;
  EXPECT_EQ(file.Parse(main.c_str()), LSStructure);
  EXPECT_EQ(messages.Errors(), Strings{"File " + sub + ", line 2: '" + main +
                                       ".bad': '1' encountered instead of '='"});
  EXPECT_EQ(file.GetEntry("outer")->GetInt(), 5);
  EXPECT_EQ(file.GetEntry("inner")->GetInt(), 5);
}

TEST(ParamFileParseTest, APreprocessorFailureFailsTheParse) {
  TempDir dir;
  const std::string path = dir.Write("bad.cpp", "a = 1;\n#bogus\n").string();
  ParamFile file;
  ParseMessages messages;
  EXPECT_EQ(file.Parse(path.c_str()), LSStructure);
  ASSERT_EQ(messages.Warnings().size(), 1u);
  // Searching with rfind from position 0 can match at the start alone, which makes this a prefix
  // test that leaves the message's tail open.
  EXPECT_EQ(messages.Warnings()[0].rfind("Preprocessor failed on file " + path, 0), 0u);
  EXPECT_TRUE(messages.Errors().empty());
}

// A caller that takes the syntax errors (the server's start-up) takes the
// preprocessor's in the same form, naming the file and line, and nothing is
// reported besides.
TEST(ParamFileParseTest, APreprocessorFailureIsTheFirstSyntaxErrorOfACallerThatTakesThem) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* located;
  };
  for (const Case& c : {Case{"a = 1;\n/* the rest\nb = 2;\n", ", line 2: a /* comment is not closed by */"},
                        Case{"a = 1;\n\n#bogus\n", ", line 3: unknown directive"}}) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.Write("server.cfg", c.text).string();
    ParamFile file;
    std::string firstError;
    file.ReturnSyntaxErrorsTo(&firstError);
    ParseMessages messages;
    EXPECT_EQ(file.Parse(path.c_str()), LSStructure);
    EXPECT_EQ(firstError, "File " + path + c.located);
    EXPECT_TRUE(messages.Warnings().empty());
    EXPECT_TRUE(messages.Errors().empty());
  }
}

// Parameter files of plain lines

// The preprocessed text reaches the parser in pieces of 64 KiB: names,
// numbers, texts and arrays fall across their ends at every offset.
TEST(ParamFileParseTest, ALargeFileIsParsedWholeAcrossTheTextsPieces) {
  TempDir dir;
  std::string text;
  int count = 0;
  while (text.size() < 300000) {
    const std::string n = std::to_string(count);
    // Label padding of 0 to 36 characters makes the entries differ in length, so piece ends fall
    // on different tokens. With 300000 bytes and 65536 in a piece, the source fills four pieces
    // and part of a fifth.
    text += "class Entry" + n + "\n{\n\tnumber = " + n + ";\n\tlabel = \"label " +
            std::string(static_cast<size_t>(count % 37), 'x') + n + "\";\n\titems[] = {" + n +
            ", \"" + n + "\", {" + n + "}};\n};\n";
    ++count;
  }
  // A fault after the last piece's end names its line.
  text += "broken 1;\n";
  // Every line, the broken one included, ends with a newline, so their count is the last line's
  // number counted from 1.
  const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const std::string path = dir.Write("large.cpp", text).string();

  ParamFile file;
  ParseMessages messages;
  EXPECT_EQ(file.Parse(path.c_str()), LSStructure);
  ASSERT_EQ(file.GetEntryCount(), count);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const ParamEntryPtr entry = file.FindClassByPath(("Entry" + n).c_str());
    ASSERT_TRUE(entry) << n;
    EXPECT_EQ(entry->GetEntry("number")->GetInt(), i);
    EXPECT_EQ(std::string(entry->GetEntry("label")->GetValueRaw().CStr()),
              "label " + std::string(static_cast<size_t>(i % 37), 'x') + n);
    const ParamEntryPtr items = entry->GetEntry("items");
    ASSERT_EQ(items->GetSize(), 3) << n;
    EXPECT_EQ(items->GetItem(0).GetInt(), i);
    EXPECT_EQ(std::string(items->GetItem(1).GetValueRaw().CStr()), n);
    // An entry's GetItem gives a reference, a nested item's gives a pointer, hence the check for
    // null before it is followed.
    ASSERT_NE(items->GetItem(2).GetItem(0), nullptr) << n;
    EXPECT_EQ(items->GetItem(2).GetItem(0)->GetInt(), i);
  }
  ASSERT_EQ(messages.Errors().size(), 1u);
  EXPECT_NE(messages.Errors()[0].find("File " + path + ", line " + std::to_string(lastLine) + ":"),
            std::string::npos)
      << messages.Errors()[0];
}

TEST(ParamFileParseLinesTest, EachNonEmptyLineBecomesATrimmedTextMember) {
  TempDir dir;
  const std::string path =
      dir.Write("x.txt", "-mod=a\r\n\r\n   -port=1  \r\n-name=two words").string();
  ParamFile file;
  ASSERT_EQ(file.ParseLines(path.c_str()), LSOK);
  // Blank lines get no number: -port=1 is third in the file yet becomes Line2. The carriage
  // returns and outer spaces are trimmed, the space inside "two words" stays, and the last line
  // needs no newline.
  EXPECT_EQ(MemberNames(file), (Strings{"Line1", "Line2", "Line3"}));
  EXPECT_STREQ(file.GetEntry("Line1")->GetValueRaw().CStr(), "-mod=a");
  EXPECT_STREQ(file.GetEntry("Line2")->GetValueRaw().CStr(), "-port=1");
  EXPECT_STREQ(file.GetEntry("Line3")->GetValueRaw().CStr(), "-name=two words");
  EXPECT_TRUE(file.GetEntry("Line1")->IsTextValue());
  EXPECT_EQ(file.GetName().CStr(), path);
  ASSERT_NE(file.GetSource(), nullptr);
  EXPECT_FALSE(file.GetSource()->CanUnload());
  EXPECT_STREQ(file.GetSource()->GetOwnerName().CStr(), "");
}

TEST(ParamFileParseLinesTest, LinesAddToWhatTheFileHoldsAndAMissingFileChangesNothing) {
  TempDir dir;
  const std::string path = dir.Write("hosts.txt", "first\n").string();
  ParamFile file("params");
  file.AddInt("kept", 1);
  ASSERT_EQ(file.ParseLines(path.c_str()), LSOK);
  EXPECT_EQ(MemberNames(file), (Strings{"kept", "Line1"}));

  EXPECT_EQ(file.ParseLines(dir.File("missing.txt").string().c_str()), LSNoFile);
  EXPECT_EQ(MemberNames(file), (Strings{"kept", "Line1"}));

  // Reading the same list again would make a second Line1.
  ParseMessages messages;
  // Numbering starts from Line1 again instead of going on after the members present, which is why
  // the names collide.
  EXPECT_EQ(file.ParseLines(path.c_str()), LSStructure);
  ASSERT_EQ(messages.Errors().size(), 1u);
  EXPECT_EQ(messages.Errors()[0], path + ".Line1: Member already defined.");
}

}  // namespace
