// Objects held in saved script variables: saved as the object's id and
// found again in the World when the variables load; an object that is gone
// by then loads as null with one line naming the variable. The same for a
// mission variable through a whole World save and load.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "bindings/commands/handlers/world_object_links.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "objects/object.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "objects/object_world.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"
#include "world/world_save.h"

namespace vorn::test {
namespace {

// The objects the World finds by id.
class IdWorld final : public ObjectWorld {
 public:
  // Processed at once, so no event is left waiting when the call returns.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t objectId) override {
    const auto found = objects.find(objectId);
    return ObjectLink(found != objects.end() ? found->second : nullptr);
  }
  // Plain pointers that own nothing: the test's references keep the objects alive, and erasing an
  // entry makes an object unfindable without destroying it.
  std::map<int64_t, Object*> objects;
};

class WorldObjectLinksTest : public GameCommandsTest {
 protected:
  // The links found in place are kept so that TearDown can put them back.
  void SetUp() override {
    InstallObjectWorld(&world_);
    previous_ = InstallGameObjectLinks(&links_);
  }
  // The links and the World are uninstalled before the base fixture tears down, so neither global
  // still points into this fixture once its members are destroyed.
  void TearDown() override {
    InstallGameObjectLinks(previous_);
    InstallObjectWorld(nullptr);
    GameCommandsTest::TearDown();
  }

  // The key is read back from the object, so the map uses the same value the object reports as its
  // id. The returned reference is the caller's to hold, as the map does not own it.
  Ref<Object> PlacedObject(int64_t id) {
    Ref<Object> object(new Object(nullptr, CreationRecord{}, true));
    object->SetId(id);
    world_.objects[object->GetObjectIdValue()] = object.Get();
    return object;
  }
  // Writes the namespace's variables to text in memory. The game state goes in through the
  // archive's parameters, and the bytes are copied out before the stream goes away.
  static std::string Save(GameDataNamespace& space) {
    AutoArray<void*> params;
    params.Add(&State());
    ParamArchiveSave save(1, params);
    EXPECT_EQ(space.SerializeVariables(save, "Variables"), LSOK);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  }
  // The variables are serialized twice from the same archive, as pass 1 and then pass 2, and both
  // must succeed. A failed ASSERT leaves only this helper, so the calling test carries on to its
  // own checks.
  static void Load(const std::string& text, GameDataNamespace& space) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    ASSERT_TRUE(load.LoadStream(in));
    load.SetParam(&State(), kArchiveGameStateParam);
    for (int pass = 1; pass <= 2; ++pass) {
      load.SetPass(pass);
      EXPECT_EQ(space.SerializeVariables(load, "Variables"), LSOK);
    }
  }
  // A variable that is missing altogether fails the check here, so it can't pass for one that
  // loaded as null.
  static Object* Held(const GameDataNamespace& space, const char* name) {
    GameValue value;
    EXPECT_TRUE(space.VarGet(name, value)) << name;
    return GameValueToWorldObject(value);
  }

  WorldScriptObjects objects_;
  IdWorld world_;
  WorldGameObjectLinks links_;
  GameObjectLinks* previous_ = nullptr;
};

// Two objects with different ids, 7 and 9, show that each variable gets its own object back and
// not just some object. The third variable was null when saved and has to stay null.
TEST_F(WorldObjectLinksTest, AnObjectInASavedVariableLoadsAsThatObject) {
  const Ref<Object> pump = PlacedObject(7);
  const Ref<Object> crate = PlacedObject(9);
  GameDataNamespace saved(&State(), "linksSaved", true);
  saved.VarSet("pump", GameValueFromWorldObject(pump.Get()), false);
  saved.VarSet("crate", GameValueFromWorldObject(crate.Get()), false);
  saved.VarSet("nobody", GameValueFromWorldObject(nullptr), false);
  const std::string text = Save(saved);

  // A fresh namespace, so the values can come only from the saved text.
  GameDataNamespace loaded(&State(), "linksLoaded", true);
  Load(text, loaded);
  EXPECT_EQ(Held(loaded, "pump"), pump.Get());
  EXPECT_EQ(Held(loaded, "crate"), crate.Get());
  EXPECT_EQ(Held(loaded, "nobody"), nullptr);
}

TEST_F(WorldObjectLinksTest, ASavedObjectThatIsGoneLoadsAsNullWithALineNamingTheVariable) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  const Ref<Object> pump = PlacedObject(7);
  GameDataNamespace saved(&State(), "linksGoneSaved", true);
  saved.VarSet("pumpOfTheOutpost", GameValueFromWorldObject(pump.Get()), false);
  saved.VarSet("nobody", GameValueFromWorldObject(nullptr), false);
  const std::string text = Save(saved);
  // The object itself is still alive through pump. Only the lookup of id 7 now fails, which is
  // what makes it gone for the load.
  world_.objects.clear();

  GameDataNamespace loaded(&State(), "linksGoneLoaded", true);
  Load(text, loaded);
  EXPECT_EQ(Held(loaded, "pumpOfTheOutpost"), nullptr);
  const std::vector<std::string> lines = report.Texts(Slot::LstF);
  // Two variables load as null, but nobody was already null when saved and must not be reported.
  ASSERT_EQ(lines.size(), 1u) << "only the variable whose object is gone";
  EXPECT_NE(lines[0].find("pumpOfTheOutpost"), std::string::npos) << lines[0];
}

// A World's entity of a test type, and the save services that make it
// again when the World loads.
EntityType* LinkedCarType() {
  // Made once on first use. The extra reference is never released, so the type outlives every
  // entity that uses it. The name given here is the one CreateEntity compares against.
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->InitInternal("#linkedcar", "");
    made->AddRef();
    return made;
  }();
  return type;
}

class LinkedCar final : public Entity {
 public:
  explicit LinkedCar(int64_t id = 0) : Entity(nullptr, LinkedCarType(), CreationRecord{}) {
    // An id of 41 gives the record {40, 41}. With the default 0 the record is left as constructed,
    // which is how CreateEntity makes the car; the id then has to come from the save.
    if (id != 0) SetIdRecord(CreationRecord{static_cast<int32_t>(id - 1), id});
    SetKind(ObjectKind::Vehicle);
  }
};

// Installs itself for its own lifetime and puts the previous services back when destroyed. Any
// type name but the test's gives an empty reference.
class LinkedCarServices final : public WorldSaveServices {
 public:
  LinkedCarServices() : previous_(InstallWorldSaveServices(this)) {}
  ~LinkedCarServices() override { InstallWorldSaveServices(previous_); }
  Ref<Entity> CreateEntity(World&, const char* type, const char*) override {
    return std::string(type) == "#linkedcar" ? Ref<Entity>(new LinkedCar) : Ref<Entity>();
  }

 private:
  WorldSaveServices* previous_;
};

class WorldSaveObjectLinksTest : public GameCommandsTest {
 protected:
  void SetUp() override { previous_ = InstallGameObjectLinks(&links_); }
  // The World is emptied while the test's links are still installed, and the base fixture goes
  // last.
  void TearDown() override {
    world_.CleanUp();
    InstallGameObjectLinks(previous_);
    GameCommandsTest::TearDown();
  }
  // The World saved into a file and emptied; the file's path.
  std::string SaveAndEmpty() {
    ParamArchiveSave archive(kWorldSaveVersion);
    archive.SetParam(&GlobalGameState(), 0);
    EXPECT_EQ(world_.Serialize(archive), LSOK) << ParamArchive::GetErrorContext().CStr();
    const std::string path = dir_.File("world.sav").string();
    EXPECT_TRUE(archive.SaveFile(path.c_str()));
    // Emptying the World means a later LoadGame has to create its entities anew instead of finding
    // the old ones.
    world_.CleanUp();
    return path;
  }
  Object* MissionObject(const char* name) {
    GameValue value;
    EXPECT_TRUE(world_.MissionNamespace()->VarGet(name, value)) << name;
    return GameValueToWorldObject(value);
  }
  // Exactly one entity is expected. With none the result is null, and with several it is the last
  // one visited, with the count check failing in both cases.
  Entity* OnlyFastVehicle() {
    Entity* found = nullptr;
    int count = 0;
    world_.ForEachEntity(World::kFastVehicles, [&](Entity& entity) {
      found = &entity;
      ++count;
    });
    EXPECT_EQ(count, 1);
    return found;
  }

  WorldScriptObjects objects_;
  WorldGameObjectLinks links_;
  GameObjectLinks* previous_ = nullptr;
  // Declared before world_, so the World is destroyed first, while these services are still
  // installed.
  LinkedCarServices services_;
  World world_{nullptr, false};
  TempDir dir_;
};

TEST_F(WorldSaveObjectLinksTest, AMissionVariableHoldingAnEntityComesBackAsTheLoadedEntity) {
  Ref<LinkedCar> car(new LinkedCar(41));
  world_.AddFastVehicle(*car);
  world_.MissionNamespace()->VarSet("outpostCar", GameValueFromWorldObject(car.Get()), false);
  world_.MissionNamespace()->VarSet("noCar", GameValueFromWorldObject(nullptr), false);
  const std::string path = SaveAndEmpty();
  // Drops the test's own reference to the first car, so the comparisons below are made against the
  // entity the load created.
  car = nullptr;

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  Entity* const loaded = OnlyFastVehicle();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetObjectIdValue(), 41);
  // Compared by pointer: the variable has to hold the very entity in the World's list, not a
  // second one with id 41.
  EXPECT_EQ(MissionObject("outpostCar"), loaded);
  EXPECT_EQ(MissionObject("noCar"), nullptr);
}

// The variable's entity was not among the World's, so nothing of its id
// is there once the World loads: null, and one line names the variable.
TEST_F(WorldSaveObjectLinksTest, AMissionVariableWhoseEntityIsGoneLoadsAsNullNamingTheVariable) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  const Ref<LinkedCar> kept(new LinkedCar(41));
  // Shares the type with the kept car and differs in its id, 42, and in never being added to the
  // World.
  const Ref<LinkedCar> dropped(new LinkedCar(42));
  world_.AddFastVehicle(*kept);
  world_.MissionNamespace()->VarSet("keptCar", GameValueFromWorldObject(kept.Get()), false);
  world_.MissionNamespace()->VarSet("droppedCar", GameValueFromWorldObject(dropped.Get()), false);
  const std::string path = SaveAndEmpty();

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  // The expected object is the newly loaded entity, not kept, which still refers to the car from
  // before the save.
  EXPECT_EQ(MissionObject("keptCar"), OnlyFastVehicle());
  EXPECT_EQ(MissionObject("droppedCar"), nullptr);
  std::vector<std::string> gone;
  for (const std::string& line : report.Texts(Slot::LstF)) {
    // Other lines may be logged during a whole World load, so only those with this wording are
    // counted. A line for keptCar would make the count two.
    if (line.find("no longer exists") != std::string::npos) gone.push_back(line);
  }
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_NE(gone[0].find("droppedCar"), std::string::npos) << gone[0];
}

}  // namespace
}  // namespace vorn::test
