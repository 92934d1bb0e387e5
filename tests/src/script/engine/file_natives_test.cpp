// The file and text-parsing natives from script: the path rule as the
// natives apply it, line reading, printing, copying, searching, parsing and
// the handle table that refuses closed handles.

#include "src/script/engine/file_natives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/script/vm/script_path_rule.h"
#include "tests/src/script/engine/engine_natives_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn {
namespace {

// Reads the file "lines.bin" line by line: each call of NextLine gives the
// answer of "FGets" and leaves the text in g_Line.
constexpr char kLineReader[] = R"(
string g_Line;
FileHandle g_File;
int NextLine()
{
	if (g_File == 0)
		g_File = OpenFile("lines.bin", FileMode.READ);
	return FGets(g_File, g_Line);
}
)";

// Prepares the files the scripts read and a second named root, "saves", beside the profile one.
// The table of open handles is reached through free functions and is not part of the fixture, so
// it has to be emptied separately.
class FileNativesTest : public test::EngineNativesFixture {
 protected:
  FileNativesTest() {
    Folder("../saves");
    fileSystem_.AddPath((temp_.Path() / "saves").string().c_str(), 1, "saves", 1901, 0);
    Write("lines.txt", "first\nsecond\n");
    Write("tokens.txt", "alpha beta gamma\none\n");
    Write("includes_up.txt", "#include \"../tokens.txt\"\nword\n");
    // The length of 16 is given because the text contains zero bytes; without it the string would
    // end after its first byte. The content is the numbers 1 to 4 as little-endian 32-bit
    // integers.
    Write("bytes.bin", std::string("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0", 16));
  }
  // Closes what a script left open, so that the next test's count of open handles starts from
  // nothing.
  ~FileNativesTest() override { engine_natives::CloseScriptFileHandles(); }

  struct Line {
    int32_t answer;
    std::string text;
  };
  // Every line "FGets" gives for the content, up to and including the -1.
  std::vector<Line> LinesOf(const std::string& content) {
    // The file must be written before the first NextLine, which opens it when g_File is 0. A
    // second use within one test therefore needs g_File set back to 0, or NextLine would go on
    // with the old handle.
    Write("lines.bin", content);
    std::vector<Line> lines;
    // Bounds the loop should the -1 never come. Content may have at most 15 lines for the closing
    // -1 to be recorded as well.
    for (int guard = 0; guard < 16; ++guard) {
      int32_t answer = 0;
      EXPECT_EQ(Run("NextLine", answer), "");
      const Variable* const text = test::GlobalOf(*context_, "g_Line");
      // A missing global or null text becomes "?", which fails the comparison instead of
      // dereferencing null.
      lines.push_back(
          {answer, text != nullptr && text->value.text != nullptr ? text->value.text : "?"});
      if (answer == -1) break;
    }
    return lines;
  }
};

TEST_F(FileNativesTest, EveryFileNativeRunsFromTheSampleDeclarations) {
  ASSERT_TRUE(CompileCorpus("engine_files.c")) << ScriptErrors();
  for (const char* check : {"CheckWriteAndRead", "CheckRefusedPaths", "CheckCopyAndFind",
                            "CheckParse", "CheckReadFile"}) {
    // Starts at -1, so a check that never delivers its result is not mistaken for the passing 0.
    int32_t failed = -1;
    EXPECT_EQ(Run(check, failed), "") << check;
    EXPECT_EQ(failed, 0) << check << ": the number of the failing check in engine_files.c";
  }
  // The printed file has carriage return and line feed at its line ends, while the copied one
  // keeps the bare line feeds of "lines.txt".
  EXPECT_EQ(vorn::test::TempDir::Read(ProfilePath("notes/out.txt")), "42 2.5 1\r\n1 0.5 -2\r\n");
  EXPECT_EQ(vorn::test::TempDir::Read(ProfilePath("found/b.txt")), "first\nsecond\n");
  EXPECT_EQ(engine_natives::OpenScriptFileHandles(), 0u)
      << "every handle the checks made is closed";
}

TEST_F(FileNativesTest, FGetsCutsOneLineEndAndAnswersMinusOneAtTheEnd) {
  ASSERT_TRUE(CompileCorpus("engine_files.c", kLineReader)) << ScriptErrors();
  struct Case {
    const char* name;
    std::string content;
    std::vector<Line> lines;
  };
  // At the end of the file FGets leaves the string as it was, so each closing -1 is paired with
  // the line before it. A blank line answers 0, which keeps it apart from the end.
  const Case cases[] = {
      {"crlf", "abc\r\n", {{3, "abc"}, {-1, "abc"}}},
      {"last line without end", "one\ntwo", {{3, "one"}, {3, "two"}, {-1, "two"}}},
      {"line break alone", "\n", {{0, ""}, {-1, ""}}},
      {"carriage return ends no line", "a\rb\n", {{3, "a\rb"}, {-1, "a\rb"}}},
      {"empty file", "", {{-1, ""}}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // Closing the handles makes the value in g_File stale, so it is zeroed to have NextLine open
    // the new content. g_Line is emptied because the empty file leaves it untouched and would
    // otherwise show "a\rb" from the case before.
    engine_natives::CloseScriptFileHandles();
    test::GlobalOf(*context_, "g_File")->value.i = 0;
    context_->AssignString("", &test::GlobalOf(*context_, "g_Line")->value.text, true);
    const std::vector<Line> lines = LinesOf(each.content);
    ASSERT_EQ(lines.size(), each.lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
      EXPECT_EQ(lines[n].answer, each.lines[n].answer) << n;
      EXPECT_EQ(lines[n].text, each.lines[n].text) << n;
    }
  }
}

TEST_F(FileNativesTest, ALineLongerThanTheLimitComesBackInPieces) {
  ASSERT_TRUE(CompileCorpus("engine_files.c", kLineReader)) << ScriptErrors();
  const std::string longLine(engine_natives::kLongestScriptLine + 10, 'x');
  const std::vector<Line> lines = LinesOf(longLine + "\nend\n");
  // The long line gives one piece of the full limit and one of 10 characters, then come "end" and
  // the closing -1: four answers.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].answer, static_cast<int32_t>(engine_natives::kLongestScriptLine));
  EXPECT_EQ(lines[0].text, std::string(engine_natives::kLongestScriptLine, 'x'));
  EXPECT_EQ(lines[1].answer, 10);
  EXPECT_EQ(lines[2].text, "end");
  EXPECT_EQ(lines[3].answer, -1);
}

TEST_F(FileNativesTest, AHandleIsRefusedOnceClosedEvenWhenItsEntryIsReused) {
  // After the first file is closed, a second one is opened and the old handle is used for reading,
  // closing and printing. The stale read must answer -1, while the fresh handle still reads the 16
  // characters of "alpha beta gamma".
  ASSERT_TRUE(CompileCorpus("engine_files.c", R"(
FileHandle g_Old;
int Reuse()
{
	g_Old = OpenFile("lines.txt", FileMode.READ);
	CloseFile(g_Old);
	FileHandle fresh = OpenFile("tokens.txt", FileMode.READ);
	string line;
	int stale = FGets(g_Old, line);
	int read = FGets(fresh, line);
	CloseFile(g_Old);
	CloseFile(fresh);
	if (stale != -1 || read != 16 || line != "alpha beta gamma")
		return 1;
	FPrint(g_Old, "nothing");
	return 0;
}
)")) << ScriptErrors();
  int32_t failed = -1;
  EXPECT_EQ(Run("Reuse", failed), "");
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(engine_natives::OpenScriptFileHandles(), 0u)
      << "closing the stale handle again did not close the fresh file";
}

TEST_F(FileNativesTest, WritesStayBelowTheWritableRoots) {
  ASSERT_TRUE(CompileCorpus("engine_files.c", R"(
int Opens(string path, FileMode mode)
{
	FileHandle file = OpenFile(path, mode);
	if (file == 0)
		return 0;
	CloseFile(file);
	return 1;
}
int g_Mode;
string g_Path;
int OpenGiven()
{
	return Opens(g_Path, g_Mode);
}
)")) << ScriptErrors();
  // The file exists, so the refused write to it comes from the path rule, and the read shows that
  // the same relative path may be opened for reading.
  Write("relative.txt", "here\n");
  struct Case {
    const char* path;
    uint32_t mode;
    bool opens;
  };
  // Refused in either mode are paths that step up with "..", carry a second colon, or go on with a
  // slash or backslash after the root's name. The append row follows the write row for the same
  // file, which exists by then.
  const Case cases[] = {
      {"$profile:written.txt", kScriptFileWrite, true},
      {"$saves:slot.txt", kScriptFileWrite, true},
      {"$profile:written.txt", kScriptFileAppend, true},
      {"relative.txt", kScriptFileWrite, false},
      {"relative.txt", kScriptFileRead, true},
      {"$profile:../relative.txt", kScriptFileRead, false},
      {"$profile:a:/b", kScriptFileWrite, false},
      {"x:y:/z", kScriptFileRead, false},
      {"$profile:/etc/x", kScriptFileWrite, false},
      {"$saves:\\x", kScriptFileWrite, false},
  };
  for (const Case& each : cases) {
    test::GlobalOf(*context_, "g_Mode")->value.i = static_cast<int32_t>(each.mode);
    context_->AssignString(each.path, &test::GlobalOf(*context_, "g_Path")->value.text, true);
    int32_t opened = -1;
    // A refused path is no script error: the run ends cleanly and the script sees a handle of 0.
    EXPECT_EQ(Run("OpenGiven", opened), "");
    EXPECT_EQ(opened, each.opens ? 1 : 0) << each.path << " mode " << each.mode;
  }
}

}  // namespace
}  // namespace zrn
