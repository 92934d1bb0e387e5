// The game's text commands as scripts call them: format with its
// placeholders and its cap, string-table lookups, files through the
// preprocessor, and lengths, searches and cuts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "banks/stringtable/stringtable_set.h"
#include "banks/streams/input_stream.h"
#include "bindings/commands/handlers/string_commands.h"
#include "bindings/commands/values/script_world_switches.h"
#include "exprscript/game_namespace.h"
#include "exprscript/script_file_search.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

struct Case {
  const char* text;
  const char* result;
};

class StringCommandsTest : public GameCommandsTest {
 protected:
  void TearDown() override {
    State().VarSet("longText", GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Text(c.text), c.result) << c.text;
  }

  std::vector<std::string> NotFoundLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : report_.Texts(Slot::LstF))
      if (line.rfind("String ", 0) == 0) lines.push_back(line);
    return lines;
  }

  ReportLogOpen open_;
  RecordingFrameFunctions report_;
};

TEST_F(StringCommandsTest, FormatFillsPlaceholdersAndDropsWhatNamesNothing) {
  ExpectAll({
      {"format [\"%1 - %2 - %1\", 1, \"text\"]", "\"1 - text - 1\""},
      {"format [\"<%0><%3>\", 1, 2]", "\"<><>\""},
      {"format [\"%01|%99999999999999999999\", 7]", "\"7|\""},
      {"format [\"trailing %\", 1]", "\"trailing \""},
      {"format [\"%%1 and %x\", 1]", "\"%1 and x\""},
      {"format [\"%1\", [1, \"a\"]]", "\"[1,\"a\"]\""},
      {"format [1, 2]", "\"\""},
      {"format []", "\"\""},
  });
}

TEST_F(StringCommandsTest, FormatStopsAtItsCapacity) {
  const std::string long_text(5000, 'x');
  State().VarSet("longText", GameValue(long_text.c_str()), false, false, &DefaultNamespace());
  const struct {
    const char* text;
    size_t length;
  } cases[] = {
      {"format [\"%1\", longText]", kFormatCapacity},
      {"format [\"ab%1\", longText]", kFormatCapacity},
      {"format [longText]", kFormatCapacity},
  };
  for (const auto& c : cases) {
    const GameValue result = Run(c.text);
    ASSERT_EQ(Error(), EvalOK) << c.text << ": " << ErrorText();
    EXPECT_EQ(result.GetString().GetLength(), c.length) << c.text;
  }
  // One character short of full: of the next argument only its first fits.
  State().VarSet("longText", GameValue(std::string(kFormatCapacity - 1, 'x').c_str()), false,
                 false, &DefaultNamespace());
  const RString edge = Run("format [\"%1%2\", longText, \"yz\"]").GetString();
  ASSERT_EQ(edge.GetLength(), kFormatCapacity);
  EXPECT_EQ(edge.CStr()[kFormatCapacity - 1], 'y');
  EXPECT_EQ(Text("strlen format [\"%1\", longText]"), "4094");
}

TEST_F(StringCommandsTest, LocalizeLooksNamesUpAndReportsWhatNoTableHolds) {
  const std::string table = "LANGUAGE,English\nSTR_KNOWN,known text\nSTR_EMPTY,\n";
  QIStrStream in(table.data(), static_cast<int32_t>(table.size()));
  ASSERT_TRUE(TheStringtables().Load("TextCommands", in, 0, false, StringtableForm::Text));
  ExpectAll({
      {"localize \"STR_KNOWN\"", "\"known text\""},
      {"localize \"@STR_KNOWN\"", "\"known text\""},
      {"localize \"\"", "\"\""},
      {"isLocalized \"STR_KNOWN\"", "true"},
      {"isLocalized \"STR_EMPTY\"", "true"},
      {"isLocalized \"@STR_EMPTY\"", "false"},
      {"isLocalized \"STR_NONE\"", "false"},
      {"isLocalized \"\"", "false"},
  });
  EXPECT_TRUE(NotFoundLines().empty());
  EXPECT_EQ(Text("localize \"STR_NONE\""), "\"\"");
  EXPECT_EQ(Text("localize \"@STR_NONE\""), "\"\"");
  EXPECT_EQ(NotFoundLines(),
            (std::vector<std::string>{"String STR_NONE not found", "String @STR_NONE not found"}));
  TheStringtables().Unload("TextCommands");
}

TEST_F(StringCommandsTest, LengthsSearchesAndCutsStayInsideTheText) {
  ExpectAll({
      {"strlen \"abc\"", "3"},
      {"strlen \"\"", "0"},
      {"\"b\" strstr \"abc\"", "1"},
      {"\"b\" strstr \"\"", "-1"},
      {"\"\" strstr \"abc\"", "0"},
      {"\"x\" strstr \"abc\"", "-1"},
      {"\"abcdef\" substr [0, 5]", "\"abcde\""},
      {"\"abcdef\" substr [2, 100]", "\"cdef\""},
      {"\"abcdef\" substr [1.9, 2.9]", "\"bc\""},
      // A range that is not written as a literal of two.
      {"\"abcdef\" substr ([1] + [2])", "\"bc\""},
      {"\"abcdef\" substr ([-3] + [2])", "\"ab\""},
      {"\"abcdef\" substr [0, 6]", "\"abcdef\""},
      {"\"abcdef\" substr [-3, 2]", "\"ab\""},
      {"\"abcdef\" substr [2, -1]", "\"\""},
      {"\"abcdef\" substr [10, 2]", "\"\""},
      {"isNil {\"abcdef\" substr [1]}", "true"},
      {"isNil {\"abcdef\" substr [\"1\", 2]}", "true"},
      {"sizeOf \"NoSuchType\"", "0"},
  });
}

// A type bank that knows one type, "Car", of size 4.5.
class FixtureTypeSizes final : public ScriptTypeSizes {
 public:
  float SizeOf(const char* typeName) override {
    asked = typeName;
    return asked == "Car" ? 4.5f : 0.0f;
  }
  std::string asked;
};

TEST_F(StringCommandsTest, SizeOfAsksTheTypeBankByTheTypesName) {
  FixtureTypeSizes sizes;
  ScriptTypeSizes* const previous = InstallScriptTypeSizes(&sizes);
  ExpectAll({{"sizeOf \"Car\"", "4.5"}, {"sizeOf \"Tank\"", "0"}});
  EXPECT_EQ(sizes.asked, "Tank");
  sizes.asked.clear();
  ExpectAll({{"sizeOf \"\"", "0"}});
  EXPECT_EQ(sizes.asked, "");
  InstallScriptTypeSizes(previous);
}

TEST_F(StringCommandsTest, PreprocessFileReadsOnlyNamesTheSearchAccepts) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vorn_text_commands_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "probe.sqf";
  std::ofstream(file) << "#define VALUE 42\nVALUE // gone\n";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const GameValue plain = Run("preprocessFile \"probe.sqf\"");
  const GameValue marked = Run("preprocessFileLineNumbers \"probe.sqf\"");
  std::filesystem::current_path(previous);
  const std::string plainText = plain.GetString().CStr();
  const std::string markedText = marked.GetString().CStr();
  EXPECT_NE(plainText.find("42"), std::string::npos) << plainText;
  EXPECT_EQ(plainText.find("gone"), std::string::npos) << plainText;
  EXPECT_EQ(plainText.find("#line"), std::string::npos) << plainText;
  EXPECT_NE(markedText.find("#line"), std::string::npos) << markedText;
  const std::string absolute = "preprocessFile \"" + file.string() + "\"";
  EXPECT_EQ(Text(absolute.c_str()), "\"\"");
  EXPECT_EQ(Text("preprocessFile \"../probe.sqf\""), "\"\"");
  EXPECT_EQ(Text("preprocessFile \"missing.sqf\""), "\"\"");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorn::test
