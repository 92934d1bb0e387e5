// The game object's profile, player-name and text natives as scripts call
// them: profile variables by lower-cased name in the World's profile
// namespace, the player name's filter and default, the numbered format and
// its cut, and the out parameters they write only when passed one.

#include "bindings/scripting/profile_natives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/startup_options.h"
#include "app/startup_data.h"
#include "app/user_folders.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace game::test {
// Named, not anonymous: the test sources are compiled together.
namespace profile_natives {

using ::testing::PrintToString;

// The native declarations are spliced into the game class and called through small script
// functions, so that values cross the script boundary in both directions. Results that natives
// write to out parameters are copied into script globals, which the C++ side reads back by name.
// The fixture redirects the user folder to a temporary directory and creates a World, whose
// profile namespace holds the variables. Loading happens in the fixture's constructor, and tests
// using it check loaded_ before calling anything.
constexpr const char* kDeclarations =
    "\tproto native bool GetProfileString(string name, out string value);\n"
    "\tproto native void GetProfileStringList(string name, out array<string> values);\n"
    "\tproto native void SetProfileString(string name, string value);\n"
    "\tproto native void SetProfileStringList(string name, array<string> values);\n"
    "\tproto native void GetPlayerName(out string name);\n"
    "\tproto native void SetPlayerName(string name);\n"
    "\tproto native void FormatString(string format, string params[2], out string result);\n"
    "\tproto native void GetWorldName(out string name);\n"
    "\tproto native void GetVersion(out string version);\n";

// Out strings start as "untouched" and the list starts with "old", so a native that leaves its
// parameter alone can be told from one that writes an empty value. GetList() keeps its array in
// g_Texts for TextAt(), deleting the one from the previous call first.
constexpr const char* kCallers =
    "string g_Out;\n"
    "array<string> g_Texts;\n"
    "int Get(string name)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tbool ok = GetGame().GetProfileString(name, t);\n"
    "\tg_Out = t;\n"
    "\tif (ok) return 1;\n"
    "\treturn 0;\n"
    "}\n"
    "void Set(string name, string value) { GetGame().SetProfileString(name, value); }\n"
    "void SetList(string name)\n"
    "{\n"
    "\tarray<string> values = new array<string>();\n"
    "\tvalues.Insert(\"x\"); values.Insert(\"y\");\n"
    "\tGetGame().SetProfileStringList(name, values);\n"
    "\tdelete values;\n"
    "}\n"
    "int GetList(string name)\n"
    "{\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "\tg_Texts = new array<string>(); g_Texts.Insert(\"old\");\n"
    "\tGetGame().GetProfileStringList(name, g_Texts);\n"
    "\treturn g_Texts.Count();\n"
    "}\n"
    "string TextAt(int n) { return g_Texts.Get(n); }\n"
    "void Name() { string t; GetGame().GetPlayerName(t); g_Out = t; }\n"
    "void Rename(string name) { GetGame().SetPlayerName(name); }\n"
    "void Format2(string format)\n"
    "{\n"
    "\tstring params[2]; params[0] = \"a\"; params[1] = \"b\";\n"
    "\tstring t = \"untouched\";\n"
    "\tGetGame().FormatString(format, params, t);\n"
    "\tg_Out = t;\n"
    "}\n"
    "void WorldName() { string t; GetGame().GetWorldName(t); g_Out = t; }\n"
    "void Version() { string t; GetGame().GetVersion(t); g_Out = t; }\n"
    "void Forget() { if (g_Texts) delete g_Texts; }\n";

// Process-wide launch settings and the user folder are saved before they are changed and put back
// afterwards, so that names and paths set by a test do not carry over.
class ProfileNatives : public GameScriptsTest {
 protected:
  // The initializer list copies the old settings before the body replaces the folder. All members,
  // the World included, exist by the time the scripts are loaded here.
  ProfileNatives() : previousLaunch_(TheLaunchSettings()), previousFolder_(UserDataFolder()) {
    SetUserDataFolder(profiles_.Path().string());
    WriteSources(kCoreSource, kGameLibSource, GameWith(kDeclarations, kCallers), kWorldSource, kMissionSource);
    SetupProjects();
    loaded_ = LoadGame();
  }
  ~ProfileNatives() override {
    // Frees the array still held by g_Texts while the module can run scripts. The null check
    // covers a load that failed and left no module.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    TheLaunchSettings() = previousLaunch_;
    SetUserDataFolder(previousFolder_);
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static int32_t CallInt(const char* function, zrn::ScriptArgs args) {
    const zrn::Variable* const result = Game().CallFunction(function, args);
    // -12345 marks a call that returned no variable, distinct from the 0, 1 and list counts that
    // the script functions return.
    return result != nullptr ? result->value.i : -12345;
  }
  std::string Out() const {
    const zrn::Variable* const out = GameGlobal("g_Out");
    return out != nullptr && out->value.text != nullptr ? out->value.text : "<none>";
  }
  static std::string TextAt(int32_t n) {
    const zrn::Variable* const result = Game().CallFunction("TextAt", {zrn::ScriptArg(n)});
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }

  // Declared first, so it is destroyed last among these members, after the destructor body has
  // pointed the user folder elsewhere.
  vorn::test::TempDir profiles_;
  LaunchSettings previousLaunch_;
  std::string previousFolder_;
  // A constructor cannot use the fatal assertions, so the outcome is kept here and asserted at the
  // start of each fixture test.
  bool loaded_ = false;
  std::unique_ptr<World> world_ = std::make_unique<World>(nullptr, false);
};

TEST_F(ProfileNatives, StringsAreFoundByAnyCaseAndOnlyStringsAnswer) {
  ASSERT_TRUE(loaded_) << PrintToString(Errors());
  Game().CallFunction("Set", {zrn::ScriptArg("Demo"), zrn::ScriptArg("x")});
  EXPECT_EQ(CallInt("Get", {zrn::ScriptArg("dEMO")}), 1);
  EXPECT_EQ(Out(), "x");
  // The variable exists but holds a number. The native must report failure and leave the out
  // string as it was, not convert 3 to text.
  world_->ProfileNamespace()->VarSet("count", GameValue(3.0f), false);
  EXPECT_EQ(CallInt("Get", {zrn::ScriptArg("count")}), 0);
  EXPECT_EQ(Out(), "untouched");
  EXPECT_EQ(CallInt("Get", {zrn::ScriptArg("missing")}), 0);
}

TEST_F(ProfileNatives, ListsKeepTheirStringElementsInOrder) {
  ASSERT_TRUE(loaded_) << PrintToString(Errors());
  Game().CallFunction("SetList", {zrn::ScriptArg("Route")});
  ASSERT_EQ(CallInt("GetList", {zrn::ScriptArg("ROUTE")}), 2);
  EXPECT_EQ(TextAt(0), "x");
  EXPECT_EQ(TextAt(1), "y");
  GameArrayType mixed;
  mixed.Add(GameValue("a"));
  mixed.Add(GameValue(1.0f));
  mixed.Add(GameValue("c"));
  world_->ProfileNamespace()->VarSet("mixed", GameValue(mixed), false);
  // Three elements go in and the number in the middle is dropped, so two remain and "c" moves from
  // index 2 to index 1.
  ASSERT_EQ(CallInt("GetList", {zrn::ScriptArg("mixed")}), 2);
  EXPECT_EQ(TextAt(1), "c");
  // A missing variable empties the list.
  EXPECT_EQ(CallInt("GetList", {zrn::ScriptArg("none")}), 0);
}

TEST_F(ProfileNatives, ThePlayerNameIsFilteredAndDefaultsToTheServer) {
  ASSERT_TRUE(loaded_) << PrintToString(Errors());
  Game().CallFunction("Rename", {zrn::ScriptArg("")});
  Game().CallFunction("Name", {});
  EXPECT_EQ(Out(), "Server");
  // The leading spaces and both quotation marks are removed, while the inner space and the angle
  // brackets stay.
  Game().CallFunction("Rename", {zrn::ScriptArg("  Bob \"<3>\"")});
  Game().CallFunction("Name", {});
  EXPECT_EQ(Out(), "Bob <3>");
  EXPECT_TRUE(ScriptPlayerNameChanged());
  // An existing profile gets the name written back.
  const std::string path = UserProfilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before Rename() updates it.
  std::ofstream(path) << "blood = 1;\n";
  Game().CallFunction("Rename", {zrn::ScriptArg("Eve")});
  EXPECT_NE(vorn::test::TempDir::Read(path).find("playerName=\"Eve\";"), std::string::npos);
}

TEST_F(ProfileNatives, FormatStringTakesTheDeclaredParameters) {
  ASSERT_TRUE(loaded_) << PrintToString(Errors());
  struct Case {
    const char* format;
    const char* expected;
  };
  // With "a" and "b" as parameters, %3 names none and yields nothing, and a percent sign without a
  // number vanishes, as in "100%" and "%x". In "%%1" the first sign is kept and %1 still expands.
  // %0 is empty, while %01 is read as 1.
  const Case cases[] = {
      {"%1-%2", "a-b"}, {"%3", ""}, {"100%", "100"}, {"%%1", "%a"}, {"%x%2", "xb"}, {"%0%01", "a"},
  };
  for (const Case& c : cases) {
    Game().CallFunction("Format2", {zrn::ScriptArg(c.format)});
    EXPECT_EQ(Out(), c.expected) << c.format;
  }
}

TEST(FormatScriptText, IsCutAtTheLimit) {
  const std::string long1(3000, 'p');
  // The parameter is used twice, which makes 6000 characters before the cut, so the limit applies
  // to the expanded text and not to the format or to one parameter.
  const std::string formatted = FormatScriptText("%1%1", {long1});
  EXPECT_EQ(formatted.size(), kMaxFormattedLength);
  EXPECT_EQ(FormatScriptText(std::string(5000, 'c'), {}).size(), kMaxFormattedLength);
  // A number past every parameter names none, however long.
  EXPECT_EQ(FormatScriptText("%99999999999999999999x", {"a"}), "x");
}

TEST_F(ProfileNatives, WorldNameAndVersion) {
  ASSERT_TRUE(loaded_) << PrintToString(Errors());
  // Set after the scripts were loaded, so the native has to read the global at the time of the
  // call.
  TheGameGlobals().worldName = "SampleIsland";
  Game().CallFunction("WorldName", {});
  EXPECT_EQ(Out(), "SampleIsland");
  Game().CallFunction("Version", {});
  const std::string version = Out();
  // The exact version is left open; two dots mean three parts.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

}  // namespace profile_natives
}  // namespace game::test
