// The natives of the script World object that hand out the World's own
// lists: the players' persons into a script array, a material by name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bindings/scripting/item_vehicle_world_natives.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "src/script/containers/container_instances.h"
#include "tests/bindings/scripting/counted_reference.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "world/camera_effect.h"
#include "world/camera_effects.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_materials.h"

namespace game::world_list_natives_test {
namespace {

using game::test::Counted;

// Checks natives that give scripts access to the World's players, materials and camera effect,
// first by direct calls with hand-built argument arrays and then from compiled scripts. A test
// registers persons with the World, lets the native fill an array or set an effect, and reads the
// outcome back from the array, the World or the script's return value. The script tests must write
// their sources, set up the projects and load the game, in that order, before calling a function.
// Several tests then free a person to show that the array holds no reference that keeps it alive.
zrn::Instance* ElementAt(zrn::BaseScriptedArray& array, int32_t index) {
  zrn::Variable element;
  array.Get(element, index);
  return static_cast<zrn::Instance*>(element.value.p);
}

class WorldListNatives : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: the World is still there when the fixture's references
  // to the persons are released.
  std::unique_ptr<World> world_ = std::make_unique<World>(nullptr, false);
  Ref<Entity> soldier_{new Entity(nullptr, nullptr, CreationRecord{})};
  Ref<Entity> pilot_{new Entity(nullptr, nullptr, CreationRecord{})};
};

TEST_F(WorldListNatives, ThePlayerListIsEmptiedThenHoldsThePersonsInTheWorldsOrder) {
  world_->CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  // A player without a camera object adds no entry: of players 7, 8 and 9 two are listed, and the
  // player's own entity makes three.
  world_->CameraObjects().SetPlayerCameraObject(8, nullptr);
  world_->CameraObjects().SetPlayerCameraObject(9, pilot_.Get());
  world_->SetPlayerOn(soldier_.Get());

  zrn::ScriptArrayOfManaged players(nullptr);
  zrn::Instance* stale = pilot_.Get();
  // An entry from before the call, which would make the count four if the native appended without
  // emptying the array.
  players.Insert(&stale);
  Counted playersCell(&players);
  void* arguments[] = {playersCell.Cell()};
  WorldGetPlayerList(nullptr, arguments, nullptr);
  ASSERT_EQ(players.Count(), 3);
  EXPECT_EQ(ElementAt(players, 0), soldier_.Get());
  EXPECT_EQ(ElementAt(players, 1), pilot_.Get());
  EXPECT_EQ(ElementAt(players, 2), soldier_.Get()) << "the player's entity last, even when listed";

  // The array tracks its persons, it does not keep them.
  world_->CameraObjects().SetPlayerCameraObject(9, nullptr);
  // The pilot leaves the World's list first, then the fixture's reference goes. Its entry turns
  // null in place, and the soldier keeps index 0.
  pilot_.Free();
  EXPECT_NE(ElementAt(players, 0), nullptr);
  EXPECT_EQ(ElementAt(players, 1), nullptr) << "a released person reads null";
  players.Clear();
}

TEST_F(WorldListNatives, ThePlayerListLeavesAnArrayOfOtherElementsAlone) {
  // A person is registered so that the native has something it could wrongly write into the int
  // array.
  world_->CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  zrn::ScriptArrayOfInt numbers(nullptr);
  const int32_t kept = 5;
  numbers.Insert(&kept);
  Counted numbersCell(&numbers);
  void* arguments[] = {numbersCell.Cell()};
  WorldGetPlayerList(nullptr, arguments, nullptr);
  ASSERT_EQ(numbers.Count(), 1) << "no person is written into an int array";
  void* none[] = {nullptr};
  // A null argument cell must be tolerated; there is nothing to compare, so returning normally is
  // the check.
  WorldGetPlayerList(nullptr, none, nullptr);
}

class RecordingMaterials final : public WorldMaterials {
 public:
  zrn::Material* GetMaterialResource(const std::string& name) override {
    asked.push_back(name);
    return name == "graphics/rock.emat" ? known : nullptr;
  }
  // Merely a distinct non-null address to compare with. It points at no material and must not be
  // dereferenced.
  zrn::Material* const known = reinterpret_cast<zrn::Material*>(&asked);
  std::vector<std::string> asked;
};

TEST_F(WorldListNatives, AMaterialIsLookedUpByItsResourceName) {
  RecordingMaterials materials;
  WorldMaterials* const previous = InstallWorldMaterials(&materials);
  const auto lookUp = [](const char* name) {
    void* arguments[] = {&name};
    zrn::Variable result;
    // Filled with a non-null pointer beforehand, so that a native which left the result untouched
    // on failure would not pass for one returning null.
    result.value.p = &result;
    WorldGetMaterial(nullptr, arguments, &result);
    return result.value.p;
  };
  // The name without an extension is completed with .emat, and the one that already has it is not
  // given a second. The recorded requests below confirm both.
  EXPECT_EQ(lookUp("graphics/rock"), materials.known);
  EXPECT_EQ(lookUp("graphics/sand.emat"), nullptr) << "none loads: null, not what the result held";
  // Put back before the recording object leaves scope, so that the installed pointer does not
  // outlive it.
  InstallWorldMaterials(previous);
  EXPECT_EQ(materials.asked, (std::vector<std::string>{"graphics/rock.emat", "graphics/sand.emat"}));
}

// Through the game's native table: a script's array of its Man class (an
// array of managed objects) receives the persons.
class WorldListScripts : public game::test::GameScriptsTest {
 protected:
  std::unique_ptr<World> world_ = std::make_unique<World>(nullptr, false);
  Ref<Entity> soldier_{new Entity(nullptr, nullptr, CreationRecord{})};
  Ref<Entity> pilot_{new Entity(nullptr, nullptr, CreationRecord{})};
};

TEST_F(WorldListScripts, AScriptsPlayerListTracksThePersons) {
  // ListPlayers returns the count times 100, plus 10 if both entries are set and 1 if they differ:
  // two distinct persons give 211. GoneOnes adds 1 for each null met by foreach and 10 if entry 1
  // tests false, so one freed pilot gives 11. The array is a script global because it has to
  // survive between the two calls; GoneOnes deletes it.
  WriteSources(game::test::kCoreSource, game::test::kGameLibSource,
               std::string(game::test::kGameSource) +
                   "class Object : Managed {}\n"
                   "class Man extends Object {}\n"
                   "class World\n"
                   "{\n"
                   "\tproto native void GetPlayerList(out array<Man> players);\n"
                   "}\n"
                   "array<Man> g_Players;\n"
                   "int ListPlayers()\n"
                   "{\n"
                   "\tautoptr World world = new World();\n"
                   "\tg_Players = new array<Man>();\n"
                   "\tworld.GetPlayerList(g_Players);\n"
                   "\tint r = g_Players.Count() * 100;\n"
                   "\tif (g_Players[0] != NULL && g_Players[1]) r += 10;\n"
                   "\tif (g_Players[0] != g_Players[1]) r += 1;\n"
                   "\treturn r;\n"
                   "}\n"
                   "int GoneOnes()\n"
                   "{\n"
                   "\tint gone = 0;\n"
                   "\tforeach (Man man : g_Players)\n"
                   "\t\tif (man == NULL) gone++;\n"
                   "\tif (!g_Players[1]) gone += 10;\n"
                   "\tdelete g_Players;\n"
                   "\treturn gone;\n"
                   "}\n",
               game::test::kWorldSource, game::test::kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << ::testing::PrintToString(Errors());
  world_->CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  world_->CameraObjects().SetPlayerCameraObject(9, pilot_.Get());
  const zrn::Variable* const listed = GetGameScriptModule()->CallFunction("ListPlayers");
  ASSERT_NE(listed, nullptr) << ::testing::PrintToString(Errors());
  EXPECT_EQ(listed->value.i, 211) << ::testing::PrintToString(Errors());

  // The script's array outlives the pilot's entity and then reads null.
  world_->CameraObjects().SetPlayerCameraObject(9, nullptr);
  // Frees the entity between the two script calls, while the script's global array still has an
  // entry for it.
  pilot_.Free();
  const zrn::Variable* const gone = GetGameScriptModule()->CallFunction("GoneOnes");
  ASSERT_NE(gone, nullptr) << ::testing::PrintToString(Errors());
  EXPECT_EQ(gone->value.i, 11) << ::testing::PrintToString(Errors());
}

// "CfgCameraEffects" with the still effect "Orbit" for a test's life.
class OrbitEffectClass {
 public:
  // Builds the nested classes that the effect is looked up in by name. The destructor removes the
  // outermost one and with it the whole branch, so the global config does not carry it into later
  // tests.
  OrbitEffectClass() {
    GlobalConfig()
        .AddClass("CfgCameraEffects")
        ->AddClass("Array")
        ->AddClass("Orbit")
        ->AddInt("type", 1);
  }
  ~OrbitEffectClass() { GlobalConfig().DeleteMember("CfgCameraEffects"); }
  // Copying is barred because each copy's destructor would delete the same config class, the first
  // one while the effect is still in use.
  OrbitEffectClass(const OrbitEffectClass&) = delete;
  OrbitEffectClass& operator=(const OrbitEffectClass&) = delete;
};

// The native as a script calls it: the effect made for the object becomes
// the World's and holds the player's own view; a name that makes none
// clears it.
TEST_F(WorldListScripts, AScriptsCameraEffectBecomesTheWorldsAndAnUnknownOneClearsIt) {
  WriteSources(game::test::kCoreSource, game::test::kGameLibSource,
               std::string(game::test::kGameSource) +
                   "class Object : Managed {}\n"
                   "class World\n"
                   "{\n"
                   "\tproto native void SetCameraEffect(Object target, string name, int position, int infinite);\n"
                   "}\n"
                   "void SetEffect(Object target, string name, int infinite)\n"
                   "{\n"
                   "\tautoptr World world = new World();\n"
                   "\tworld.SetCameraEffect(target, name, 2, infinite);\n"
                   "}\n",
               game::test::kWorldSource, game::test::kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << ::testing::PrintToString(Errors());
  // Has to exist before the script names "Orbit", and stays in scope until the test ends.
  const OrbitEffectClass orbit;
  zrn::Instance* const soldier = soldier_.Get();
  GetGameScriptModule()->CallFunction("SetEffect", {soldier, "Orbit", int32_t{1}});
  // The cast gives null both when no effect was set and when one of another kind was, so the check
  // below covers the two.
  const auto* const made =
      dynamic_cast<const CameraEffectStatic*>(world_->CurrentCameraEffect().Get());
  ASSERT_NE(made, nullptr) << ::testing::PrintToString(Errors());
  EXPECT_EQ(made->AttachedObject(), soldier_.Get());
  EXPECT_TRUE(made->Infinite());
  EXPECT_TRUE(world_->PlayerSuspended());

  // Neither an object nor a known effect name is given. The World must drop the Orbit effect and
  // also lift the suspension that came with it, or the player's own view would stay held.
  GetGameScriptModule()->CallFunction("SetEffect", {nullptr, "Missing", int32_t{0}});
  EXPECT_TRUE(world_->CurrentCameraEffect().IsNull());
  EXPECT_FALSE(world_->PlayerSuspended());
}

}  // namespace
}  // namespace game::world_list_natives_test
