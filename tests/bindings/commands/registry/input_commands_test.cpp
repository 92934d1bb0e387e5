// The input commands over a fixture input (MoveForward bound to two keys,
// AimLeft reading 0.2), the idle stand-in, and the profile keys on a user
// profile in a temporary user folder, whose file must stay whole after
// each write.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <strings.h>

#include "app/startup_data.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "bindings/commands/handlers/input_commands.h"
#include "exprscript/game_namespace.h"
#include "missions/user_profile.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

// Installs itself for as long as it lives and puts the earlier input back when destroyed, so
// nested instances must end in reverse order. Copies are deleted because each copy's destructor
// would also reinstall the earlier input.
class FixtureInput final : public ScriptInput {
 public:
  FixtureInput() : previous_(InstallScriptInput(this)) {}
  ~FixtureInput() override { InstallScriptInput(previous_); }
  FixtureInput(const FixtureInput&) = delete;
  FixtureInput& operator=(const FixtureInput&) = delete;

  // The index in kActions is the action number that the other methods take; -1 means an unknown
  // name. Case is ignored, so "moveforward" also finds 0.
  int32_t FindAction(const char* name) override {
    for (int32_t i = 0; i < 3; ++i) {
      if (strcasecmp(kActions[i], name) == 0) return i;
    }
    return -1;
  }
  std::vector<int32_t> ActionKeys(int32_t action) override {
    if (action == 0) return {17, 200};
    return {};
  }
  std::string ActionNameKey(int32_t action) override { return action == 0 ? "STR_TEST_FORWARD" : ""; }
  // Action 1 is AimLeft and 2 is MoveBack. Their values differ so that a test can tell a scaled
  // action from one read as it is.
  float ActionValue(int32_t action) override { return action == 1 ? 0.2f : action == 2 ? 0.25f : 0.0f; }
  std::string KeyName(int32_t code) override {
    if (code == 17) return "W";
    if (code == 200) return "Up";
    return "Key " + std::to_string(code);
  }
  // The opposite of what the idle input answers, so a test can tell which of the two was asked.
  bool ReversedMouseY() override { return true; }
  void SetCursorPosition(int32_t x, int32_t y) override { cursor = {x, y}; }
  ScriptUiArea UiArea() override { return area; }
  ScriptScreenSize ScreenSize() override { return {1920, 1080}; }

  // Stays empty until a command moves the cursor, which is how a test sees that a refused command
  // never got as far as the input.
  std::vector<int32_t> cursor;
  // Left as constructed it covers the whole screen: [0.5, 0.5] then lands on 960, 540.
  ScriptUiArea area;

 private:
  static constexpr const char* kActions[3] = {"MoveForward", "AimLeft", "MoveBack"};
  ScriptInput* previous_;
};

class InputCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    // A table in the comma-separated form, its first row naming the language column. STR_OR joins
    // the key names, and STR_TEST_FORWARD is the key that FixtureInput gives for action 0.
    const std::string texts =
        "\"LANGUAGE\",\"English\"\n\"STR_OR\",\"or\"\n\"STR_TEST_FORWARD\",\"Move forward\"\n";
    QIStrStream in(texts.data(), static_cast<int32_t>(texts.size()));
    ASSERT_TRUE(TheStringtables().Load("input_commands_test", in, 1.0f, true, StringtableForm::Text));
  }
  void TearDown() override {
    TheStringtables().Unload("input_commands_test");
    // The variable lives in the global interpreter's default namespace, so it's cleared even for
    // the tests that never set it. The base class then clears the error state last.
    State().VarSet("notFinite", GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }
};

// The input is a member, so it's already installed when SetUp runs and stays so through TearDown.
class BoundInputTest : public InputCommandsTest {
 protected:
  FixtureInput input_;
};

TEST_F(BoundInputTest, KeyNamesOfAnActionAreQuotedAndJoinedByTheLocalizedOr) {
  // The number in an array operand limits how many keys are named: 1 gives the first, 5 gives both
  // there are, and zero or less gives an empty string. A key code is rounded, not cut: 199.6
  // becomes 200 and so "Up", where 199 would read "Key 199".
  const std::pair<const char*, const char*> texts[] = {
      {"actionKeysNames \"MoveForward\"", "\"W\" or \"Up\""},
      {"actionKeysNames [\"MoveForward\", 1]", "\"W\""},
      {"actionKeysNames [\"MoveForward\", 5]", "\"W\" or \"Up\""},
      {"actionKeysNames [\"MoveForward\", 0]", ""},
      {"actionKeysNames [\"MoveForward\", -3]", ""},
      {"actionKeysNames \"MoveBack\"", ""},
      {"actionKeysNames \"NoSuchAction\"", ""},
      {"actionName \"MOVEFORWARD\"", "Move forward"},
      {"actionName \"NoSuchAction\"", ""},
      {"keyName 17", "\"W\""},
      {"keyName 199.6", "\"Up\""},
  };
  // Reads the raw string instead of its script text, which would add quotes of its own. The quotes
  // expected around W and Up are part of the string.
  for (const auto& [script, expected] : texts) {
    const GameValue value = Run(script);
    EXPECT_EQ(value.GetType(), GameString) << script;
    EXPECT_EQ(std::string(value.GetString().CStr()), expected) << script;
  }
  const std::pair<const char*, const char*> others[] = {
      {"actionKeysNamesArray \"MoveForward\"", "[\"W\",\"Up\"]"},
      {"actionKeysNamesArray [\"moveforward\", 1]", "[\"W\"]"},
      {"actionKeysNamesArray \"NoSuchAction\"", "[]"},
      {"actionKeys \"moveforward\"", "[17,200]"},
      {"actionKeys \"NoSuchAction\"", "[]"},
      {"reversedMouseY", "true"},
  };
  for (const auto& [script, expected] : others) EXPECT_EQ(Text(script), expected) << script;
}

TEST_F(BoundInputTest, KeyNameOperandsOfTheWrongShapeGiveNil) {
  // A wrong number of elements gives EvalDim and an element of the wrong type gives EvalType; the
  // value is nil in both cases.
  const std::pair<const char*, EvalError> cases[] = {
      {"actionKeysNames [\"MoveForward\"]", EvalDim},
      {"actionKeysNames [\"MoveForward\", 1, 2]", EvalDim},
      {"actionKeysNames [1, 2]", EvalType},
      {"actionKeysNamesArray [\"MoveForward\", \"2\"]", EvalType},
  };
  for (const auto& [script, error] : cases) {
    EXPECT_TRUE(Run(script).IsNilOrEmpty()) << script;
    EXPECT_EQ(Error(), error) << script;
  }
  // Run again by itself because the loop left the error of its last case. The message has to hold
  // both the count given, 1, and the count needed, 2.
  Run("actionKeysNames [\"MoveForward\"]");
  EXPECT_NE(ErrorText().find('1'), std::string::npos) << ErrorText();
  EXPECT_NE(ErrorText().find('2'), std::string::npos) << ErrorText();
}

TEST_F(BoundInputTest, ScaledActionsReadThreeTimesTheirValue) {
  // AimLeft reads 0.2 and is tripled to 0.6. MoveBack keeps its 0.25, so the factor applies to
  // some actions and not to others.
  EXPECT_FLOAT_EQ(Run("inputAction \"AimLeft\"").GetScalar(), 0.6f);
  EXPECT_FLOAT_EQ(Run("inputAction \"aimleft\"").GetScalar(), 0.6f);
  EXPECT_FLOAT_EQ(Run("inputAction \"MoveBack\"").GetScalar(), 0.25f);
  EXPECT_EQ(Run("inputAction \"NoSuchAction\"").GetScalar(), 0.0f);
}

TEST_F(BoundInputTest, MousePositionsArePixelsOfTheUiArea) {
  Run("setMousePosition [0.5, 0.5]");
  EXPECT_EQ(input_.cursor, (std::vector<int32_t>{960, 540}));
  // The fields are left, top, right and bottom as fractions of the screen. For [1, 0] the x is the
  // right edge, 0.75 * 1920 = 1440, and the y is the top edge, 0.1 * 1080 = 108.
  input_.area = {0.25f, 0.1f, 0.75f, 0.9f};
  Run("setMousePosition [1, 0]");
  EXPECT_EQ(input_.cursor, (std::vector<int32_t>{1440, 108}));
  // Emptied so that the last check can show that none of the refused commands set a position.
  input_.cursor.clear();
  // Infinity is passed through a variable. It has the right type and so gets past the type check,
  // to be refused with EvalGen instead.
  State().VarSet("notFinite", GameValue(std::numeric_limits<float>::infinity()), false, false,
                 &DefaultNamespace());
  const std::pair<const char*, EvalError> refused[] = {
      {"setMousePosition [0.5]", EvalDim},
      {"setMousePosition [0.5, \"top\"]", EvalType},
      {"setMousePosition [notFinite, 0.5]", EvalGen},
  };
  for (const auto& [script, error] : refused) {
    Run(script);
    EXPECT_EQ(Error(), error) << script;
  }
  EXPECT_TRUE(input_.cursor.empty());
}

// Uses the base fixture, which installs no FixtureInput, so the commands reach the idle input.
// Text gives an empty string as two quotes and a missing value as <null>.
TEST_F(InputCommandsTest, TheIdleInputListsNoActionsAndDropsTheCursor) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  const std::pair<const char*, const char*> cases[] = {
      {"actionKeys \"MoveForward\"", "[]"},
      {"actionKeysNames \"MoveForward\"", "\"\""},
      {"actionKeysNamesArray \"MoveForward\"", "[]"},
      {"actionName \"MoveForward\"", "\"\""},
      {"inputAction \"AimLeft\"", "0"},
      {"reversedMouseY", "false"},
      {"setMousePosition [0.5, 0.5]", "<null>"},
  };
  for (const auto& [script, expected] : cases) EXPECT_EQ(Text(script), expected) << script;
}

class ProfileKeysTest : public InputCommandsTest {
 protected:
  // Both process-wide settings are saved before the body changes the folder, and the destructor
  // puts them back while dir_ still exists, since members are destroyed after the destructor's
  // body.
  ProfileKeysTest() : previousFolder_(UserDataFolder()), previousLaunch_(TheLaunchSettings()) {
    SetUserDataFolder(dir_.Path().string());
  }
  ~ProfileKeysTest() override {
    TheLaunchSettings() = previousLaunch_;
    SetUserDataFolder(previousFolder_);
  }

  // Each test names its own profile: the file server keeps what it read.
  void UseProfile(const std::string& name, const std::string& text) {
    // The name has to be set before UserProfilePath is called, because the path depends on it.
    TheLaunchSettings().playerName = name;
    TheLaunchSettings().playerNameFromCommandLine = true;
    const std::filesystem::path path = UserProfilePath();
    std::filesystem::create_directories(path.parent_path());
    // Write takes a path relative to the temporary folder, so the absolute profile path is
    // converted first.
    dir_.Write(std::filesystem::relative(path, dir_.Path()).string(), text);
  }
  std::string ProfileText() const { return TempDir::Read(UserProfilePath()); }
  // The profile parses whole, and its keys in order.
  std::vector<std::string> StoredKeys() const {
    ParamFile profile;
    EXPECT_TRUE(ParseUserProfile(profile)) << ProfileText();
    std::vector<std::string> keys;
    // A profile without the array is a normal state and gives an empty list.
    const ParamEntryPtr entry = profile.FindEntryNoInheritance("activeKeys");
    if (!entry) return keys;
    for (int i = 0; i < entry->GetSize(); ++i) keys.emplace_back(entry->GetItem(i).GetValueRaw().CStr());
    return keys;
  }

  TempDir dir_;
  std::string previousFolder_;
  LaunchSettings previousLaunch_;
};

TEST_F(ProfileKeysTest, KeysAreStoredOnceInAnyCaseAndRemovedAgain) {
  UseProfile("Keys Once", "difficulty = \"veteran\";\nclass Identity { face = \"Face1\"; };\n");
  EXPECT_EQ(Text("isKeyActive \"Mission1Done\""), "false");
  Run("activateKey \"Mission1Done\"");
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"Mission1Done"}));
  // The same key in another case adds nothing, and the first spelling stays in the file.
  Run("activateKey \"MISSION1DONE\"");
  Run("activateKey \"Mission2Done\"");
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"Mission1Done", "Mission2Done"}));
  EXPECT_EQ(Text("isKeyActive \"mission1done\""), "true");
  // What else the profile keeps survives the rewrite.
  ParamFile profile;
  ASSERT_TRUE(ParseUserProfile(profile));
  EXPECT_EQ(std::string(profile.FindEntry("difficulty")->GetValueRaw().CStr()), "veteran");
  ASSERT_TRUE(profile.FindEntry("Identity"));

  Run("deActivateKey \"mission1DONE\"");
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"Mission2Done"}));
  EXPECT_EQ(Text("isKeyActive \"Mission1Done\""), "false");
  // Removing a key that isn't there must leave the text exactly as it was, not just the same list
  // of keys.
  const std::string before = ProfileText();
  Run("deActivateKey \"NeverSet\"");
  EXPECT_EQ(ProfileText(), before);
}

TEST_F(ProfileKeysTest, AnUnreadableProfileIsNeverWrittenBack) {
  // Neither the array nor the class is closed, so the text doesn't parse. A rewrite from what
  // could be read would lose the rest, so both commands have to leave the file alone, and "A"
  // doesn't count as active though its name is in the text.
  const std::string broken = "class Identity { face = \"Face1\";\nactiveKeys[] = {\"A\"";
  UseProfile("Keys Broken", broken);
  EXPECT_EQ(Text("isKeyActive \"A\""), "false");
  Run("activateKey \"B\"");
  Run("deActivateKey \"A\"");
  EXPECT_EQ(ProfileText(), broken);
}

TEST_F(ProfileKeysTest, WithoutAProfileNothingIsWritten) {
  // Names a profile for which no file was written. Activating a key must not create one, so the
  // key isn't active afterwards either.
  TheLaunchSettings().playerName = "Keys Missing";
  TheLaunchSettings().playerNameFromCommandLine = true;
  Run("activateKey \"A\"");
  EXPECT_EQ(Text("isKeyActive \"A\""), "false");
  EXPECT_FALSE(std::filesystem::exists(UserProfilePath()));
}

TEST_F(ProfileKeysTest, KeysBeyondTheCapsAreRefusedWithALine) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  std::string text = "activeKeys[] = {";
  // Fills the list exactly to its cap with K0, K1 and so on, so that one more key is refused.
  for (int i = 0; i < kMostActiveKeys; ++i) text += (i > 0 ? ",\"K" : "\"K") + std::to_string(i) + "\"";
  text += "};\n";
  UseProfile("Keys Full", text);
  Run("activateKey \"OneTooMany\"");
  EXPECT_EQ(StoredKeys().size(), static_cast<size_t>(kMostActiveKeys));
  EXPECT_TRUE(report.Contains(Slot::LstF, "OneTooMany refused"));
  // One byte over the longest key allowed, which the reported line below gives as 257 bytes.
  const std::string longKey(kLongestActiveKey + 1, 'k');
  State().VarSet("longKey", GameValue(RString(longKey.c_str())), false, false, &DefaultNamespace());
  // K0 is removed first to make room. The refusal of the long key then comes from its length and
  // not from a full list, and the count ends at one below the cap.
  Run("deActivateKey \"K0\"; activateKey longKey");
  // The interpreter outlives the test, so the variable is emptied here; TearDown clears just
  // notFinite.
  State().VarSet("longKey", GameValue(), false, false, &DefaultNamespace());
  EXPECT_EQ(StoredKeys().size(), static_cast<size_t>(kMostActiveKeys - 1));
  EXPECT_TRUE(report.Contains(Slot::LstF, "activateKey: a key of 257 bytes"));
}

}  // namespace
}  // namespace vorn::test
