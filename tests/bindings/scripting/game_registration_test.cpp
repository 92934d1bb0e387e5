// The Game project's registration: its rows against the game's class and
// native lists, what scripts without some classes still get, registering
// twice, the shared handlers and the stand-ins, and the descriptors of the
// script-owned native objects.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/game_native_table.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/options_menu_natives.h"
#include "bindings/scripting/quillon_api.h"
#include "src/system/engine.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// The rows form one flat list in which a class row opens a group and the native rows after it
// belong to that class. The test walks the list with that rule and pins the totals, so adding,
// removing or moving a row means adjusting the numbers here.
TEST(GameRegistrationRows, HoldTheGamesClassesAndNativesInTheirCounts) {
  int descriptors = 0, engineClasses = 0, classNatives = 0, engineNatives = 0, globals = 0;
  std::map<std::string, int> perClass;
  std::string current;
  // Tells whether the open group belongs to an engine class, so that its natives can be counted
  // apart.
  bool onEngineClass = false;
  for (const RegistrationRow& row : GameRegistrationRows()) {
    switch (row.kind) {
      case RowKind::kCreateDescriptor:
        ++descriptors;
        current = row.name;
        onEngineClass = false;
        EXPECT_NE(row.create, nullptr) << row.name;
        break;
      case RowKind::kEngineClass:
        ++engineClasses;
        current = row.name;
        onEngineClass = true;
        break;
      case RowKind::kClassNative:
        ++classNatives;
        ++perClass[current];
        // These natives are counted in both totals: 18 of the 548 sit on engine classes, which
        // leaves 530 on classes with a descriptor.
        if (onEngineClass) ++engineNatives;
        break;
      case RowKind::kGlobalNative:
        // A global native belongs to no class, so it neither counts for the open group nor closes
        // it.
        ++globals;
        break;
    }
  }
  EXPECT_EQ(descriptors, 43);
  EXPECT_EQ(engineClasses, 3);
  EXPECT_EQ(classNatives, 548);
  EXPECT_EQ(engineNatives, 18);
  EXPECT_EQ(globals, 14);
  // A few classes whose lists are long or follow each other.
  const std::pair<const char*, int> lengths[] = {
      {"CGame", 154}, {"EntityAI", 69}, {"Man", 44}, {"Input", 36}, {"Object", 30},
      {"Camera", 25}, {"UIMenuPanel", 13}, {"ItemPreviewWidget", 8}, {"PlayerPreviewWidget", 9},
      {"Action", 5}, {"Mission", 0}};
  // Looking up a class that had no native row inserts a 0, which is how Mission, with none, meets
  // its expected count.
  for (const auto& [cls, count] : lengths) EXPECT_EQ(perClass[cls], count) << cls;
  const auto rows = GameRegistrationRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_STREQ(rows.front().name, "GetGame");
  EXPECT_STREQ(rows.back().name, "CanSwapEntities");
}

TEST(GameRegistrationRows, HoldTheWorldsClassesAndNatives) {
  int descriptors = 0, natives = 0, others = 0;
  for (const RegistrationRow& row : WorldRegistrationRows()) {
    // Each comparison adds 1 or 0, so the three sums sort the rows by kind. The World's list holds
    // class descriptors and class natives, with no engine class and no global native.
    descriptors += row.kind == RowKind::kCreateDescriptor;
    natives += row.kind == RowKind::kClassNative;
    others += row.kind == RowKind::kEngineClass || row.kind == RowKind::kGlobalNative;
  }
  EXPECT_EQ(descriptors, 25);
  EXPECT_EQ(natives, 23);
  EXPECT_EQ(others, 0);
  const auto rows = WorldRegistrationRows();
  EXPECT_STREQ(rows.front().name, "TreeHard");
  EXPECT_STREQ(rows.back().name, "IsReceiving");
}

TEST(GameRegistrationRows, ShareOneHandlerForTheCountedReferences) {
  // Keyed by "Class::Native", because the same native name, such as AddRef, occurs under several
  // classes.
  std::map<std::string, NativeHandler> handlers;
  std::string current;
  for (const RegistrationRow& row : GameRegistrationRows()) {
    if (row.kind == RowKind::kCreateDescriptor || row.kind == RowKind::kEngineClass) current = row.name;
    if (row.kind == RowKind::kClassNative) handlers[current + "::" + row.name] = row.handler;
  }
  for (const char* name : {"AddRef", "Release"}) {
    const NativeHandler action = handlers[std::string("Action::") + name];
    const NativeHandler activity = handlers[std::string("EntityScriptedActivity::") + name];
    // Looking up a missing key yields an empty handler, and two empty ones would compare equal.
    // Checking one side here is enough, since the next line then requires the other to match it.
    ASSERT_TRUE(action.Present()) << name;
    EXPECT_EQ(action.internal, activity.internal) << name;
  }
  // Otherwise a single handler standing for both AddRef and Release would pass the loop above.
  EXPECT_NE(handlers["Action::AddRef"].internal, handlers["Action::Release"].internal);
  // The preview widgets' model placement shares its handlers too.
  EXPECT_EQ(handlers["ItemPreviewWidget::SetModelPosition"].internal,
            handlers["PlayerPreviewWidget::SetModelPosition"].internal);
}

// Script code appended to the fixture's game: classes with some of their natives declared, a
// global for each object under test, and small functions that the tests call by name. MyNumeric
// exists only in the script, to try a subclass of a registered class. Forget leaves g_Options out,
// so a test that gets a GameOptions object has to release it itself.
constexpr const char* kRegisteredClasses =
    "class PlayerIdentity\n"
    "{\n"
    "\tint m_Script;\n"
    "\tproto native int GetDesynch();\n"
    "}\n"
    "class Cargo { proto native int GetWidth(); proto native int GetHeight(); }\n"
    "class Input\n"
    "{\n"
    "\tproto native int GetActionGroupsCount();\n"
    "\tproto native string GetActionGroupName(int group);\n"
    "\tproto native bool IsDeviceXInput(int device);\n"
    "}\n"
    "class UIMenuPanel : Managed { proto native void EnterScriptedMenu(int id); }\n"
    "class UIScriptedMenu extends UIMenuPanel {}\n"
    "class GameOptions {}\n"
    "class OptionsAccess {}\n"
    "class NumericOptionsAccess extends OptionsAccess {}\n"
    "class ListOptionsAccess extends OptionsAccess {}\n"
    "class MyNumeric extends NumericOptionsAccess { float m_Value; }\n"
    "class EntityScriptedActivity { proto native int AddRef(); proto native int Release(); }\n"
    "class Action\n"
    "{\n"
    "\tproto native int GetType();\n"
    "\tproto native int AddRef();\n"
    "\tproto native int Release();\n"
    "}\n"
    "PlayerIdentity g_Identity;\n"
    "Cargo g_Cargo;\n"
    "Input g_Input;\n"
    "OptionsAccess g_Access;\n"
    "GameOptions g_Options;\n"
    "Action g_Action;\n"
    "void MakeIdentity() { g_Identity = new PlayerIdentity(); }\n"
    "int Desynch() { return g_Identity.GetDesynch(); }\n"
    "void MakeCargo() { g_Cargo = new Cargo(); }\n"
    "int CargoWidth() { return g_Cargo.GetWidth(); }\n"
    "void MakeInput() { g_Input = new Input(); }\n"
    "int GroupCount() { return g_Input.GetActionGroupsCount(); }\n"
    "string GroupName() { return g_Input.GetActionGroupName(2); }\n"
    "int XInput() { if (g_Input.IsDeviceXInput(0)) return 1; return 0; }\n"
    "void MakeNumeric() { g_Access = new MyNumeric(); }\n"
    "void MakeList() { g_Access = new ListOptionsAccess(); }\n"
    "void MakeOptions() { g_Options = new GameOptions(); }\n"
    "void MakeAction() { g_Action = new Action(); }\n"
    "int ActionType() { return g_Action.GetType(); }\n"
    "int ActionAddRef() { return g_Action.AddRef(); }\n"
    "int ActionRelease() { return g_Action.Release(); }\n"
    "void Forget()\n"
    "{\n"
    "\tdelete g_Identity; delete g_Cargo; delete g_Input; delete g_Access; delete g_Action;\n"
    "}\n";

// Loads a Game module with the registered classes and looks at it from both sides: script
// functions called by name, and the native objects that the script's globals point to.
class GameRegistration : public GameScriptsTest {
 protected:
  void Load(const std::string& game) {
    WriteSources(kCoreSource, kGameLibSource, game, kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    // Remembers how many errors loading alone produced, so that NewErrors can leave them out.
    loadErrors_ = Errors().size();
  }
  void LoadRegistered() { Load(std::string(kGameSource) + kRegisteredClasses); }
  // Asks the API's class entries, whereas Game().FindClass searches the module. Comparing the two
  // shows whether an entry belongs to the module now loaded.
  static zrn::Class* Entry(const char* name) { return GetQuillonAPI()->FindClassEntry(name); }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static zrn::Variable* Call(const char* function) { return Game().CallFunction(function); }
  // Gives null both for a global that does not exist and for one that holds no object, so callers
  // check the result before using it.
  zrn::Instance* Global(const char* name) const {
    zrn::Variable* const variable = GameGlobal(name);
    return variable != nullptr ? static_cast<zrn::Instance*>(variable->value.p) : nullptr;
  }
  // The errors logged since the game loaded (the fixture's engine scripts
  // declare none of the engine's own natives).
  std::vector<std::string> NewErrors() const {
    // Relies on the log having only grown since Load; clearing it in between would put the start
    // beyond the end.
    const std::vector<std::string> all = Errors();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(loadErrors_), all.end());
  }
  // Searches the whole log, including the errors from loading, unlike NewErrors.
  static size_t ErrorsWith(const std::string& text) {
    size_t count = 0;
    for (const std::string& error : Errors()) count += error.find(text) != std::string::npos;
    return count;
  }

  size_t loadErrors_ = 0;
};

TEST_F(GameRegistration, ScriptsWithoutMissionRegisterEverythingElse) {
  std::string game = std::string(kGameSource) + kRegisteredClasses;
  const size_t mission = game.find("class Mission\n");
  ASSERT_NE(mission, std::string::npos);
  game.erase(mission, game.find("}\n", mission) + 2 - mission);
  Load(game);
  EXPECT_EQ(Entry("Mission"), nullptr);
  EXPECT_NE(Entry("CGame"), nullptr);
  EXPECT_NE(Entry("PlayerIdentity"), nullptr);
  EXPECT_NE(Entry("Action"), nullptr) << "the classes after the missing one still register";
  // An entry alone would not prove that the natives are bound, so one is called as well. The count
  // of a new Action starts at 0, and the first AddRef returns 1.
  Call("MakeAction");
  EXPECT_EQ(Call("ActionAddRef")->value.i, 1) << PrintToString(Errors());
  Call("Forget");
}

TEST_F(GameRegistration, RegisteringAgainRecordsNewDescriptorsAndOneConsoleHandler) {
  LoadRegistered();
  zrn::Class* const first = Entry("PlayerIdentity");
  ASSERT_NE(first, nullptr);
  // Taken after the first registration, so the console handler is already included and a second
  // one would show as a higher count.
  const size_t handlers = engine_->EventHandlerCount();
  // A second compile of the Game project registers on its new classes.
  GetQuillonAPI()->UnloadGame();
  ASSERT_TRUE(GetQuillonAPI()->LoadGameScripts()) << PrintToString(Errors());
  zrn::Class* const second = Entry("PlayerIdentity");
  ASSERT_NE(second, nullptr);
  // The entry must be the class of the newly compiled module; one left from the unloaded module
  // would point to a class that is gone.
  EXPECT_EQ(second, Game().FindClass("PlayerIdentity", false));
  EXPECT_EQ(engine_->EventHandlerCount(), handlers) << "the console handler is added once";
  // Making an object and calling its native shows that the new class got its descriptor and its
  // handler, not just its entry.
  Call("MakeIdentity");
  EXPECT_EQ(Call("Desynch")->value.i, 0) << PrintToString(Errors());
  Call("Forget");
}

TEST_F(GameRegistration, ABindRepeatedOnTheSameClassChangesNothing) {
  LoadRegistered();
  zrn::Class* const panel = Entry("UIMenuPanel");
  ASSERT_NE(panel, nullptr);
  // Binding has to fill in the record that the script's declaration made. A second record of the
  // same name would show here as 2. Slots in the table can be null, so each is checked before its
  // name is read.
  int records = 0;
  for (const zrn::FunctionRecord* function : panel->Functions())
    records += function != nullptr && std::string(function->name) == "EnterScriptedMenu";
  EXPECT_EQ(records, 1);
  const int32_t index = panel->FindFunctionIndex("EnterScriptedMenu");
  // A negative index means that the function was not found, and cast to size_t it would reach far
  // outside the table.
  ASSERT_GE(index, 0);
  EXPECT_NE(panel->Functions()[static_cast<size_t>(index)]->code, nullptr);
  // The derived menu class runs the same bound record.
  zrn::Class* const menu = Entry("UIScriptedMenu");
  ASSERT_NE(menu, nullptr);
  // Looked up separately, because the function's index in the derived class need not be the one it
  // has in the panel. What must agree is the code behind the two records.
  const int32_t derived = menu->FindFunctionIndex("EnterScriptedMenu");
  ASSERT_GE(derived, 0);
  EXPECT_EQ(menu->Functions()[static_cast<size_t>(derived)]->code,
            panel->Functions()[static_cast<size_t>(index)]->code);
}

TEST_F(GameRegistration, StoredMembersAndCountedReferencesReadTheNativeObject) {
  LoadRegistered();
  Call("MakeIdentity");
  // The cast succeeds only if the script's "new" built the native type given by the class's
  // descriptor; a plain script instance would give null.
  auto* const identity = dynamic_cast<PlayerIdentityNative*>(Global("g_Identity"));
  ASSERT_NE(identity, nullptr) << PrintToString(Errors());
  EXPECT_EQ(identity->desync, 0) << "a new identity's native part is all zero";
  // Written from the native side and read back by a script call, which ties the native to this
  // very field. The values 37, 6 and 12 differ from the initial zero, so an unbound native
  // answering 0 would fail.
  identity->desync = 37;
  EXPECT_EQ(Call("Desynch")->value.i, 37);

  Call("MakeCargo");
  auto* const cargo = dynamic_cast<CargoNative*>(Global("g_Cargo"));
  ASSERT_NE(cargo, nullptr);
  cargo->width = 6;
  EXPECT_EQ(Call("CargoWidth")->value.i, 6);

  Call("MakeAction");
  auto* const action = dynamic_cast<ActionNative*>(Global("g_Action"));
  ASSERT_NE(action, nullptr);
  action->type = 12;
  EXPECT_EQ(Call("ActionType")->value.i, 12);
  // Both natives return the count after their change: 1 and 2 going up, then 1 again after one
  // release.
  EXPECT_EQ(Call("ActionAddRef")->value.i, 1);
  EXPECT_EQ(Call("ActionAddRef")->value.i, 2);
  EXPECT_EQ(Call("ActionRelease")->value.i, 1);
  EXPECT_EQ(action->References(), 1) << "the last counted reference stays with the script";
  EXPECT_TRUE(NewErrors().empty()) << PrintToString(NewErrors());
  Call("Forget");
}

TEST_F(GameRegistration, StandInsAnswerNeutralValuesAndSayItOnce) {
  LoadRegistered();
  Call("MakeInput");
  EXPECT_EQ(Call("GroupCount")->value.i, 0);
  // The repeated call checks that the answer stays the same and gives the log a chance to show the
  // notice twice.
  EXPECT_EQ(Call("GroupCount")->value.i, 0);
  const zrn::Variable* const name = Call("GroupName");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(name->value.text, nullptr);
  EXPECT_STREQ(name->value.text, "");
  EXPECT_EQ(Call("XInput")->value.i, 0) << "a shared trivial handler, not the stand-in";
  EXPECT_LE(CountLines("Game script input natives"), 1u);
  EXPECT_TRUE(NewErrors().empty()) << PrintToString(NewErrors());
  Call("Forget");
}

TEST_F(GameRegistration, OptionAccessorsAreOfTheirKindAndFactoryClassesNeedTheirLayer) {
  LoadRegistered();
  Call("MakeNumeric");
  // MyNumeric has no native type of its own, so its object comes from the nearest registered base,
  // NumericOptionsAccess, and takes that kind. The class link still names MyNumeric, as the check
  // on GetClass shows.
  auto* const numeric = dynamic_cast<OptionsAccess*>(Global("g_Access"));
  ASSERT_NE(numeric, nullptr) << PrintToString(Errors());
  EXPECT_EQ(numeric->AccessKind(), OptionsAccess::Kind::kNumeric) << "a subclass of the numeric kind";
  EXPECT_EQ(numeric->GetClass(), Game().FindClass("MyNumeric", false));
  // Both halves use g_Access, so the first object is deleted before the list accessor takes its
  // place.
  Call("Forget");
  Call("MakeList");
  auto* const list = dynamic_cast<OptionsAccess*>(Global("g_Access"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->AccessKind(), OptionsAccess::Kind::kList);
  Call("Forget");

  // The game options are built by the options layer, which is not there.
  Call("MakeOptions");
  // No factory is installed for this class in this test, so "new" yields null in the script and
  // logs a single error.
  EXPECT_EQ(Global("g_Options"), nullptr);
  EXPECT_EQ(ErrorsWith("Can't create class instance"), 1u) << PrintToString(Errors());
}

TEST_F(GameRegistration, AnInstalledFactoryBuildsTheScriptOwnedObject) {
  // A minimal native type whose marker proves, when read back, that this constructor ran and not a
  // default one.
  struct Options : zrn::Instance {
    using zrn::Instance::Instance;
    int32_t marker = 0x0971;
  };
  // Static, because the installed pointer has to stay valid while registration and later creations
  // use it. The size tells the caller how much memory to provide, and the function constructs the
  // object in place there.
  static const NativeInstanceFactory factory{
      sizeof(Options), [](void* memory) -> zrn::Instance* { return new (memory) Options(nullptr); }};
  // Has to come before loading, when the classes are registered. It is taken out again right
  // after, yet MakeOptions still gets its object from it, so the registered class keeps the
  // factory it found. Taking it out also keeps it from the tests that follow.
  InstallNativeInstanceFactory("GameOptionsClass", &factory);
  LoadRegistered();
  InstallNativeInstanceFactory("GameOptionsClass", nullptr);
  Call("MakeOptions");
  auto* const options = static_cast<Options*>(Global("g_Options"));
  ASSERT_NE(options, nullptr) << PrintToString(Errors());
  EXPECT_EQ(options->marker, 0x0971);
  // The factory passes a null class to the constructor, so this link must have been set after the
  // object was built.
  EXPECT_EQ(options->GetClass(), Entry("GameOptions")) << "the class link is the descriptor's";
  options->Release();
}

// The menu a layer above the scripts asks the game for by id: the native
// panel of the menu the game's script made.
TEST_F(GameRegistration, AScriptedMenuIsTheNativePanelOfTheMenuTheGamesScriptMade) {
  // The menu has two bases, one for the script's instance and one for the panel interface. The
  // panel part lies at a different address from the instance, so moving between them needs real
  // casts and not a reinterpreted pointer.
  struct Menu final : zrn::ManagedInstance, UIMenuPanelObject {
    Menu() : zrn::ManagedInstance(nullptr) {}
    bool IsVisible() const override { return false; }
    zrn::Instance* ParentMenu() const override { return nullptr; }
    zrn::Instance* SubMenu() const override { return nullptr; }
    void QueueRemoval() override {}
    int32_t marker = 0x3E9;
  };
  static const NativeInstanceFactory factory{
      sizeof(Menu), [](void* memory) -> zrn::Instance* { return new (memory) Menu(); }};
  InstallNativeInstanceFactory("UIScriptedMenuClass", &factory);
  // This test brings its own scripts in place of kRegisteredClasses, because the game class needs
  // a CreateScriptedMenu method. That method makes a menu for id 3 and returns NULL for others,
  // which gives both outcomes tried below.
  Load(std::string("class UIMenuPanel : Managed {}\n"
                   "class UIScriptedMenu extends UIMenuPanel {}\n"
                   "UIScriptedMenu g_Menu;\n") +
       GameWith("\tUIScriptedMenu CreateScriptedMenu(int id)\n"
                "\t{\n"
                "\t\tif (id != 3) return NULL;\n"
                "\t\tg_Menu = new UIScriptedMenu();\n"
                "\t\treturn g_Menu;\n"
                "\t}\n",
                "void ForgetMenu() { if (g_Menu) delete g_Menu; }\n"));
  InstallNativeInstanceFactory("UIScriptedMenuClass", nullptr);
  CGame* const game = GetGame();
  ASSERT_NE(game, nullptr);
  UIMenuPanelObject* const panel = game->CallCreateScriptedMenu(3);
  ASSERT_NE(panel, nullptr) << PrintToString(NewErrors());
  // The static cast goes from the panel base back to the whole Menu and adjusts the address; the
  // marker then confirms that it is the object the factory built.
  EXPECT_EQ(static_cast<Menu*>(panel)->marker, 0x3E9);
  EXPECT_EQ(game->CallCreateScriptedMenu(4), nullptr) << "the script made no menu";
  EXPECT_EQ(game->CallCreateActivity(nullptr, nullptr, 0), nullptr) << "only a game client asks";
  // The script's global still refers to the menu, so it is deleted through the script.
  Call("ForgetMenu");
}

TEST_F(GameRegistration, AGlobalNativeTheScriptsLackIsReported) {
  std::string game = std::string(kGameSource) + kRegisteredClasses;
  const size_t declaration = game.find("proto native CGame GetGame();\n");
  ASSERT_NE(declaration, std::string::npos);
  game.erase(declaration, std::string("proto native CGame GetGame();\n").size());
  // The one-line function that uses GetGame has to go with the declaration, or the script would
  // not compile and registration would not be reached. The extra 1 takes the line's newline along.
  const size_t caller = game.find("void AskToExit");
  game.erase(caller, game.find('\n', caller) + 1 - caller);
  WriteSources(kCoreSource, kGameLibSource, game, kWorldSource, kMissionSource);
  SetupProjects();
  // Called directly and not through Load, which asserts success. What counts here is the error
  // that gets logged and that later classes still register, not the result of the load.
  LoadGame();
  EXPECT_EQ(ErrorsWith("Linking non-existing fuction 'GetGame'"), 1u) << PrintToString(Errors());
  EXPECT_NE(Entry("Action"), nullptr) << "registration goes on";
}

}  // namespace
}  // namespace game::test
