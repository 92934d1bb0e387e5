/*
 * Checks how option files become a map from option name to value, by writing small files to a
 * temporary folder and loading them with LoadOptionFile. There are two formats, chosen by the file
 * name: a plain list with one option a line, and configuration text whose string values are
 * options. Both pass through the preprocessor or parser before options are picked out, and in both
 * an option starts with '-', '+' or '/'. Messages are recorded where a test needs to show that
 * loading stayed silent.
 */
#include "app/option_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::TempDir;

std::string ValueOf(const OptionFileMap& map, const std::string& name) {
  const std::string* const value = map.Find(name);
  return value != nullptr ? *value : "<none>";
}

// Of nine lines, four are options. "stray words" has no option sign and is dropped without a
// warning, and the last line counts although no line feed ends it.
TEST(OptionFileTest, APlainListSkipsCommentAndBlankLinesAndTrimsTheRest) {
  TempDir dir;
  RecordingFrameFunctions frames;
  const auto path = dir.Write("server.txt",
                              "# options of the test server\n"
                              "\n"
                              "-mod=@A\n"
                              "#no directive either\n"
                              "   -port=2305   \r\n"
                              "// a comment the preprocessor drops\n"
                              "+name=Bob\n"
                              "stray words\n"
                              "/world=Chernarus");
  const OptionFileMap map = LoadOptionFile(path.string());
  EXPECT_EQ(map.Size(), 4u);
  EXPECT_EQ(ValueOf(map, "mod"), "@A");
  // The spaces on both sides and the carriage return are gone from the value.
  EXPECT_EQ(ValueOf(map, "port"), "2305");
  EXPECT_EQ(ValueOf(map, "name"), "Bob");
  EXPECT_EQ(ValueOf(map, "world"), "Chernarus");
  EXPECT_TRUE(frames.Texts(vorn::test::Slot::Warning).empty());
  EXPECT_TRUE(frames.Texts(vorn::test::Slot::ErrorMessage).empty());
}

// Lines starting with '#' are not all comments: #include and #define must still reach the
// preprocessor. The port is then 2310, the macro's value, and the world comes from the included
// file.
TEST(OptionFileTest, APlainListKeepsPreprocessorDirectives) {
  TempDir dir;
  dir.Write("more.txt", "-world=Livonia\n");
  const auto path = dir.Write("server.cfgopts",
                              "#include \"more.txt\"\n"
                              "#define MY_PORT 2310\n"
                              "-port=MY_PORT\n");
  const OptionFileMap map = LoadOptionFile(path.string());
  EXPECT_EQ(ValueOf(map, "world"), "Livonia");
  EXPECT_EQ(ValueOf(map, "port"), "2310");
}

// The lookup ignores case as well: "Name" finds the entry stored from "-name=A".
TEST(OptionFileTest, TheFirstEntryOfANameWinsWhateverItsCase) {
  TempDir dir;
  const auto path = dir.Write("opts.txt", "-name=A\n-NAME=B\n-password\n");
  const OptionFileMap map = LoadOptionFile(path.string());
  EXPECT_EQ(ValueOf(map, "Name"), "A");
  EXPECT_EQ(ValueOf(map, "password"), "");
}

// Nested classes are followed, so the port is found one level down. The number, the text without
// an option sign and the value outside class Arg add nothing, which leaves two options.
TEST(OptionFileTest, AParFileTakesTheTextValuesOfClassArgAndSkipsXboxAndDebug) {
  TempDir dir;
  const auto path = dir.Write("Vorn.par",
                              "class Arg {\n"
                              "  first = \"-mod=@A\";\n"
                              "  class Nested { deeper = \"/port=2305\"; };\n"
                              "  class xbox { hidden = \"-world=X\"; };\n"
                              "  class Debug { hidden = \"-name=D\"; };\n"
                              "  plain = \"not an option\";\n"
                              "  number = 12;\n"
                              "};\n"
                              "outside = \"-cfg=ignored.cfg\";\n");
  const OptionFileMap map = LoadOptionFile(path.string());
  EXPECT_EQ(map.Size(), 2u);
  EXPECT_EQ(ValueOf(map, "mod"), "@A");
  EXPECT_EQ(ValueOf(map, "port"), "2305");
  EXPECT_EQ(ValueOf(map, "world"), "<none>");
  EXPECT_EQ(ValueOf(map, "cfg"), "<none>");
}

// With no class Arg to start from, the walk begins at the root of the file and still goes into
// classes.
TEST(OptionFileTest, AParFileWithoutClassArgIsWalkedWhole) {
  TempDir dir;
  const auto path = dir.Write("Vorn.par", "a = \"-mod=@A\";\nclass Any { b = \"+port=2306\"; };\n");
  const OptionFileMap map = LoadOptionFile(path.string());
  EXPECT_EQ(ValueOf(map, "mod"), "@A");
  EXPECT_EQ(ValueOf(map, "port"), "2306");
}

// Only a name ending exactly in ".par" is configuration text.
TEST(OptionFileTest, AnUpperCaseParExtensionIsReadAsAPlainList) {
  TempDir dir;
  const auto path = dir.Write("Vorn.PAR", "-mod=@A\n");
  EXPECT_EQ(ValueOf(LoadOptionFile(path.string()), "mod"), "@A");
}

TEST(OptionFileTest, AMissingFileGivesAnEmptyListWithoutComplaint) {
  TempDir dir;
  RecordingFrameFunctions frames;
  EXPECT_TRUE(LoadOptionFile(dir.File("missing.par").string()).Empty());
  EXPECT_TRUE(LoadOptionFile(dir.File("missing.txt").string()).Empty());
  EXPECT_TRUE(frames.Calls().empty());
}

}  // namespace
