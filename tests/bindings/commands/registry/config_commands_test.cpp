// The configuration commands over a small tree in the game's configuration.

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "config/localize_hook.h"
#include "config/evaluator.h"
#include "config/param_file.h"
#include "bindings/commands/values/mission_description.h"
#include "exprscript/game_state_evaluator.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/shared_folder.h"

namespace vorn::test {
namespace {

class FixtureStrings final : public LocalizeStringFunctions {
 public:
  RString Localize(const char* name) const override {
    return RString::Concat("localized ", name);
  }
};

std::string Nested(int depth) {
  std::string text = "1";
  for (int i = 0; i < depth; ++i) text = "{" + text + "}";
  return text;
}

class ConfigCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    previousStrings_ = InstallConfigLocalizeFunctions(&strings_);
    // Texts evaluate through the configuration's one evaluator, the game's.
    previousEvaluators_ = InstallEvaluatorFactory(&TheGameStateEvaluatorFunctions());
    const std::string tree =
        "class CfgVehicles {\n"
        "  class Car { maxSpeed = 120; wheels = 4; name = \"car\"; };\n"
        "  class Truck : Car { cargo = 10; };\n"
        "};\n"
        "class Letters { a = 1; b = 2; c = 3; };\n"
        "number = 5;\n"
        "real = 2.5;\n"
        "label = \"hello\";\n"
        "title = \"$STR_TITLE\";\n"
        "sum = \"1 + 2\";\n"
        "list[] = {1, 2.5, \"a\", \"$STR_ITEM\", {3, {4}}};\n"
        "deep[] = {" + Nested(70) + "};\n";
    ASSERT_EQ(GlobalConfig().Parse(folder_.Write("config.cpp", tree).c_str()), LSOK);
    GlobalConfig().AddInt64("big", 5000000000LL);
    ParamEntryPtr mixed = GlobalConfig().AddArray("mixed");
    mixed->AddValue(int32_t{1});
    mixed->AddValue(int64_t{5000000000LL});
    mixed->AddValue("x");
  }

  void TearDown() override {
    GlobalConfig().Clear();
    InstallConfigLocalizeFunctions(previousStrings_);
    InstallEvaluatorFactory(previousEvaluators_);
    GameCommandsTest::TearDown();
  }

  SharedFolder folder_;
  FixtureStrings strings_;
  LocalizeStringFunctions* previousStrings_ = nullptr;
  EvaluatorFunctions* previousEvaluators_ = nullptr;
};

TEST_F(ConfigCommandsTest, WalksReadsAndKindTestsAnswerAsTheTreeHoldsThem) {
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"configName (configFile >> \"CfgVehicles\" >> \"Car\")", "\"Car\""},
      {"configName (configFile / \"cfgvehicles\" / \"TRUCK\")", "\"Truck\""},
      {"count (configFile >> \"CfgVehicles\")", "2"},
      // Found through the base class; the count is the class's own.
      {"getNumber (configFile >> \"CfgVehicles\" >> \"Truck\" >> \"maxSpeed\")", "120"},
      {"count (configFile >> \"CfgVehicles\" >> \"Truck\")", "1"},
      {"configName inheritsFrom (configFile >> \"CfgVehicles\" >> \"Truck\")", "\"Car\""},
      {"isClass inheritsFrom (configFile >> \"CfgVehicles\" >> \"Car\")", "false"},
      {"isClass inheritsFrom (configFile >> \"number\")", "false"},
      // An empty name, or none that matches, is the null config.
      {"configName (configFile >> \"\")", "\"\""},
      {"count (configFile >> \"\")", "0"},
      {"isClass (configFile >> \"missing\")", "false"},
      {"getText (configFile >> \"missing\")", "\"\""},
      {"getNumber (configFile >> \"missing\")", "0"},
      {"getArray (configFile >> \"missing\")", "[]"},
      // Kinds.
      {"isClass (configFile >> \"Letters\")", "true"},
      {"isArray (configFile >> \"list\")", "true"},
      {"isNumber (configFile >> \"number\")", "true"},
      {"isNumber (configFile >> \"real\")", "true"},
      {"isNumber (configFile >> \"label\")", "false"},
      {"isText (configFile >> \"label\")", "true"},
      {"isText (configFile >> \"number\")", "false"},
      // A 64-bit entry is no number, but reads as one.
      {"isNumber (configFile >> \"big\")", "false"},
      {"getNumber (configFile >> \"big\") > 4e9", "true"},
      // Values.
      {"getText (configFile >> \"label\")", "\"hello\""},
      {"getText (configFile >> \"title\")", "\"localized STR_TITLE\""},
      {"getText (configFile >> \"number\")", "\"\""},
      {"getNumber (configFile >> \"real\")", "2.5"},
      {"getNumber (configFile >> \"sum\")", "3"},
      {"getArray (configFile >> \"list\")", "[1,2.5,\"a\",\"localized STR_ITEM\",[3,[4]]]"},
      {"getArray (configFile >> \"Letters\")", "[]"},
      {"getArray (configFile >> \"mixed\")", "[1,<null>,\"x\"]"},
      // Equality is of the entry; two null configs are equal.
      {"(configFile >> \"Letters\") == (configFile >> \"letters\")", "true"},
      {"(configFile >> \"a\") == (configFile >> \"b\")", "true"},
      {"configFile != (configFile >> \"Letters\")", "true"},
      {"configFile != configFile", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
}

TEST_F(ConfigCommandsTest, LookupsGroupFromTheLeftAfterTheirOperandsAreBuilt) {
  // "+" (level 9) binds before ">>" (level 8), and ">>" groups from the left.
  EXPECT_EQ(Text("configName (configFile >> \"Cfg\" + \"Vehicles\" >> \"C\" + \"ar\")"),
            "\"Car\"");
  EXPECT_EQ(Text("configName configFile >> \"CfgVehicles\""), "error " + std::to_string(EvalType));
}

TEST_F(ConfigCommandsTest, SelectRoundsItsIndexAndRefusesOneOutsideTheMembers) {
  struct Case {
    const char* index;
    const char* answer;
    EvalError error;
  };
  const Case cases[] = {
      {"0", "\"a\"", EvalOK}, {"0.5", "\"a\"", EvalOK}, {"1.5", "\"c\"", EvalOK},
      {"2", "\"c\"", EvalOK}, {"-1", "\"\"", EvalGen},  {"3", "\"\"", EvalGen},
  };
  for (const Case& c : cases) {
    const std::string script =
        std::string("configName ((configFile >> \"Letters\") select ") + c.index + ")";
    const GameValue answer = Run(script.c_str());
    EXPECT_EQ(Error(), c.error) << c.index;
    EXPECT_STREQ(answer.GetText().CStr(), c.error == EvalOK ? c.answer : "<null>") << c.index;
  }
  // An entry that is no class selects nothing, without an error.
  EXPECT_EQ(Text("isClass ((configFile >> \"number\") select 0)"), "false");
}

TEST_F(ConfigCommandsTest, ALookupInAValueReportsItOnceAndFindsNothing) {
  RecordingFrameFunctions report;
  EXPECT_EQ(Text("isClass (configFile >> \"number\" >> \"x\")"), "false");
  int reports = 0;
  for (const RecordedCall& call : report.Calls())
    reports += call.text.find("is not a class") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(report.Contains(Slot::ErrorMessageLevel, "number"));
}

TEST_F(ConfigCommandsTest, ArraysNestedBeyondTheCapAreNilAndSaidOnce) {
  ReportLogOpen open;
  RecordingFrameFunctions report;
  const GameValue deep = Run("getArray (configFile >> \"deep\")");
  ASSERT_EQ(Error(), EvalOK);
  // The entry is level 1; levels up to 64 are read, the one below is nil.
  const GameValue* level = &deep;
  int depth = 1;
  while (level->GetType() == GameArray && level->GetArray().Size() == 1) {
    level = &level->GetArray()[0];
    ++depth;
  }
  EXPECT_TRUE(level->IsNull());
  EXPECT_EQ(depth, 65);
  int lines = 0;
  for (const std::string& line : report.Texts(Slot::LstF))
    lines += line.rfind("getArray:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(lines, 1);
}

TEST_F(ConfigCommandsTest, TheMissionsDescriptionIsAnEmptyRootUntilTheMissionsGiveOne) {
  EXPECT_EQ(Text("isClass missionConfigFile"), "true");
  EXPECT_EQ(Text("count missionConfigFile"), "0");
  EXPECT_EQ(Text("missionConfigFile == configFile"), "false");
}

// A mission's description, installed for the test's life: the missions
// clear it when the mission ends and read the next mission's into it.
class HeldDescription final : public MissionDescriptionSource {
 public:
  HeldDescription() : previous_(InstallMissionDescription(this)) {}
  ~HeldDescription() override {
    InstallMissionDescription(previous_);
    file_.Clear();
  }
  HeldDescription(const HeldDescription&) = delete;
  HeldDescription& operator=(const HeldDescription&) = delete;

  ParamFile& Root() override { return file_; }

 private:
  ParamFile file_;
  MissionDescriptionSource* previous_;
};

// The parsing namespace outlives every mission, and so do the values a
// script leaves in it: what a script reads of one of its variables.
std::string Held(const char* name, const char* read) {
  return std::string(read) + " (parsingNamespace getVariable \"" + name + "\")";
}

constexpr const char* kFirstOrders =
    "class CfgOrders {\n"
    "  class Hold { range = 1; };\n"
    "  class Wait : Hold {};\n"
    "};\n";
constexpr const char* kNextOrders =
    "class CfgOrders {\n"
    "  class Other {};\n"
    "  class Hold { range = 2; };\n"
    "  class Wait : Hold {};\n"
    "};\n";

TEST_F(ConfigCommandsTest, EntriesOfAMissionsDescriptionHeldPastTheMissionNameWhatTheNextOneHolds) {
  HeldDescription description;
  ParamFile& root = description.Root();
  ASSERT_EQ(root.Parse(folder_.Write("first.ext", kFirstOrders).c_str()), LSOK);
  const auto keep = [&](const char* name, const char* path) {
    const std::string entry = std::string("missionConfigFile >> \"CfgOrders\" >> ") + path;
    Run(("parsingNamespace setVariable [\"" + std::string(name) + "\", " + entry + "]").c_str());
  };
  keep("hold", "\"Hold\"");
  keep("range", "\"Hold\" >> \"range\"");
  keep("inherited", "\"Wait\" >> \"range\"");
  ASSERT_EQ(Text(Held("range", "getNumber").c_str()), "1");

  // The mission ends.
  root.Clear();
  EXPECT_EQ(Text(Held("hold", "configName").c_str()), "\"\"");
  EXPECT_EQ(Text(Held("hold", "isClass").c_str()), "false");
  EXPECT_EQ(Text(Held("range", "getNumber").c_str()), "0");
  EXPECT_EQ(Text(("count (" + Held("hold", "") + " >> \"range\")").c_str()), "0");

  // The next mission's description holds classes of the same names.
  ASSERT_EQ(root.Parse(folder_.Write("next.ext", kNextOrders).c_str()), LSOK);
  EXPECT_EQ(Text(Held("range", "getNumber").c_str()), "2");
  EXPECT_EQ(Text(Held("inherited", "getNumber").c_str()), "2");
  EXPECT_EQ(Text(Held("hold", "configName").c_str()), "\"Hold\"");
  const std::string next = "(missionConfigFile >> \"CfgOrders\" >> \"Hold\")";
  EXPECT_EQ(Text((Held("hold", "") + " == " + next).c_str()), "true");

  // Let go once the tree is gone again: nothing of it is given back.
  root.Clear();
  Run("{parsingNamespace setVariable [_x, nil]} forEach [\"hold\", \"range\", \"inherited\"];");
  EXPECT_EQ(Text("isNil {parsingNamespace getVariable \"hold\"}"), "true");
}

}  // namespace
}  // namespace vorn::test
