// The defines and constants the Game project's scripts compile with.

#include "bindings/scripting/game_defines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/characters/input_actions.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// A slot enumeration of the item configuration without a bow.
class SlotsWithoutBow final : public InventorySlotEnumeration {
 public:
  // The transparent comparator std::less<> lets the map be searched with a string_view without
  // building a string. A name that is not listed, such as a bow or a third magazine, gives -1.
  int32_t SlotId(std::string_view name) const override {
    static const std::map<std::string, int32_t, std::less<>> ids = {
        {"shoulder", 0}, {"melee", 1}, {"headgear", 3}, {"magazine2", 16}};
    const auto found = ids.find(name);
    return found != ids.end() ? found->second : -1;
  }
};

class GameDefines : public GameScriptsTest {
 protected:
  // The extra text is appended to the Game source, so it can use what that source declares. A
  // failed assertion returns from this function only; the caller has to check for it before
  // touching the module.
  void Load(const std::string& gameExtra) {
    WriteSources(kCoreSource, kGameLibSource, std::string(kGameSource) + gameExtra, kWorldSource,
                 kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  // The context the Game module compiled in, where the constants live.
  static zrn::ScriptContext& Context() { return *GetGameScriptModule()->Context(); }
  // Gives null when the context has no global of that name, which a test can also use to show that
  // a constant is absent.
  static const zrn::Variable* Constant(const char* name) {
    return zrn::test::GlobalOf(Context(), name);
  }
};

TEST_F(GameDefines, ConstantsHoldTheirValues) {
  SlotsWithoutBow slots;
  // The slot enumeration must be in place before the load, because the IS_ constants take their
  // numbers from it while the project is set up and compiled.
  const InventorySlotEnumeration* const previous = InstallInventorySlotEnumeration(&slots);
  Load("");
  // slots is local to this test, so the previous enumeration goes back at once. The constants
  // already hold their values and keep them.
  InstallInventorySlotEnumeration(previous);
  // Load may have failed, and Constant() dereferences the Game module, so the test stops here in
  // that case.
  ASSERT_FALSE(HasFatalFailure());
  // IS_SHOULDER, IS_HEADGEAR and IS_MAGAZINE2 repeat the numbers of the slots above, and IS_BOW
  // and IS_MAGAZINE3 are -1 because those slots are not listed. IS_COUNT is 18 although the
  // enumeration names four slots, so it does not count them.
  const struct {
    const char* name;
    int32_t value;
  } ints[] = {
      {"CCNone", -1},
      {"CCCustomLast", 15},
      {"CCN", 18},
      {"EP_CONEANGLE", 1},
      {"EVENT_PRIORITY_INFO", 4},
      {"CID_RADIALMENUANGLE", 11},
      {"CT_OTHER", 5},
      {"DMT_EXCLAMATION", 4},
      {"AT_UNKNOWN", 0},
      {"AT_OPTIONS_WBUFFER", 33},
      {"AT_OPTIONS_VIDEO_DEFAULT", 57},
      {"DT_CUSTOM", 3},
      {"CamEffectBottom", 13},
      {"CamGroup", 3},
      {"ATNone", 0},
      {"ATTell", 140},
      {"EEKilled", 0},
      {"EEUserAnimDone", 55},
      {"UAMoveForward", 0},
      {"UAfreeCamRaiseSensitivity", 326},
      {"UAN", 327},
      {"IS_SHOULDER", 0},
      {"IS_BOW", -1},
      {"IS_HEADGEAR", 3},
      {"IS_MAGAZINE2", 16},
      {"IS_MAGAZINE3", -1},
      {"IS_COUNT", 18},
      {"TitPlainNoFade", 8},
      {"LifeStateUnconscious", 3},
      {"ObjIntersectNone", 4},
      {"LOCK_FROM_SCRIPT", 4},
      {"LOCK_DISCONNECTED", 1},
  };
  for (const auto& c : ints) {
    const zrn::Variable* const constant = Constant(c.name);
    ASSERT_NE(constant, nullptr) << c.name;
    EXPECT_EQ(constant->value.i, c.value) << c.name;
  }
  const struct {
    const char* name;
    float value;
  } floats[] = {{"GEAR_REVERSE", 9.0f},
                {"GEAR_NEUTRAL", 0.0f},
                {"GEAR_EIGTH", 8.0f},
                {"OPTIONS_FIELD_OF_VIEW_MIN", 0.75242722f},
                {"OPTIONS_FIELD_OF_VIEW_MAX", 1.30322027f}};
  for (const auto& c : floats) {
    const zrn::Variable* const constant = Constant(c.name);
    ASSERT_NE(constant, nullptr) << c.name;
    // The comparison is exact, so the field of view limits have to match these literals to the
    // last bit of a float.
    EXPECT_EQ(constant->value.f, c.value) << c.name;
  }
  EXPECT_EQ(Constant("HOLLINAR"), nullptr);
}

TEST_F(GameDefines, TheGameSourcesCompileForTheServerAndSeeEveryConstant) {
  // Each global inside an #ifdef exists only if its define was set when the source was compiled,
  // so looking the global up by name tests the define.
  ASSERT_NO_FATAL_FAILURE(Load(
      "#ifdef SERVER\n"
      "int g_Server;\n"
      "#endif\n"
      "#ifdef HOLLINAR\n"
      "int g_Editor;\n"
      "#endif\n"
      "#ifdef NO_GUI_INGAME\n"
      "int g_NoGui;\n"
      "#endif\n"
      "int g_Read;\n"
      "void ReadConstants()\n"
      "{\n"
      "\tg_Read = VornPlayerConstants.COMMANDID_NONE * 1000 + UAN + CCNone;\n"
      "\tif (ProgressEventTypeID != StartupEventTypeID && CGameTypeID != UIManagerTypeID)\n"
      "\t\tg_Read = g_Read + 1000000;\n"
      "}\n"));
  EXPECT_NE(GameGlobal("g_Server"), nullptr);
  EXPECT_EQ(GameGlobal("g_Editor"), nullptr);
  EXPECT_NE(GameGlobal("g_NoGui"), nullptr);
  GetGameScriptModule()->CallFunction("ReadConstants");
  const zrn::Variable* const read = GameGlobal("g_Read");
  ASSERT_NE(read, nullptr);
  // 255 is COMMANDID_NONE, 327 is UAN and -1 is CCNone, which makes 255326. The million is added
  // only when both pairs of type identities differ, so one sum of 1255326 checks the class
  // constant, the globals and the identities together.
  EXPECT_EQ(read->value.i, 1000000 + 255 * 1000 + 327 - 1);
}

TEST_F(GameDefines, RegisteringAgainKeepsOneVariablePerConstant) {
  ASSERT_NO_FATAL_FAILURE(Load(""));
  // The variable's address is kept, not just its value, so a second variable of the same name and
  // value would still be noticed.
  const zrn::Variable* const before = Constant("UAN");
  zrn::Class* const playerConstants = Context().FindClass("VornPlayerConstants", false);
  ASSERT_NE(playerConstants, nullptr);
  const size_t members = playerConstants->StaticVariables().size();
  // Loading has registered the constants once already. This second call must find the existing
  // variables and class, since compiled scripts may refer to them, and must not add another set of
  // static members.
  RegisterGameDefines(*GetGameScriptModule(), Context());
  EXPECT_EQ(Constant("UAN"), before);
  EXPECT_EQ(Constant("UAN")->value.i, 327);
  EXPECT_EQ(Context().FindClass("VornPlayerConstants", false), playerConstants);
  EXPECT_EQ(playerConstants->StaticVariables().size(), members);
}

// The widget, manager and game types have identities of their own, apart
// from the events' and the engine's widgets'.
TEST(GameTypeIdentities, AreDistinctFromEachOtherAndFromTheEvents) {
  // Keyed by identity, so emplace refuses a number that is already taken and the message can name
  // the type that holds it.
  std::map<int32_t, std::string> seen;
  for (const char* name : {"ItemPreviewWidgetTypeID", "PlayerPreviewWidgetTypeID",
                           "HtmlWidgetTypeID", "ServerBrowserWidgetTypeID",
                           "ThreeStateCheckboxWidgetTypeID", "UIManagerTypeID", "CGameTypeID"}) {
    const int32_t identity = GameTypeIdentity(name);
    EXPECT_GT(identity, 0) << name;
    EXPECT_TRUE(seen.emplace(identity, name).second) << name << " shares " << seen[identity];
  }
  // The manager's identity lies above the number of event type constants.
  EXPECT_GT(GameTypeIdentity("UIManagerTypeID"), static_cast<int32_t>(EventTypeConstants().size()));
}

// A user action's "shortcut" finds its input action by name, in any case;
// the control code's numbers name the same rows as the table.
TEST(InputActionNames, FindTheRowTheControlCodeNumbers) {
  // The whole name has to match apart from case: "reloadmagazine" is found, while "MoveForwar",
  // one letter short, is not. An empty or null name gives -1 rather than row 0, which belongs to a
  // real action. Row 326 is the number that UAfreeCamRaiseSensitivity holds for scripts.
  const struct {
    const char* name;
    int32_t index;
  } cases[] = {
      {"MoveForward", input_action::kMoveForward},
      {"reloadmagazine", input_action::kReloadMagazine},
      {"DEFAULTACTION", input_action::kDefaultAction},
      {"Optics", input_action::kOptics},
      {"freeCamRaiseSensitivity", 326},
      {"NoSuchAction", -1},
      {"MoveForwar", -1},
      {"", -1},
      {nullptr, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InputActionIndexByName(c.name), c.index) << (c.name ? c.name : "null");
}

}  // namespace
}  // namespace game::test
