/*
 * Checks how Input turns configuration text and a player's profile into key bindings, controller
 * schemes, key profiles, conflict groups and view settings. Tests assemble the text with Scheme or
 * Preset and hand it to Configure, which loads the configuration first and the profile second and
 * returns the one Input of the fixture. Calling Configure again reloads that same object, so some
 * tests also show what a reload replaces and what it keeps. Reported problems are read back from
 * the recorder, which is why the fixture turns logging on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "input/input.h"
#include "tests/input/config_text.h"
#include "tests/input/input_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace input_bindings_test {

using vorn::test::ParseConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Looked up at compile time, so FindUserActionIndex has to remain usable in constant expressions.
constexpr int32_t kFire = FindUserActionIndex("Fire");
constexpr int32_t kAimUp = FindUserActionIndex("AimUp");
constexpr int32_t kAimDown = FindUserActionIndex("AimDown");
constexpr int32_t kMoveForward = FindUserActionIndex("MoveForward");
constexpr int32_t kMoveBack = FindUserActionIndex("MoveBack");

using Keys = std::vector<InputKey>;

// Owns the Input under test together with the parsed trees it was loaded from, and keeps logging
// on while a test runs.
class InputBindingsTest : public vorn::test::InputTestBase {
 protected:
  // The earlier setting is saved before logging is turned on and restored in the destructor. Tests
  // that look for a reported line rely on logs not being silenced.
  InputBindingsTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~InputBindingsTest() override { SetLogsSilenced(silenced_); }

  // The input with its configuration read from text, loaded with a profile.
  Input& Configure(const std::string& config, const std::string& profile = "") {
    // The parsed trees are kept in members, so they outlive this call and last until the next
    // Configure. The configuration has to be loaded before the profile, since a profile can name
    // one of its controller schemes.
    config_ = ParseConfigText(config);
    input_->LoadConfig(*config_);
    profile_ = ParseConfigText(profile, "profile.cpp");
    input_->LoadProfile(*profile_);
    return *input_;
  }

  // Wraps the text in a single scheme A, which is also the default. The first argument holds the
  // bindings shared by all controller classes, the second the classes themselves with whatever
  // they rebind.
  static std::string Scheme(const std::string& actions, const std::string& vehicles) {
    return "class CfgDefaultGamepadKeyPresets { class ControllerSchemes { defaultScheme = \"A\";"
           " class A { class Gamepad { class Actions {" +
           actions + "}; }; class Vehicles {" + vehicles + "}; }; }; };";
  }

  std::unique_ptr<Input> input_ = std::make_unique<Input>();
  std::unique_ptr<ParamFile> config_;
  std::unique_ptr<ParamFile> profile_;
  RecordingFrameFunctions recorder_;

 private:
  bool silenced_;
};

// An unknown scheme name falls back to the first scheme in the text. The schemes bind Fire to 11
// and 22, so the key shows which one was really loaded.
TEST_F(InputBindingsTest, AMissingSchemeIsReportedAndTheFirstIsUsed) {
  const std::string config =
      "class CfgDefaultGamepadKeyPresets { class ControllerSchemes {"
      " class A { class Gamepad { class Actions { Fire[] = {11}; }; };"
      "           class Vehicles { class Characters {}; }; };"
      " class B { class Gamepad { class Actions { Fire[] = {22}; }; };"
      "           class Vehicles { class Characters {}; }; }; }; };";
  Input& input = Configure(config, "controller = \"Nope\";");
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Controller scheme Nope not found"));
  EXPECT_EQ(input.ControllerScheme(), "A");
  ASSERT_EQ(input.VehicleBindings().size(), 1u);
  EXPECT_EQ(input.VehicleBindings()[0].bindings[kFire].keys, Keys{11});

  // Reloads the same input without any scheme. The bindings from the first load must go instead of
  // lingering.
  Configure("class CfgDefaultGamepadKeyPresets { class ControllerSchemes {}; };");
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "No controller scheme found in ControllerSchemes"));
  EXPECT_TRUE(input.VehicleBindings().empty());
}

// A controller class starts from the shared actions and changes only what it names. Aircraft
// follows Ground in the text and still has 100, so one class's change does not carry over to the
// next.
TEST_F(InputBindingsTest, OnlyTheControllerClassThatRebindsAnActionDiffers) {
  Input& input = Configure(Scheme("Fire[] = {100};",
                                  "class Characters {};"
                                  "class Ground { class Gamepad { class Actions { Fire[] = {200}; "
                                  "}; }; };"
                                  "class Aircraft {};"));
  const auto& vehicles = input.VehicleBindings();
  ASSERT_EQ(vehicles.size(), 3u);
  EXPECT_EQ(vehicles[0].name, "Characters");
  EXPECT_EQ(vehicles[1].name, "Ground");
  EXPECT_EQ(vehicles[0].bindings[kFire].keys, Keys{100});
  EXPECT_EQ(vehicles[1].bindings[kFire].keys, Keys{200});
  EXPECT_EQ(vehicles[2].bindings[kFire].keys, Keys{100});
}

// Each row combines shared bindings with a rebinding for Characters and checks what is replaced
// and what is kept. The array form holds the keys, then the dead zone, the curve and the name of
// the action to bind when the Y axis is inverted.
TEST_F(InputBindingsTest, TheBindingFormsReadTheirKeysDeadZonesAndCurves) {
  struct Case {
    const char* name;
    std::string actions;
    std::string characters;
    int32_t action;
    Keys keys;
    float deadZone;
    // Whether the binding uses the shared identity curve object, as opposed to a curve of its own.
    bool identityCurve;
  };
  // How much a rebinding resets depends on its form. Over a shared {1, 2}, 0.3 and Gamma curve, {}
  // clears the keys and keeps 0.3 and the curve, whereas {9, 0.5, ""} replaces keys and dead zone
  // and keeps the curve. A lone {7} over {1, 2} and 0.3 brings the dead zone back to 0.
  const Case cases[] = {
      {"an empty array clears the keys only",
       "Fire[] = {{1, 2}, 0.3, {\"Gamma\", 1, 2}};",
       "class Gamepad { class Actions { Fire[] = {}; }; };",
       kFire,
       {},
       0.3f,
       false},
      {"one key alone has no dead zone",
       "Fire[] = {{1, 2}, 0.3};",
       "class Gamepad { class Actions { Fire[] = {7}; }; };",
       kFire,
       {7},
       0.0f,
       true},
      {"an empty curve text keeps the curve",
       "Fire[] = {{1, 2}, 0.3, {\"Gamma\", 1, 2}};",
       "class Gamepad { class Actions { Fire[] = {9, 0.5, \"\"}; }; };",
       kFire,
       {9},
       0.5f,
       false},
      {"the class form",
       "class Fire { keys[] = {4, 5}; deadZone = 0.2; curveMedium[] = "
       "{\"Gamma\", 1, 2}; };",
       "",
       kFire,
       {4, 5},
       0.2f,
       false},
      {"the inverted Y axis binds the other action",
       "",
       "axisY = 1; class Gamepad { class Actions { AimUp[] = {{5}, 0.1, \"\", \"AimDown\"}; "
       "}; };",
       kAimDown,
       {5},
       0.1f,
       true},
  };
  // Each row reloads the same input, so a value left over from the row before would show up as a
  // failure.
  for (const Case& c : cases) {
    Input& input = Configure(Scheme(c.actions, "class Characters {" + c.characters + "};"));
    const ActionBinding& binding = input.VehicleBindings().at(0).bindings[c.action];
    EXPECT_EQ(binding.keys, c.keys) << c.name;
    EXPECT_FLOAT_EQ(binding.deadZone, c.deadZone) << c.name;
    // Compares object identity, not shape: the identity curve is one shared instance, and a Gamma
    // curve is a different object.
    EXPECT_EQ(binding.curve.Get() == GetIdentityResponseCurve(), c.identityCurve) << c.name;
  }
  // The table looks at one action per row. This repeats the inverted row to show that key 5 went
  // to AimDown instead of AimUp, not to both.
  Input& input = Configure(Scheme("",
                                  "class Characters { axisY = 1; class Gamepad { class Actions "
                                  "{ AimUp[] = {{5}, 0.1, \"\", \"AimDown\"}; }; }; };"));
  EXPECT_TRUE(input.VehicleBindings()[0].bindings[kAimUp].keys.empty());
}

// The class form is given a number and the array form an empty array in place of a curve. Each is
// reported with its own message, and Fire is left with the identity curve.
TEST_F(InputBindingsTest, CurvesThatAreNoArraysAreReportedAndKept) {
  Input& input =
      Configure(Scheme("class Fire { keys[] = {4}; curveMedium = 3; };"
                       "ReloadMagazine[] = {6, 0, {}};",
                       "class Characters {};"));
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "has not valid response curve: curveMedium"));
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Actions.ReloadMagazine is not valid response curve"));
  EXPECT_EQ(input.VehicleBindings()[0].bindings[kFire].curve.Get(), GetIdentityResponseCurve());
}

// Lists of 40 keys are given in three places: two actions of the configuration and one entry of
// the profile.
TEST_F(InputBindingsTest, AKeyListLongerThanTheCapIsCutWithOneLine) {
  std::string keys;
  // Builds "1, 2, ..., 40" with a separator before each number but the first, so the text can
  // stand inside braces as it is.
  for (int i = 1; i <= 40; ++i) keys += (i > 1 ? ", " : "") + std::to_string(i);
  Input& input = Configure(Scheme("Fire[] = {{" + keys + "}}; ReloadMagazine[] = {{" + keys + "}};",
                                  "class Characters {};"),
                           "keyFire[] = {" + keys + "};");
  // The cap holds for both sources, the controller scheme and the profile's own keys.
  EXPECT_EQ(input.VehicleBindings()[0].bindings[kFire].keys.size(), kMaxBindingKeys);
  EXPECT_EQ(input.CustomBindings()[kFire].keys.size(), kMaxBindingKeys);
  size_t lines = 0;
  for (const std::string& line : recorder_.Texts(Slot::LstF))
    lines += line.find("more than 32 keys") != std::string::npos ? 1 : 0;
  // Three lists were cut but two lines are expected, so the report is not made once per list.
  EXPECT_EQ(lines, 2u);
}

// An unknown action is dropped from its group and the others keep their order. A group that has no
// name, no list or an empty list is left out altogether, so one of the four remains.
TEST_F(InputBindingsTest, ActionGroupsNeedANameAndAtLeastOneAction) {
  Input& input = Configure(
      "class UserActionGroups {"
      " class Moves { name = \"Moving\"; group[] = {\"MoveForward\", \"NoSuchAction\", "
      "\"MoveBack\"}; };"
      " class Empty { name = \"Empty\"; group[] = {}; };"
      " class Nameless { group[] = {\"Fire\"}; };"
      " class Groupless { name = \"Groupless\"; }; };");
  ASSERT_EQ(input.ActionGroups().size(), 1u);
  EXPECT_EQ(input.ActionGroups()[0].name, "Moving");
  EXPECT_EQ(input.ActionGroups()[0].actions, (std::vector<int32_t>{kMoveForward, kMoveBack}));
}

// Two actions collide when one collision group covers both, unless an exception names the pair.
// WALK finds the group walk, so names are matched without regard to case.
TEST_F(InputBindingsTest, ExceptionsWinOverCollisionGroups) {
  Input& input = Configure(
      "class UserActionsConflictGroups {"
      " class ActionGroups { walk[] = {\"MoveForward\", \"MoveBack\"}; shoot[] = {\"Fire\"};"
      "                      aim[] = {\"AimUp\"}; };"
      " class CollisionGroups { infantry[] = {\"WALK\", \"shoot\"}; other[] = {\"aim\"}; };"
      " class Exceptions { both[] = {\"MoveBack\", \"Fire\"}; }; };");
  const ActionConflictGroups& groups = input.ConflictGroups();
  // Both actions come from the same action group, which is enough once that group is part of a
  // collision group.
  EXPECT_TRUE(groups.Collide(kMoveForward, kMoveBack));
  EXPECT_TRUE(groups.Collide(kMoveForward, kFire));
  // Infantry covers this pair as well, but the exception lists it. MoveForward with Fire, which no
  // exception names, still collides.
  EXPECT_FALSE(groups.Collide(kMoveBack, kFire));
  // Here the two actions are in different collision groups, and in the next check AimDown is in no
  // group at all.
  EXPECT_FALSE(groups.Collide(kFire, kAimUp));
  EXPECT_FALSE(groups.Collide(kAimUp, kAimDown));
}

// --- key profiles -----------------------------------------------------------

std::string Preset(const char* name, const std::string& body, const std::string& mappings,
                   const char* base = nullptr) {
  // With a base, both the preset and its Mappings class inherit: a preset P on Q becomes "class P
  // : Q { ... class Mappings : Mappings { ... }; };", where the second Mappings is that of Q.
  // Without the inner inheritance the derived preset would not take over the keys of Q.
  return std::string("class ") + name + (base != nullptr ? std::string(" : ") + base : "") + " {" +
         body + " class Mappings" + (base != nullptr ? std::string(" : Mappings") : "") + " {" +
         mappings + "}; };";
}

// One and Two both claim to be the default. The later claim wins, giving index 1 and key 2, and
// Three, which makes no claim, does not disturb it.
TEST_F(InputBindingsTest, TheLaterDefaultPresetBecomesCurrent) {
  Input& input = Configure("class CfgDefaultKeysPresets {" +
                           Preset("One", "displayName = \"One\"; default = 1;", "Fire[] = {1};") +
                           Preset("Two", "displayName = \"Two\"; default = 1;", "Fire[] = {2};") +
                           Preset("Three", "displayName = \"Three\";", "Fire[] = {3};") + "};");
  EXPECT_EQ(input.Profiles().Current(), 1);
  EXPECT_EQ(input.CustomBindings()[kFire].keys, Keys{2});
}

// P overrides Fire and MoveBack and takes the rest from Q. Of {57, {1, 2}} only the plain 57
// becomes a key, and an empty list counts as an override that unbinds the action.
TEST_F(InputBindingsTest, MappingsInheritWhatTheyDoNotOverride) {
  Input& input = Configure("class CfgDefaultKeysPresets {" +
                           Preset("Q", "displayName = \"Q\";",
                                  "Fire[] = {1}; ReloadMagazine[] = {2}; MoveForward[] = {3};") +
                           Preset("P", "displayName = \"P\"; default = 1;",
                                  "Fire[] = {57, {1, 2}}; MoveBack[] = {};", "Q") +
                           "};");
  // Profiles are numbered in the order of the text, so Q is 0 and P is 1.
  const KeyProfile* const p = input.Profiles().GetProfile(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DisplayName(), "P");
  EXPECT_EQ(p->Binding(kFire).keys, Keys{57});
  EXPECT_EQ(p->Binding(kMoveForward).keys, Keys{3});
  EXPECT_EQ(p->Binding(FindUserActionIndex("ReloadMagazine")).keys, Keys{2});
  EXPECT_TRUE(p->Binding(kMoveBack).keys.empty());
  // P is the default preset and the profile text is empty, so the custom bindings are those of P.
  EXPECT_EQ(input.CustomBindings()[kFire].keys, Keys{57});
}

// Bare has a name but no Mappings and is skipped, which moves Nameless to index 0. An empty
// Mappings class is enough to be kept.
TEST_F(InputBindingsTest, PresetsWithoutMappingsAreDroppedAndNamesDefault) {
  Input& input = Configure(
      "class CfgDefaultKeysPresets { class Bare { displayName = \"Bare\"; };"
      " class Nameless { class Mappings {}; }; };");
  ASSERT_EQ(input.Profiles().Size(), 1u);
  EXPECT_EQ(input.Profiles().GetProfile(0)->DisplayName(), "NameUndefined");
}

TEST_F(InputBindingsTest, SelectingAProfileByIndexOrName) {
  Input& input = Configure(
      "class CfgDefaultKeysPresets {" + Preset("A", "displayName = \"Alpha\";", "Fire[] = {1};") +
      Preset("B", "displayName = \"Beta\"; isNewPresset = 1;", "Fire[] = {2};") +
      Preset("C", "displayName = \"Gamma\"; isNewPresset = 2;", "Fire[] = {3};") + "};");
  KeyProfileList& profiles = input.Profiles();
  // Profile names are matched with regard to case, unlike the names of conflict groups.
  EXPECT_FALSE(profiles.SelectByName("alpha"));
  EXPECT_TRUE(profiles.SelectByName("Alpha"));
  EXPECT_EQ(profiles.GetCurrentBinding(kFire).keys, Keys{1});
  // The binding of the new preset does not depend on the selection: Alpha is current, yet key 2
  // comes from Beta, whose isNewPresset is 1.
  EXPECT_EQ(profiles.GetNewPresetBinding(kFire).keys, Keys{2});
  // With three profiles the index 5 is out of range. The failed call also drops the earlier
  // selection: the current index becomes -1 and a lookup gives an empty binding.
  EXPECT_FALSE(profiles.SelectByIndex(5));
  EXPECT_EQ(profiles.Current(), -1);
  EXPECT_TRUE(profiles.GetCurrentBinding(kFire).keys.empty());
  EXPECT_EQ(profiles.CollectProfiles(true).size(), 2u);
  EXPECT_EQ(profiles.CollectProfiles(false).size(), 1u);
}

// --- the profile ------------------------------------------------------------

const std::string kPresets =
    "class CfgDefaultKeysPresets {" +
    Preset("A", "displayName = \"Alpha\"; default = 1;", "Fire[] = {57}; MoveForward[] = {17};") +
    Preset("N", "displayName = \"New\"; isNewPresset = 1;", "Fire[] = {58};") + "};";

// With an empty profile the custom bindings come from the default preset (57) and the character
// bindings from the new one (58), so the two tables are filled from different presets.
TEST_F(InputBindingsTest, AProfileWithoutInputKeysGivesTheDefaults) {
  Input& input = Configure(kPresets + Scheme("", "class Characters {};"));
  EXPECT_EQ(input.CustomBindings()[kFire].keys, Keys{57});
  EXPECT_EQ(input.CharacterBindings()[kFire].keys, Keys{58});
  EXPECT_EQ(input.Sensitivity(), kSensitivityMedium);
  EXPECT_EQ(input.ControllerScheme(), "A");
  EXPECT_TRUE(input.CustomScheme());
  EXPECT_FLOAT_EQ(input.Fov(), 1.0f);
  EXPECT_EQ(input.Perspective(), 1);
}

// Saves, writes out, parses and loads the profile twice and expects the bindings of the first load
// each time. The -1 in keyFire is dropped on loading, which leaves keys 1 and 2.
TEST_F(InputBindingsTest, ASavedProfileLoadsToTheSameBindings) {
  Input& input =
      Configure(kPresets + Scheme("", "class Characters {};"),
                "keyFire[] = {1, -1, 2}; keyNASReloadMagazine[] = {3}; sensitivity = \"High\";"
                "customScheme = 0; fov = 0.9; perspective = 3; floatingZoneArea = 0.2;"
                "class ControllerSchemes { Characters[] = {\"\", 1}; };");
  EXPECT_EQ(input.CustomBindings()[kFire].keys, (Keys{1, 2}));
  const ActionBindings custom = input.CustomBindings();
  const ActionBindings character = input.CharacterBindings();
  // The second round starts from a profile that was itself loaded from a saved one, so a change
  // that builds up with each pass would be caught.
  for (int round = 0; round < 2; ++round) {
    ParamFile saved("saved.cpp");
    input.SaveProfile(saved);
    const std::unique_ptr<ParamFile> reread =
        ParseConfigText(vorn::test::ConfigTextOf(saved), "saved.cpp");
    input.LoadProfile(*reread);
    // Goes through every action, not just those named in the text, so defaults that were filled in
    // must survive the trip too.
    for (int32_t action = 0; action < kUserActionCount; ++action) {
      ASSERT_EQ(input.CustomBindings()[action].keys, custom[action].keys) << action;
      ASSERT_EQ(input.CharacterBindings()[action].keys, character[action].keys) << action;
    }
  }
  // These settings are read after both rounds, so they have been through the saved text as well.
  EXPECT_EQ(input.Sensitivity(), kSensitivityHigh);
  EXPECT_FALSE(input.CustomScheme());
  EXPECT_FLOAT_EQ(input.Fov(), 0.9f);
  EXPECT_EQ(input.Perspective(), 3);
  EXPECT_FLOAT_EQ(input.FloatingZoneArea(), 0.2f);
  ASSERT_EQ(input.AxisYOverrides().size(), 1u);
  EXPECT_TRUE(input.AxisYOverrides()[0].inverted);
  // Neither the presets nor the profile mention AltTab, yet both tables hold keys for it. The
  // counts are taken after three loads, so loading again must not add the same keys once more.
  EXPECT_EQ(input.CustomBindings()[FindUserActionIndex("AltTab")].keys.size(), 2u);
  EXPECT_EQ(input.CharacterBindings()[FindUserActionIndex("AltTab")].keys.size(), 3u);
}

// Version 0 marks the old layout and version 1 is returned unchanged. For the double tap,
// 0x0000011E keeps its key 0x1E while the flag 0x0100 turns into 0x8000, giving 0x0000801E. A key
// that cannot be carried over becomes 0.
TEST_F(InputBindingsTest, KeysOfTheOldLayoutAreConverted) {
  struct Case {
    InputKey stored;
    int32_t version;
    InputKey loaded;
  };
  const Case cases[] = {
      {0x00010101, 0, 0x00108001},  // mouse button 1, double
      {0x0000011E, 0, 0x0000801E},  // double tap A
      {0x1D00000F, 0, 0x1D00200F},  // Ctrl + Tab
      {0x00100002, 0, 0x00110002},  // a mouse axis
      {0x1D114000, 0, 0x1D008000},  // Ctrl with a mouse key
      {0x00200001, 0, 0},           // a device the old layout had not
      {0x00010101, 1, 0x00010101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Input::ConvertKeyVersion(c.stored, c.version), c.loaded) << std::hex << c.stored;
  }
  // 65793 is 0x00010101 in decimal, the first row of the table. The profile states no version, so
  // its keys are read as the old layout.
  Input& input = Configure("", "keyFire[] = {65793};");
  EXPECT_EQ(input.CustomBindings()[kFire].keys, Keys{0x00108001});
}

TEST_F(InputBindingsTest, TheFieldOfViewIsKeptInItsRange) {
  // Values outside the range are moved to the nearer limit: 2.0 ends at the upper one and 0.1 at
  // the lower one.
  EXPECT_FLOAT_EQ(Configure("", "fov = 2.0;").Fov(), 1.3032203f);
  EXPECT_FLOAT_EQ(Configure("", "fov = 0.1;").Fov(), 0.7524272f);
  // A profile without a fov entry leaves the value alone. The same input was just limited to
  // 0.7524272, so that value remains; the result depends on the order of these three calls.
  EXPECT_FLOAT_EQ(Configure("", "").Fov(), 0.7524272f);
}

// Only curveMedium is configured. The default sensitivity is medium and picks up the Gamma curve,
// so the first check finds something other than the identity.
TEST_F(InputBindingsTest, ASensitivityWithoutACurveMemberKeepsTheCurves) {
  const std::string config = Scheme(
      "class Fire { keys[] = {4}; curveMedium[] = {\"Gamma\", 1, 2}; };", "class Characters {};");
  EXPECT_NE(Configure(config).VehicleBindings()[0].bindings[kFire].curve.Get(),
            GetIdentityResponseCurve());
  // No curve member fits "Ultra", so the binding has the identity curve it starts with. The Gamma
  // curve of the earlier load does not survive the reload, and the keys are read whatever the
  // sensitivity.
  Input& input = Configure(config, "sensitivity = \"Ultra\";");
  EXPECT_EQ(input.VehicleBindings()[0].bindings[kFire].curve.Get(), GetIdentityResponseCurve());
  EXPECT_EQ(input.VehicleBindings()[0].bindings[kFire].keys, Keys{4});
}

}  // namespace input_bindings_test
