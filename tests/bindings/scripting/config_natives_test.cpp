// The game object's configuration and command-line natives as scripts call
// them, over a small tree in the process's configuration: kinds, numbers,
// texts, arrays, members and bases, and the out parameters they write only
// when the script passed one.

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "bindings/scripting/config_natives.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// Drives the natives from loaded script instead of calling them from C++. The constructor builds a
// small tree in the process-wide configuration, Load writes scripts that declare the natives and
// wrap them in small callers, and the tests run those callers by name. Answers come back as return
// values or through script globals such as g_Out and g_Texts, which a later call reads. Load has
// to come before the first call, because the callers exist only in the loaded game module. The
// destructor deletes the script arrays and clears the configuration, so the next test starts from
// an empty tree.
constexpr const char* kConfigDeclarations =
    "\tproto native bool ConfigIsExisting(string path);\n"
    "\tproto native int ConfigGetType(string path);\n"
    "\tproto native int ConfigGetInt(string path);\n"
    "\tproto native float ConfigGetFloat(string path);\n"
    "\tproto native bool ConfigGetText(string path, out string value);\n"
    "\tproto native vector ConfigGetVector(string path);\n"
    "\tproto native void ConfigGetIntArray(string path, out array<int> values);\n"
    "\tproto native void ConfigGetFloatArray(string path, out array<float> values);\n"
    "\tproto native void ConfigGetTextArray(string path, out array<string> values);\n"
    "\tproto native int ConfigGetChildrenCount(string path);\n"
    "\tproto native bool ConfigGetChildName(string path, int index, out string name);\n"
    "\tproto native bool ConfigGetBaseName(string path, out string name);\n"
    "\tproto native void ConfigGetFullPath(string path, out array<string> full);\n"
    "\tproto native bool CommandlineGetParam(string name, out string value);\n";

// Out strings start as "untouched" and are copied to g_Out whatever the native returns, so a test
// can tell an unwritten parameter from one written as empty text. Ints seeds its array with 99,
// and Texts and FullPath seed theirs with "old". A native that appended without emptying first
// would therefore give a count one too high, such as 4 for the three values of position. The bool
// answers become 1 or 0 so that CallInt can read them.
constexpr const char* kCallers =
    "string g_Out;\n"
    "array<int> g_Ints;\n"
    "array<float> g_Floats;\n"
    "array<string> g_Texts;\n"
    "bool Exists(string p) { return GetGame().ConfigIsExisting(p); }\n"
    "int Kind(string p) { return GetGame().ConfigGetType(p); }\n"
    "int GetI(string p) { return GetGame().ConfigGetInt(p); }\n"
    "float GetF(string p) { return GetGame().ConfigGetFloat(p); }\n"
    "vector GetV(string p) { return GetGame().ConfigGetVector(p); }\n"
    "int Children(string p) { return GetGame().ConfigGetChildrenCount(p); }\n"
    "int GetT(string p)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tbool ok = GetGame().ConfigGetText(p, t);\n"
    "\tg_Out = t;\n"
    "\tif (ok) return 1;\n"
    "\treturn 0;\n"
    "}\n"
    "int Child(string p, int i)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tbool ok = GetGame().ConfigGetChildName(p, i, t);\n"
    "\tg_Out = t;\n"
    "\tif (ok) return 1;\n"
    "\treturn 0;\n"
    "}\n"
    "int Base(string p)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tbool ok = GetGame().ConfigGetBaseName(p, t);\n"
    "\tg_Out = t;\n"
    "\tif (ok) return 1;\n"
    "\treturn 0;\n"
    "}\n"
    "int Param(string name)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tbool ok = GetGame().CommandlineGetParam(name, t);\n"
    "\tg_Out = t;\n"
    "\tif (ok) return 1;\n"
    "\treturn 0;\n"
    "}\n"
    "int Ints(string p)\n"
    "{\n"
    "\tif (g_Ints) delete g_Ints;\n"
    "\tg_Ints = new array<int>(); g_Ints.Insert(99);\n"
    "\tGetGame().ConfigGetIntArray(p, g_Ints);\n"
    "\treturn g_Ints.Count();\n"
    "}\n"
    "int IntAt(int n) { return g_Ints.Get(n); }\n"
    "int Floats(string p)\n"
    "{\n"
    "\tif (g_Floats) delete g_Floats;\n"
    "\tg_Floats = new array<float>();\n"
    "\tGetGame().ConfigGetFloatArray(p, g_Floats);\n"
    "\treturn g_Floats.Count();\n"
    "}\n"
    "float FloatAt(int n) { return g_Floats.Get(n); }\n"
    "int Texts(string p)\n"
    "{\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "\tg_Texts = new array<string>(); g_Texts.Insert(\"old\");\n"
    "\tGetGame().ConfigGetTextArray(p, g_Texts);\n"
    "\treturn g_Texts.Count();\n"
    "}\n"
    "int FullPath(string p)\n"
    "{\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "\tg_Texts = new array<string>(); g_Texts.Insert(\"old\");\n"
    "\tGetGame().ConfigGetFullPath(p, g_Texts);\n"
    "\treturn g_Texts.Count();\n"
    "}\n"
    "string TextAt(int n) { return g_Texts.Get(n); }\n"
    "void Forget()\n"
    "{\n"
    "\tif (g_Ints) delete g_Ints;\n"
    "\tif (g_Floats) delete g_Floats;\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "}\n";

class ConfigNatives : public GameScriptsTest {
 protected:
  // The order of the Add calls is part of the test data: members are later read by index, and Car
  // holds maxSpeed, mass, position and names at 0 to 3.
  ConfigNatives() {
    ParamFile& config = GlobalConfig();
    ParamClass* const vehicles = config.AddClass("CfgVehicles");
    vehicles->AddInt("scope", 2);
    vehicles->AddFloat("half", 2.5f);
    // 2.5 alone could not tell rounding to even from cutting off the fraction, as both give 2. 3.5
    // settles it: to even gives 4, cutting off gives 3. -2.5 has to give -2, where rounding away
    // from zero would give -3.
    vehicles->AddFloat("threeHalves", 3.5f);
    vehicles->AddFloat("negativeHalf", -2.5f);
    vehicles->Add("displayName", "Vehicles");
    ParamClass* const car = vehicles->AddClass("Car");
    car->AddInt("maxSpeed", 120);
    car->AddFloat("mass", 1250.5f);
    const ParamEntryPtr position = car->AddArray("position");
    // A float, an int and a text share one array, so the array and vector natives have to convert
    // each element to the type the script asked for.
    position->AddValue(1.5f);
    position->AddValue(int32_t{2});
    position->AddValue("3");
    const ParamEntryPtr names = car->AddArray("names");
    names->AddValue("front");
    names->AddValue(int32_t{7});
    ParamClass* const truck = vehicles->AddClass("Truck");
    // Truck holds only wheels itself. A path such as "CfgVehicles Truck maxSpeed" has to reach Car
    // through this link, and Pickup makes the chain of bases two steps long.
    truck->SetBase(car);
    truck->AddInt("wheels", 6);
    ParamClass* const pickup = vehicles->AddClass("Pickup");
    pickup->SetBase(truck);
  }
  ~ConfigNatives() override {
    // A test that never got a game module has nothing to forget, and Game() would dereference
    // null. The arrays are deleted here, in the derived destructor, while the base fixture is
    // still whole.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    GlobalConfig().Clear();
  }
  // Other declarations and callers can be passed in, but the callers must define Forget, because
  // the destructor calls it by name. The function returns void because ASSERT_TRUE needs that.
  void Load(const char* declarations = kConfigDeclarations, const char* callers = kCallers) {
    WriteSources(kCoreSource, kGameLibSource, GameWith(declarations, callers), kWorldSource,
                 kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  // Dereferences the module unchecked, so it may be used only after a successful Load.
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  // A call without a result gives -12345, which no test expects, so it shows up as a failed
  // comparison. Callers returning bool are read through the same integer field.
  static int32_t CallInt(const char* function, zrn::ScriptArgs args) {
    const zrn::Variable* const result = Game().CallFunction(function, args);
    return result != nullptr ? result->value.i : -12345;
  }
  static float CallFloat(const char* function, zrn::ScriptArgs args) {
    const zrn::Variable* const result = Game().CallFunction(function, args);
    return result != nullptr ? result->value.f : -12345.0f;
  }
  std::string Out() const {
    const zrn::Variable* const out = GameGlobal("g_Out");
    return out != nullptr && out->value.text != nullptr ? out->value.text : "<none>";
  }
  // Reads g_Texts, which Texts and FullPath both replace, so the answer belongs to whichever of
  // the two ran last.
  static std::string TextAt(int32_t n) {
    const zrn::Variable* const result = Game().CallFunction("TextAt", {zrn::ScriptArg(n)});
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }
};

TEST_F(ConfigNatives, KindsAndExistenceFollowTheEntryFound) {
  Load();
  struct Case {
    const char* path;
    int32_t kind;
  };
  // Truck maxSpeed has a kind although only Car holds it. A word after a value, an unknown name
  // and the empty path all give kConfigNone.
  const Case cases[] = {
      {"configfile", kConfigClass},
      {"CfgVehicles", kConfigClass},
      {"configfile CfgVehicles", kConfigClass},
      {"CfgVehicles scope", kConfigInt},
      {"CfgVehicles half", kConfigFloat},
      {"CfgVehicles displayName", kConfigText},
      {"CfgVehicles Car position", kConfigArray},
      {"CfgVehicles Truck maxSpeed", kConfigInt},
      {"CfgVehicles Car maxSpeed more", kConfigNone},
      {"CfgVehicles Plane", kConfigNone},
      {"", kConfigNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallInt("Kind", {c.path}), c.kind) << c.path;
    // Existence is derived from the expected kind, so one table also checks that the two natives
    // agree on each path.
    EXPECT_EQ(CallInt("Exists", {c.path}), c.kind == kConfigNone ? 0 : 1) << c.path;
  }
}

TEST_F(ConfigNatives, NumbersRoundHalvesToEvenAndOtherKindsGiveZero) {
  Load();
  // Car mass is a half as well: 1250.5 lies between 1250 and 1251 and goes to the even 1250. A
  // text, a class and an absent entry each give 0 instead of failing.
  const std::pair<const char*, int32_t> ints[] = {
      {"CfgVehicles half", 2},          {"CfgVehicles threeHalves", 4},
      {"CfgVehicles negativeHalf", -2}, {"CfgVehicles Truck maxSpeed", 120},
      {"CfgVehicles Car mass", 1250},   {"CfgVehicles displayName", 0},
      {"CfgVehicles Car", 0},           {"CfgVehicles Plane", 0},
  };
  for (const auto& [path, value] : ints) EXPECT_EQ(CallInt("GetI", {path}), value) << path;
  EXPECT_FLOAT_EQ(CallFloat("GetF", {"CfgVehicles Car mass"}), 1250.5f);
  EXPECT_FLOAT_EQ(CallFloat("GetF", {"CfgVehicles scope"}), 2.0f);
  EXPECT_FLOAT_EQ(CallFloat("GetF", {"CfgVehicles displayName"}), 0.0f);

  const zrn::Variable* const vector = Game().CallFunction("GetV", {"CfgVehicles Car position"});
  ASSERT_NE(vector, nullptr);
  // The vector result is a pointer to three floats. They come from position, whose int 2 and text
  // "3" arrive as 2.0 and 3.0.
  const auto* const xyz = static_cast<const float*>(vector->value.p);
  ASSERT_NE(xyz, nullptr);
  EXPECT_FLOAT_EQ(xyz[0], 1.5f);
  EXPECT_FLOAT_EQ(xyz[1], 2.0f);
  EXPECT_FLOAT_EQ(xyz[2], 3.0f);
  // A single number is not spread over the vector: scope is 2, yet the components add up to zero.
  const auto* const none =
      static_cast<const float*>(Game().CallFunction("GetV", {"CfgVehicles scope"})->value.p);
  EXPECT_EQ(none[0] + none[1] + none[2], 0.0f);
}

TEST_F(ConfigNatives, TextIsWrittenForEveryEntryAndClassesSayTheyAreNoValue) {
  Load();
  EXPECT_EQ(CallInt("GetT", {"CfgVehicles displayName"}), 1);
  EXPECT_EQ(Out(), "Vehicles");
  // A number is handed over as its text, here one that Truck inherits from Car.
  EXPECT_EQ(CallInt("GetT", {"CfgVehicles Truck maxSpeed"}), 1);
  EXPECT_EQ(Out(), "120");
  // An entry that is not found returns false and leaves the script's string as it was.
  EXPECT_EQ(CallInt("GetT", {"CfgVehicles Plane"}), 0);
  EXPECT_EQ(Out(), "untouched");

  // A class does count as found: the native returns true and overwrites "untouched" with empty
  // text, and the only sign that there was no value is the recorded error message.
  vorn::test::RecordingFrameFunctions frames;
  EXPECT_EQ(CallInt("GetT", {"CfgVehicles Car"}), 1);
  EXPECT_EQ(Out(), "");
  EXPECT_TRUE(frames.Contains(vorn::test::Slot::ErrorMessageLevel, "is not a value"))
      << PrintToString(frames.Texts(vorn::test::Slot::ErrorMessageLevel));
}

TEST_F(ConfigNatives, ArraysAreEmptiedThenFilledInOrder) {
  Load();
  // Three, not four: the 99 that Ints inserted beforehand is gone.
  ASSERT_EQ(CallInt("Ints", {"CfgVehicles Car position"}), 3) << PrintToString(Errors());
  EXPECT_EQ(CallInt("IntAt", {zrn::ScriptArg(1)}), 2);
  EXPECT_EQ(CallInt("IntAt", {zrn::ScriptArg(2)}), 3);
  ASSERT_EQ(CallInt("Floats", {"CfgVehicles Car position"}), 3);
  EXPECT_FLOAT_EQ(CallFloat("FloatAt", {zrn::ScriptArg(0)}), 1.5f);
  ASSERT_EQ(CallInt("Texts", {"CfgVehicles Car names"}), 2);
  EXPECT_EQ(TextAt(0), "front");
  EXPECT_EQ(TextAt(1), "7");
  // Not an array: the array is left empty.
  EXPECT_EQ(CallInt("Ints", {"CfgVehicles scope"}), 0);
  // A path that names nothing empties the array too, so the "old" inserted by Texts does not
  // survive.
  EXPECT_EQ(CallInt("Texts", {"CfgVehicles Plane"}), 0);
}

TEST_F(ConfigNatives, MembersAreCountedWithoutInheritedOnesAndBasesNamedNearestFirst) {
  Load();
  // Arrays count as members: maxSpeed, mass, position and names make four.
  EXPECT_EQ(CallInt("Children", {"CfgVehicles Car"}), 4);
  EXPECT_EQ(CallInt("Children", {"CfgVehicles Truck"}), 1) << "inherited members are not counted";
  EXPECT_EQ(CallInt("Children", {"CfgVehicles scope"}), 0);

  // Indexes start at 0, so 1 is the second member added. With four members the last valid index is
  // 3, which makes 4 the first one refused.
  EXPECT_EQ(CallInt("Child", {"CfgVehicles Car", zrn::ScriptArg(1)}), 1);
  EXPECT_EQ(Out(), "mass");
  EXPECT_EQ(CallInt("Child", {"CfgVehicles Car", zrn::ScriptArg(4)}), 0) << "past the members";
  EXPECT_EQ(Out(), "untouched");
  EXPECT_EQ(CallInt("Child", {"CfgVehicles Car", zrn::ScriptArg(-1)}), 0);
  EXPECT_EQ(CallInt("Child", {"CfgVehicles scope", zrn::ScriptArg(0)}), 0);

  // Only the direct base is named. Car has none, so the call returns false and the string stays
  // unwritten.
  EXPECT_EQ(CallInt("Base", {"CfgVehicles Truck"}), 1);
  EXPECT_EQ(Out(), "Car");
  EXPECT_EQ(CallInt("Base", {"CfgVehicles Car"}), 0);
  EXPECT_EQ(Out(), "untouched");

  // The list starts with the class itself and then follows the bases: Pickup, Truck, Car.
  ASSERT_EQ(CallInt("FullPath", {"CfgVehicles Pickup"}), 3);
  EXPECT_EQ(TextAt(0), "Pickup");
  EXPECT_EQ(TextAt(1), "Truck");
  EXPECT_EQ(TextAt(2), "Car");
  {
    // The recorder lives only in this block, around the one call whose error message is checked.
    // The seeded "old" is replaced by the value's own name, so the count is 1.
    vorn::test::RecordingFrameFunctions frames;
    ASSERT_EQ(CallInt("FullPath", {"CfgVehicles scope"}), 1) << "a value has its name alone";
    EXPECT_EQ(TextAt(0), "scope");
    EXPECT_TRUE(frames.Contains(vorn::test::Slot::ErrorMessageLevel, "is not a class"));
  }
  EXPECT_EQ(CallInt("FullPath", {"CfgVehicles Plane"}), 0);
}

TEST_F(ConfigNatives, CommandLineParametersAreReadButSecretsAreNot) {
  // The fixture's engine was made without a command line.
  auto& parameters = const_cast<zrn::EngineParameters&>(engine_->Parameters());
  // These are added through a const_cast because the engine hands out its parameters read-only.
  parameters.Add("profiles", "srv");
  parameters.Add("password", "hunter2");
  parameters.Add("adminPassword", "s3cret");
  Load();
  EXPECT_EQ(CallInt("Param", {"profiles"}), 1);
  EXPECT_EQ(Out(), "srv");
  EXPECT_EQ(CallInt("Param", {"missing"}), 0);
  EXPECT_EQ(Out(), "untouched");
  // A refused name gets the same answer as a missing one, false with the string unwritten, so a
  // script cannot tell that it was set. Spellings in another letter case must be refused as well.
  for (const char* secret : {"password", "adminPassword", "PASSWORD", "adminpassword"}) {
    EXPECT_EQ(CallInt("Param", {secret}), 0) << secret;
    EXPECT_EQ(Out(), "untouched") << secret;
  }
}

TEST_F(ConfigNatives, AStringNotDeclaredOutIsNeverWritten) {
  // Both declarations leave out the word out, while the callers still pass a variable. Forget is
  // an empty stub here, since these callers keep no arrays but the destructor still calls it.
  Load("\tproto native bool ConfigGetText(string path, string value);\n"
       "\tproto native bool ConfigGetChildName(string path, int index, string name);\n",
       "string g_Out;\n"
       "int GetT(string p)\n"
       "{\n"
       "\tstring t = \"untouched\";\n"
       "\tbool ok = GetGame().ConfigGetText(p, t);\n"
       "\tg_Out = t;\n"
       "\tif (ok) return 1;\n"
       "\treturn 0;\n"
       "}\n"
       "int Child(string p, int i)\n"
       "{\n"
       "\tstring t = \"untouched\";\n"
       "\tbool ok = GetGame().ConfigGetChildName(p, i, t);\n"
       "\tg_Out = t;\n"
       "\tif (ok) return 1;\n"
       "\treturn 0;\n"
       "}\n"
       "void Forget() {}\n");
  // displayName exists and gives 1 when the parameter is declared out. Here the native has nowhere
  // to write, so it returns false.
  EXPECT_EQ(CallInt("GetT", {"CfgVehicles displayName"}), 0);
  EXPECT_EQ(Out(), "untouched");
  EXPECT_EQ(CallInt("Child", {"CfgVehicles Car", zrn::ScriptArg(0)}), 0);
  EXPECT_EQ(Out(), "untouched");
}

}  // namespace
}  // namespace game::test
