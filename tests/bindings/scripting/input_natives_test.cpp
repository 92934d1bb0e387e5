// The script class "Input" over the process's input object: keys set and
// read back in the bindings the controls choose, key names, the profiles a
// script counts and names, and out parameters of the wrong kind.

#include "bindings/scripting/input_natives.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings/scripting/options_menu_natives.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "input/input.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace input_natives_test {

using ::testing::PrintToString;

class ScriptInput final : public zrn::Instance, public InputObject {
 public:
  // Built without a script class, because the fixture creates this object before the scripts are
  // compiled.
  ScriptInput() : zrn::Instance(zrn::Instance::InstanceNoClass) {}
  float Query(int32_t, int32_t, int32_t, int32_t) override { return 0.0f; }
  size_t DisabledActionCount() const override { return kUserActionCount; }
  void DisableAction(size_t) override {}
  bool IsCustomSchemeEnabled() const override { return true; }
};

constexpr const char* kInputClass =
    "class Input\n"
    "{\n"
    "\tproto native void SetActionKeys(int action, array<int> keys);\n"
    "\tproto native void GetActionKeys(int action, out array<int> keys);\n"
    "\tproto native void GetActionKeyName(int key, out string name);\n"
    "\tproto native int GetProfilesCount();\n"
    "\tproto native void GetProfileName(int index, out string name);\n"
    "\tproto native bool SetProfile(int index);\n"
    "}\n";

constexpr const char* kDeclarations = "\tproto native Input GetInput();\n";

// SetAndGet puts a 7 into the array before reading the keys back, so the getter has to empty it.
// Keys 57 and 58 give 2 * 1000 + 57 = 2057; had the 7 stayed in front, the result would be 3007.
// An empty array gives 0. The array passed to the setter is deleted before the read, so the
// bindings must hold their own copy.
constexpr const char* kCallers =
    "array<int> g_InputKeys;\n"
    "int SetAndGet(int action, int a, int b)\n"
    "{\n"
    "\tarray<int> keys = new array<int>(); keys.Insert(a); keys.Insert(b);\n"
    "\tGetGame().GetInput().SetActionKeys(action, keys);\n"
    "\tdelete keys;\n"
    "\tif (g_InputKeys) delete g_InputKeys;\n"
    "\tg_InputKeys = new array<int>(); g_InputKeys.Insert(7);\n"
    "\tGetGame().GetInput().GetActionKeys(action, g_InputKeys);\n"
    "\tif (g_InputKeys.Count() == 0) return 0;\n"
    "\treturn g_InputKeys.Count() * 1000 + g_InputKeys.Get(0);\n"
    "}\n"
    "string KeyName(int key) { string name = \"untouched\"; "
    "GetGame().GetInput().GetActionKeyName(key, name); return name; }\n"
    "int ProfilesCount() { return GetGame().GetInput().GetProfilesCount(); }\n"
    "string ProfileName(int i) { string name = \"untouched\"; "
    "GetGame().GetInput().GetProfileName(i, name); return name; }\n"
    "void Forget() { if (g_InputKeys) delete g_InputKeys; }\n";

class InputScriptClass : public GameScriptsTest {
 protected:
  InputScriptClass() {
    TheScriptGlobalObjects().input = &script_;
    CreateInput();
  }
  // Forget needs the module, which is null when the scripts did not load. The global pointer is
  // cleared while script_ still exists, since members are destroyed after this body.
  ~InputScriptClass() override {
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    DestroyInput();
    TheScriptGlobalObjects().input = nullptr;
  }
  void Load() {
    WriteSources(kCoreSource, kGameLibSource, kInputClass + GameWith(kDeclarations, kCallers),
                 kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static int32_t CallInt(const char* function, zrn::ScriptArgs args = {}) {
    const zrn::Variable* const result = Game().CallFunction(function, args);
    return result != nullptr ? result->value.i : -12345;
  }
  static std::string CallText(const char* function, zrn::ScriptArgs args) {
    const zrn::Variable* const result = Game().CallFunction(function, args);
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }

  ScriptInput script_;
};

TEST_F(InputScriptClass, KeysGoToTheBindingsTheControlsChoose) {
  Load();
  Input& input = *TheInput();
  constexpr int32_t kFire = FindUserActionIndex("Fire");
  EXPECT_EQ(CallInt("SetAndGet", {kFire, 57, 58}), 2057) << PrintToString(Errors());
  EXPECT_EQ(input.CustomBindings()[kFire].keys, (std::vector<InputKey>{57, 58}));
  // From here on the same script call writes to the character bindings. The custom bindings keep
  // 57 and 58, so the two sets do not share storage.
  input.SetCharacterControls(true);
  EXPECT_EQ(CallInt("SetAndGet", {kFire, 30, 31}), 2030);
  EXPECT_EQ(input.CharacterBindings()[kFire].keys, (std::vector<InputKey>{30, 31}));
  EXPECT_EQ(input.CustomBindings()[kFire].keys, (std::vector<InputKey>{57, 58}));
  // An action outside the table changes nothing and gives an empty array.
  EXPECT_EQ(CallInt("SetAndGet", {kUserActionCount, 1, 2}), 0);
}

TEST_F(InputScriptClass, AComboKeyIsNamedByItsTwoKeys) {
  Load();
  const std::string name = CallText("KeyName", {0x1D00200F});
  // Only the separator is checked, so the test does not depend on how the two keys themselves are
  // named.
  EXPECT_NE(name.find(" + "), std::string::npos) << name;
  // The script's name started as "untouched", so the empty text was written by the native.
  EXPECT_EQ(CallText("KeyName", {0x200001}), "") << "a joystick key has no name";
}

TEST_F(InputScriptClass, TheCountCoversOnlyTheControlKindsProfiles) {
  ParamFile config;
  ParamClass* const presets = config.AddClass("CfgDefaultKeysPresets");
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    ParamClass* const preset = presets->AddClass(name);
    preset->Add("displayName", name);
    // Beta alone is marked as new, which splits the three presets into two of one kind and one of
    // the other.
    preset->AddInt("isNewPresset", std::string(name) == "Beta" ? 1 : 0);
    preset->AddClass("Mappings");
  }
  TheInput()->LoadConfig(config);
  Load();
  // Counts Alpha and Gamma. Indices still run over all three presets, so index 2 is valid although
  // the count is 2, and index 3 is the first that leaves the name alone.
  EXPECT_EQ(CallInt("ProfilesCount"), 2);
  EXPECT_EQ(CallText("ProfileName", {1}), "Beta") << "the whole list is named";
  EXPECT_EQ(CallText("ProfileName", {2}), "Gamma");
  EXPECT_EQ(CallText("ProfileName", {3}), "untouched");
  TheInput()->SetCharacterControls(true);
  // With the character controls on, Beta is the one that counts.
  EXPECT_EQ(CallInt("ProfilesCount"), 1);
}

}  // namespace input_natives_test
}  // namespace game::test
