// The World's save and load: a round trip of its lists, clocks, scripts,
// camera effect and channels, the versions a load takes, required and
// defaulted entries, and the files that do not open.

#include "world/world_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/difficulty.h"
#include "app/freeze_watchdog.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/factory_list.h"
#include "config/fsm.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "entities/entity_type.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "exprscript/script_vm.h"
#include "missions/locations/dynamic_location.h"
#include "missions/locations/world_locations.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/world/global_config_text.h"
#include "tests/world/report_lines.h"
#include "tests/world/world_fixture.h"
#include "unitai/radio/radio_message.h"
#include "world/camera_effect.h"
#include "world/camera_effects.h"
#include "world/game_globals.h"
#include "world/r2t_source_camera.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_frame_handler.h"
#include "world/world_item_array.h"
#include "world/world_preload_checks.h"
#include "world/world_progress.h"
#include "world/world_setup_services.h"

namespace world_save_test {
namespace {

// A game client for as long as it lives: its World loads ambient life.
class GameClient final : public ClientPreloadServices {
 public:
  // The services installed before are kept and put back by the destructor, so such objects nest as
  // long as they are destroyed in the reverse order of their making. The save services, the script
  // steps and the progress display below follow the same pattern.
  GameClient() : previous_(InstallClientPreloadServices(this)) {}
  ~GameClient() override { InstallClientPreloadServices(previous_); }
  bool IsDedicatedServer() override { return false; }

 private:
  ClientPreloadServices* previous_;
};


using vorn::test::ReportLines;

// Makes the type on the first call and returns the same pointer afterwards. It takes a reference
// that is not given back, so the type outlives the entities that come and go during the tests.
EntityType* CarType() {
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->InitInternal("#testcar", "");
    made->AddRef();
    return made;
  }();
  return type;
}

// A plain entity of the test type; its place, id and name are what the
// entity's own save form keeps.
class SavedCar final : public Entity {
 public:
  explicit SavedCar(int64_t id = 0) : Entity(nullptr, CarType(), CreationRecord{}) {
    // The record pairs id - 1 with the id, so id 5 is stored as {4, 5}. Zero leaves the record as
    // it was made: CreateEntity builds such a car for a load, and its id must then come from the
    // archive.
    if (id != 0) SetIdRecord(CreationRecord{static_cast<int32_t>(id - 1), id});
    SetKind(ObjectKind::Vehicle);
  }
  void PlaceAt(const Vector3& position) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    SetTransform(transform);
  }
  // Keeps the update classes in the order they arrive, so a test can count how often a load marked
  // the entity.
  void MarkNetworkDirty(int32_t updateClass) override { networkMarks.push_back(updateClass); }
  std::vector<int32_t> networkMarks;
};

// Makes the test type only.
class TestSaveServices final : public WorldSaveServices {
 public:
  TestSaveServices() : previous_(InstallWorldSaveServices(this)) {}
  ~TestSaveServices() override { InstallWorldSaveServices(previous_); }
  // The request is counted and its model name kept before the type is looked at, so made and
  // shapes include refused requests. A type other than "#testcar" gives null, which makes the load
  // fail with LSStructure.
  Ref<Entity> CreateEntity(World&, const char* type, const char* shape) override {
    ++made;
    shapes.emplace_back(shape);
    if (std::string(type) != "#testcar") return nullptr;
    return Ref<Entity>(new SavedCar);
  }
  std::string SaveDirectory() const override { return folder; }

  int made = 0;
  std::vector<std::string> shapes;
  std::string folder;

 private:
  WorldSaveServices* previous_;
};

// A still camera effect placed by the test; it saves and loads as the
// static effect it is.
class FadeEffect final : public CameraEffectStatic {
 public:
  // Attached to no object until a test calls AttachTo. The time is written in the body because it
  // is a member of a base class and cannot stand in this initializer list.
  explicit FadeEffect(float timeToLive = 10.0f) : CameraEffectStatic(nullptr, 0, false) {
    timeToLive_ = timeToLive;
  }
  using CameraEffect::SetTransform;
};

// A state machine the World runs and a save makes again by its class name.
class TestMachine final : public FSMScripted, public FSM {
 public:
  static std::unique_ptr<FSM> Create() { return std::make_unique<TestMachine>(); }
  int32_t GetFSMId() const override { return id; }
  // Null keeps this machine out of the save while the World still runs it.
  FSM* Archived() override { return saved ? this : nullptr; }
  const char* GetStateName() const override { return "waiting"; }
  void SetTimeOut(float) override {}
  float TimeOutLeft() const override { return 0.0f; }
  bool TimedOut() const override { return false; }
  bool Update(FSMContext*) override { return false; }
  void Init() override {}
  const FSMClassRecord* GetClassName() const override;
  // The base part goes first and its error is returned at once, so the id is read or written only
  // after the base part has succeeded.
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError result = FSM::Serialize(archive); result != LSOK) return result;
    return archive.SerializeInt("id", id, 1);
  }

  int32_t id = 0;
  bool saved = true;
};

// The local static registers the class on the first call and just that once. Tests that load
// machines call this beforehand, so that the factory list knows "TestMachine" when a saved class
// name is looked up.
const FactoryRegistration<FSM>& TestMachineRegistration() {
  static const FactoryRegistration<FSM> registration(FSMFactoryList(), "TestMachine", &TestMachine::Create);
  return registration;
}
// Defined down here because it needs the registration, which in turn needs the complete class for
// its Create function.
const FSMClassRecord* TestMachine::GetClassName() const { return &TestMachineRegistration().Record(); }

// A line script whose save form is its name, and the steps that make an
// empty one for a load.
class NamedScript final : public Script, public SerializeClass {
 public:
  // The script is its own save form, so one Serialize serves both the save and the load.
  SerializeClass* Archived() override { return this; }
  LSError Serialize(ParamArchive& archive) override { return archive.SerializeString("name", name, 1); }
  RString name;
};

class NamedScriptSteps final : public WorldLineScripts {
 public:
  NamedScriptSteps() : previous_(InstallWorldLineScripts(this)) {}
  ~NamedScriptSteps() override { InstallWorldLineScripts(previous_); }
  // Gives a load a script without a name, which Serialize then fills in.
  Ref<Script> NewEmpty() override { return Ref<Script>(new NamedScript); }

 private:
  WorldLineScripts* previous_;
};

// Lists the scripts in the order the World visits them. A script of another kind is listed as "?",
// so it fails a comparison instead of dropping out of it.
std::vector<std::string> ScriptNames(const World& world) {
  std::vector<std::string> names;
  world.ForEachLineScript([&names](Script& script, float) {
    auto* const named = dynamic_cast<NamedScript*>(&script);
    names.emplace_back(named != nullptr ? named->name.CStr() : "?");
  });
  return names;
}

std::vector<int32_t> MachineIds(const World& world) {
  std::vector<int32_t> ids;
  world.ForEachFSM([&ids](FSMScripted& machine, float) { ids.push_back(machine.GetFSMId()); });
  return ids;
}

// A radio message kind for the tests: its text, and the unit it names,
// found again on the second pass.
class OrderMessage final : public RadioMessage {
 public:
  // The defaults let the registered maker build a blank message, whose text and unit Serialize
  // then supplies.
  explicit OrderMessage(const char* said = "", Object* to = nullptr) : text(said), unit(to) {}
  const char* TypeName() const override { return "TestOrder"; }
  // Works through the base members, the text and the link in turn and returns the first error, so
  // a failure leaves the later members untouched.
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError result = RadioMessage::Serialize(archive); result != LSOK) return result;
    if (const LSError result = archive.SerializeString("text", text, 1); result != LSOK) return result;
    return SerializeLink(archive, "unit", unit);
  }
  RString text;
  ObjectLink unit;
};

// Holds waiting messages only. The one being sent has left the queue: once NextMessage has taken
// "move", the list is "hold", "regroup".
std::vector<std::string> QueueTexts(const RadioChannel& channel) {
  std::vector<std::string> texts;
  for (const Ref<RadioMessage>& message : channel.MessageQueue()) {
    const auto* const order = dynamic_cast<const OrderMessage*>(message.Get());
    texts.emplace_back(order != nullptr ? order->text.CStr() : "?");
  }
  return texts;
}

// The custom channels are global, so they are reset both before and after a test. TearDown cleans
// the World while the seams and services it may still call are alive, since members are destroyed
// after TearDown has run.
class WorldSaveTest : public ::testing::Test {
 protected:
  WorldSaveTest() : world_(nullptr, false, &seams_.clock) {}
  void SetUp() override { ResetCustomChannels(); }
  void TearDown() override {
    ResetCustomChannels();
    world_.CleanUp();
  }

  // Without a place the car stands at the origin. The caller holds the returned reference and must
  // drop it before it can expect the car to be gone.
  Ref<SavedCar> Car(int64_t id, const Vector3& at = {}) {
    Ref<SavedCar> car(new SavedCar(id));
    car->PlaceAt(at);
    return car;
  }
  // The World saved into a text file; its text.
  std::string Save(const std::string& name, int32_t version = kWorldSaveVersion) {
    // Returns the path of the written file, which callers hand to LoadGame, read back or edit with
    // Replace.
    ParamArchiveSave archive(version);
    archive.SetParam(&GlobalGameState(), 0);
    // An ASSERT can leave a void function only and this one returns a string, so a failure here is
    // recorded and the test goes on.
    EXPECT_EQ(world_.Serialize(archive), LSOK) << ParamArchive::GetErrorContext().CStr();
    const std::string path = dir_.File(name).string();
    EXPECT_TRUE(archive.SaveFile(path.c_str()));
    return path;
  }
  // With VORN_WRITE_FUZZ_SEEDS the saved file becomes a seed of the load
  // fuzz target, as text and binarized.
  static void WriteFuzzSeeds(World& world, const std::string& name) {
    const char* const folder = std::getenv("VORN_WRITE_FUZZ_SEEDS");
    // Without the variable nothing is written, so an ordinary run leaves no seeds behind.
    if (folder == nullptr) return;
    const std::filesystem::path seeds = std::filesystem::path(folder) / "world_load_fuzz_seeds";
    std::filesystem::create_directories(seeds);
    for (const bool binarized : {false, true}) {
      // The World is saved afresh for each form, so text and binarized seeds each come from an
      // archive of their own.
      ParamArchiveSave archive(kWorldSaveVersion);
      archive.SetParam(&GlobalGameState(), 0);
      ASSERT_EQ(world.Serialize(archive), LSOK);
      QOStrStream out;
      ASSERT_TRUE(archive.SaveStream(out, binarized));
      std::FILE* file = std::fopen((seeds / (name + (binarized ? "_binarized" : "_text"))).c_str(), "wb");
      ASSERT_NE(file, nullptr);
      // The first byte tells the form, 1 for binarized and 0 for text; the archive begins at the
      // second byte.
      std::fputc(binarized ? 1 : 0, file);
      std::fwrite(out.GetData(), 1, static_cast<size_t>(out.GetTotal()), file);
      std::fclose(file);
    }
  }
  // Changes the first match only and insists that there is one. Without that check an edit that no
  // longer fits the file would leave it as it was, and the test would load the unedited save.
  // Where a text such as "items=1;" occurs more than once, the later ones stay.
  static void Replace(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = vorn::test::TempDir::Read(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
    text.replace(at, from.size(), to);
    // Written in binary mode so that the line ends read from the save are put back byte for byte.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // Keeps the order of the list, so comparing the result checks the order as well as the members.
  static std::vector<int64_t> Ids(const EntityList& list) {
    std::vector<int64_t> ids;
    for (const Ref<Entity>& entity : list) ids.push_back(entity->GetObjectIdValue());
    return ids;
  }

  // Built first and destroyed last, because the World is given the address of its clock.
  vorn::test::WorldSeams seams_;
  vorn::test::RecordingFrameFunctions lines_;
  ReportLinesWhileSilenced reportLines_;
  World world_;
  TestSaveServices services_;
  vorn::test::TempDir dir_;
};

TEST_F(WorldSaveTest, AWorldComesBackFromItsSaveInTwoPasses) {
  std::vector<Ref<SavedCar>> cars;
  // z is twice the id, which makes car 6 recognizable later by z = 12. Cars 10 to 12 are put in no
  // list and so must not appear in the save.
  for (int64_t id = 1; id <= 12; ++id) cars.push_back(Car(id, {static_cast<float>(id), 0, 2.0f * id}));
  world_.AddFastVehicle(*cars[0]);
  for (int list = 0; list < EntitiesDistributed::kLists; ++list) {
    // The four lists take ids 2 to 5 in turn, so id 5 lands in the far invisible list that car 6
    // joins next.
    ASSERT_TRUE(world_.Vehicles().AddToList(list, *cars[static_cast<size_t>(1 + list)]));
  }
  // Two in one list keep their order.
  ASSERT_TRUE(world_.Vehicles().AddToList(EntitiesDistributed::kInvisibleFar, *cars[5]));
  world_.AddAnimal(*cars[6]);
  world_.AddSlowVehicle(*cars[7]);
  world_.AddOutVehicle(*cars[8]);
  CustomChannel& channel = CustomChannels()[3];
  channel.active = true;
  channel.label = "Logistics";
  // Car 6 is also the second entry of the far invisible list, so after the load this link and that
  // list must lead to the same entity.
  channel.units = {ObjectLink(cars[2].Get()), ObjectLink(cars[5].Get())};
  CustomChannels()[7].active = true;
  CustomChannels()[7].units = {ObjectLink(cars[6].Get())};
  Ref<FadeEffect> fade(new FadeEffect(0.75f));
  world_.CurrentCameraEffect() = fade;
  TheGameGlobals().clock.SetTicks(123456, 2024);
  GlobalGameTime = Time(987654);
  world_.MissionNamespace()->VarSet("saved", GameValue(42.0f), false);
  world_.SetEndMode(3);
  world_.SetSavingEnabled(false);
  const std::string path = Save("world.sav");
  WriteFuzzSeeds(world_, "round_trip");
  // The expected ids are taken from the World before it is emptied, since the cleaned lists could
  // no longer tell them.
  const std::vector<int64_t> visibleFar = Ids(world_.Vehicles()[EntitiesDistributed::kVisibleFar]);
  const std::vector<int64_t> invisibleFar = Ids(world_.Vehicles()[EntitiesDistributed::kInvisibleFar]);
  ASSERT_EQ(invisibleFar, (std::vector<int64_t>{5, 6}));

  // Empty the World and everything the save holds.
  world_.CleanUp();
  // The test's own references go as well. With no old car left alive, a link that resolves after
  // the load can lead only to a newly made entity.
  cars.clear();
  fade = nullptr;
  world_.CurrentCameraEffect() = nullptr;
  ResetCustomChannels();
  // The clock, the time and the saving switch get values other than the saved ones, so an entry
  // the load skipped would show up below.
  TheGameGlobals().clock.SetTicks(0, 1985);
  GlobalGameTime = Time(0);
  world_.SetSavingEnabled(true);

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  // One fast car, four in the distributed lists, one more in the far invisible list, one animal,
  // one slow and one out: nine. The three cars outside the lists were not made.
  EXPECT_EQ(services_.made, 9);
  EXPECT_EQ(Ids(world_.FastVehicles()), std::vector<int64_t>{1});
  EXPECT_EQ(Ids(world_.Vehicles()[EntitiesDistributed::kVisibleNear]), std::vector<int64_t>{2});
  EXPECT_EQ(Ids(world_.Vehicles()[EntitiesDistributed::kVisibleFar]), visibleFar);
  EXPECT_EQ(Ids(world_.Vehicles()[EntitiesDistributed::kInvisibleFar]), invisibleFar);
  EXPECT_EQ(Ids(world_.Animals()[EntitiesDistributed::kVisibleNear]), std::vector<int64_t>{7});
  int slow = 0;
  world_.ForEachEntity(World::kSlowVehicles, [&](Entity& entity) { slow += entity.GetObjectIdValue() == 8; });
  EXPECT_EQ(slow, 1);
  int out = 0;
  world_.ForEachEntity(World::kOutVehicles, [&](Entity& entity) {
    out += entity.GetObjectIdValue() == 9;
    // Sent to the players again in full.
    const auto& marks = dynamic_cast<SavedCar&>(entity).networkMarks;
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 2), 1);
  });
  EXPECT_EQ(out, 1);
  // Places come back with the entities.
  const Entity* const sixth = world_.Vehicles()[EntitiesDistributed::kInvisibleFar][1];
  EXPECT_FLOAT_EQ(sixth->GetVisualState().Position().z, 12.0f);

  // Links resolved on the second pass, to the loaded entities.
  ASSERT_EQ(CustomChannels()[3].units.size(), 2u);
  EXPECT_EQ(CustomChannels()[3].units[1].Get(), sixth);
  EXPECT_STREQ(CustomChannels()[3].label.CStr(), "Logistics");
  ASSERT_EQ(CustomChannels()[7].units.size(), 1u);
  EXPECT_EQ(CustomChannels()[7].units[0].Get()->GetObjectIdValue(), 7);

  const auto* const effect = dynamic_cast<CameraEffectStatic*>(world_.CurrentCameraEffect().Get());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetType(), CameraEffect::kStatic);
  EXPECT_FLOAT_EQ(effect->TimeToLive(), 0.75f);
  EXPECT_EQ(TheGameGlobals().clock.TimeInYear32(), 123456);
  EXPECT_EQ(TheGameGlobals().clock.Year(), 2024);
  EXPECT_EQ(GlobalGameTime.Milliseconds(), 987654);
  GameValue saved;
  ASSERT_TRUE(world_.MissionNamespace()->VarGet("saved", saved));
  EXPECT_EQ(saved.GetScalar(), 42.0f);
  EXPECT_EQ(world_.EndMode(), 3);
  EXPECT_FALSE(world_.SavingEnabled());
  // Both passes are over, so the World must have left its serializing state.
  EXPECT_FALSE(world_.IsSerializing());
}

// Most saved entities hold nothing their second pass reads and are
// finished without their class; those beside them that do hold links still
// read them from their own classes.
TEST_F(WorldSaveTest, EntitiesWithLinksAmongPlainOnesGetTheirOwnLinksBack) {
  std::vector<Ref<SavedCar>> cars;
  for (int64_t id = 1; id <= 5; ++id) cars.push_back(Car(id, {static_cast<float>(id), 0, 0}));
  // Car 2 hangs on car 1 and car 4 on car 3, so plain and linked entities alternate. An entity
  // that read the class of its neighbour would end up with no parent or with the wrong one.
  cars[1]->SetCarriedBy(cars[0].Get());
  cars[3]->SetCarriedBy(cars[2].Get());
  for (const Ref<SavedCar>& car : cars) {
    ASSERT_TRUE(world_.Vehicles().AddToList(EntitiesDistributed::kVisibleNear, *car));
  }
  const std::string path = Save("links.sav");
  world_.CleanUp();
  // Releases the saved cars, so the parents compared below can be none but the loaded ones.
  cars.clear();

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  const EntityList& loaded = world_.Vehicles()[EntitiesDistributed::kVisibleNear];
  // The checks below index the list by position, so its size and order must be right before they
  // run.
  ASSERT_EQ(Ids(loaded), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(loaded[0]->HierParent(), nullptr);
  EXPECT_EQ(loaded[1]->HierParent(), loaded[0]);
  EXPECT_EQ(loaded[2]->HierParent(), nullptr);
  EXPECT_EQ(loaded[3]->HierParent(), loaded[2]);
  EXPECT_EQ(loaded[4]->HierParent(), nullptr);
}

// The effect's object is found again among the loaded entities (not the
// entity that was saved, which is gone) and its camera comes back in place.
TEST_F(WorldSaveTest, ACameraEffectComesBackOnItsObjectWithItsTransform) {
  Ref<SavedCar> car = Car(4, {5.0f, 0.0f, 7.0f});
  world_.AddFastVehicle(*car);
  Ref<FadeEffect> fade(new FadeEffect);
  fade->AttachTo(car.Get());
  Matrix4 camera;
  camera.SetIdentity();
  // Columns 0 and 2 make a quarter turn about the vertical axis. The result is neither the
  // identity nor symmetric, so a lost or transposed rotation would be noticed.
  camera.orientation.SetColumn(0, {0.0f, 0.0f, -1.0f});
  camera.orientation.SetColumn(2, {1.0f, 0.0f, 0.0f});
  camera.position = {12.0f, 3.5f, -40.0f};
  fade->SetTransform(camera);
  world_.CurrentCameraEffect() = fade;
  const std::string path = Save("effect.sav");
  world_.CleanUp();
  // The World's current effect holds a reference of its own, so it is cleared here besides the
  // clean-up and the test's pointers.
  world_.CurrentCameraEffect() = nullptr;
  fade = nullptr;
  car = nullptr;

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  const CameraEffect* const effect = world_.CurrentCameraEffect().Get();
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(world_.FastVehicles().Size(), 1);
  // The effect must point at this very object; an equal id on another entity would not do.
  Entity* const loaded = world_.FastVehicles()[0];
  EXPECT_EQ(loaded->GetObjectIdValue(), 4);
  EXPECT_EQ(effect->AttachedObject(), loaded);
  EXPECT_EQ(effect->GetTransform(), camera);
  EXPECT_EQ(world_.GetCameraEntity(), loaded);

  // A save from before effects kept their object and transform: none and
  // the identity, and the load goes on.
  Replace(path, "class obj", "class unknownObj");
  Replace(path, "class transform", "class unknownTransform");
  world_.CleanUp();
  world_.CurrentCameraEffect() = nullptr;
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  const CameraEffect* const old = world_.CurrentCameraEffect().Get();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->AttachedObject(), nullptr);
  EXPECT_TRUE(old->GetTransform().IsIdentity());
}

// The camera may follow another entity than the one played: both links
// come back to their own loaded entities, and the camera keeps its type.
TEST_F(WorldSaveTest, ThePlayerAndTheCameraComeBackOnTheirOwnEntities) {
  world_.SetMode(World::kModeArcade);
  Ref<SavedCar> played = Car(1, {1.0f, 0.0f, 1.0f});
  Ref<SavedCar> watched = Car(2, {30.0f, 0.0f, 4.0f});
  world_.AddFastVehicle(*played);
  world_.AddFastVehicle(*watched);
  // The player and the camera are put on different cars, so a load that restored one link from the
  // other would give the wrong id.
  world_.SetPlayerOn(played.Get());
  world_.SwitchCameraTo(watched.Get(), WorldCameraType::kExternal, true);
  ASSERT_EQ(world_.GetCameraOn(), watched.Get());
  const std::string path = Save("camera.sav");
  world_.CleanUp();
  // The World let go of both with its lists: no link may still name them.
  ASSERT_EQ(world_.GetPlayerOn(), nullptr);
  ASSERT_EQ(world_.GetRealPlayer(), nullptr);
  played = nullptr;
  watched = nullptr;
  ASSERT_EQ(world_.GetCameraOn(), nullptr);

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_NE(world_.GetPlayerOn(), nullptr);
  ASSERT_NE(world_.GetCameraOn(), nullptr);
  EXPECT_EQ(world_.GetPlayerOn()->GetObjectIdValue(), 1);
  EXPECT_EQ(world_.GetCameraOn()->GetObjectIdValue(), 2);
  EXPECT_EQ(world_.CameraType(), WorldCameraType::kExternal);
}

// The drawing engine and the sound scene write their own entries in their
// places of the walk and read them on both passes; a failure of theirs
// fails the load.
TEST_F(WorldSaveTest, TheDrawingAndSoundScenesKeepTheirOwnEntriesInTheirPlaces) {
  float gamma = 1.8f;
  float volume = 0.4f;
  std::vector<int> drawingPasses;
  std::vector<int> soundPasses;
  LSError soundResult = LSOK;
  // Saves run through these hooks too, so the pass is noted only while loading; otherwise the
  // writing of the file would be mixed into the list of passes.
  seams_.scene.drawingState = [&](ParamArchive& archive) {
    if (archive.IsLoading()) drawingPasses.push_back(archive.GetPass());
    return archive.SerializeFloat("engineGamma", gamma, 1);
  };
  seams_.sound.soundState = [&](ParamArchive& archive) {
    if (archive.IsLoading()) soundPasses.push_back(archive.GetPass());
    // Returning before the value is read lets the test choose an error and see whether it reaches
    // the caller of LoadGame.
    if (soundResult != LSOK) return soundResult;
    return archive.SerializeFloat("soundVolume", volume, 1);
  };
  // Makes sure the save has a CustomChannels class for the position check below. If it were
  // absent, find would return npos, and no position is greater than that.
  CustomChannels()[0].active = true;
  const std::string path = Save("scenes.sav");
  const std::string text = vorn::test::TempDir::Read(path);
  const size_t drawing = text.find("engineGamma");
  const size_t sound = text.find("soundVolume");
  ASSERT_NE(drawing, std::string::npos);
  ASSERT_NE(sound, std::string::npos);
  EXPECT_GT(drawing, text.find("class CustomRadio9"));
  EXPECT_LT(drawing, text.find("class FastVehicles"));
  EXPECT_GT(sound, text.find("class CustomChannels"));

  // Cleared so that 1.8 and 0.4 can come back from the file alone.
  gamma = 0.0f;
  volume = 0.0f;
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  EXPECT_FLOAT_EQ(gamma, 1.8f);
  EXPECT_FLOAT_EQ(volume, 0.4f);
  // One call on each pass, the first pass before the second.
  EXPECT_EQ(drawingPasses, (std::vector<int>{1, 2}));
  EXPECT_EQ(soundPasses, (std::vector<int>{1, 2}));

  // The sound scene's error must come out of LoadGame unchanged, and a load that fails must leave
  // the serializing state just as one that succeeds.
  soundResult = LSStructure;
  EXPECT_EQ(world_.LoadGame(path.c_str(), false), LSStructure);
  EXPECT_FALSE(world_.IsSerializing());
}

// The effects of the configuration come back of their own type on their
// object: a tracking camera behind a car keeps its place and the time it
// has left, and one of every type loads again (each save a load seed).
TEST_F(WorldSaveTest, ConfiguredCameraEffectsComeBackWithTheirPlaceAndTimeToLive) {
  // The number given as type selects the kind of effect. "Tour" names the two effects it chains,
  // and "Still" brings a duration and a file entry of its own.
  const GlobalConfigText config(
      "class CfgCameraEffects { class Array {"
      "  class Fixed { type = 1; }; class Tracking { type = 2; }; class Internal { type = 5; };"
      "  class Still { type = 0; file = \"\"; duration = 3; };"
      "  class Tour { type = 3; chain[] = {\"Fixed\", \"Tracking\"}; };"
      "}; };");
  for (const char* name : {"Tracking", "Fixed", "Internal", "Still", "Tour"}) {
    SCOPED_TRACE(name);
    Ref<SavedCar> car = Car(4, {30.0f, 0.0f, 70.0f});
    world_.AddFastVehicle(*car);
    world_.SetCameraEffect(CameraEffect::Create(car.Get(), name, 4, false));
    ASSERT_FALSE(world_.CurrentCameraEffect().IsNull());
    // Moves the effect on before the save, so the file has to keep a camera place and a remaining
    // time that differ from those of a fresh effect.
    world_.CurrentCameraEffect()->Simulate(2.5f);
    const int32_t type = world_.CurrentCameraEffect()->GetType();
    // The transform and the time are copied out as values, because the effect itself is released
    // before the load.
    const Matrix4 camera = world_.CurrentCameraEffect()->GetTransform();
    const auto* const timed =
        dynamic_cast<const CameraEffectTimed*>(world_.CurrentCameraEffect().Get());
    const float timeToLive = timed != nullptr ? timed->TimeToLive() : 0.0f;
    const std::string path = Save("effect.sav");
    WriteFuzzSeeds(world_, std::string("camera_effect_") + name);
    world_.CleanUp();
    world_.CurrentCameraEffect() = nullptr;
    car = nullptr;

    ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
    const CameraEffect* const effect = world_.CurrentCameraEffect().Get();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(world_.FastVehicles().Size(), 1);
    // The car that was saved is gone by now, so the effect must have found the one car the load
    // made.
    EXPECT_EQ(effect->AttachedObject(), world_.FastVehicles()[0]);
    EXPECT_EQ(effect->GetType(), type);
    EXPECT_EQ(effect->GetTransform(), camera);
    if (timed != nullptr) {
      EXPECT_FLOAT_EQ(dynamic_cast<const CameraEffectTimed*>(effect)->TimeToLive(), timeToLive);
    }
    if (type == CameraEffect::kTracking) {
      // Behind the car ("BACK") at its effect distance of 20 m.
      EXPECT_NEAR(camera.position.z, 70.0f - 20.0f * 0.995f, 0.01f);
      // 2.5 s were simulated before the save, so the 7.5 s left come from a start of 10 s.
      EXPECT_FLOAT_EQ(timeToLive, 7.5f);
    }
    // The five effects share one World. Without this clean-up the next car would join the loaded
    // one, and the size check of one would fail.
    world_.CleanUp();
    world_.CurrentCameraEffect() = nullptr;
  }
}

// Render-to-texture cameras come back with their effect on its object and
// their settings; a target outside the four becomes none, and the second
// pass asks the render targets whether the effect's object has any.
TEST_F(WorldSaveTest, RenderToTextureCamerasComeBackWithTheirEffectsAndSettings) {
  Ref<SavedCar> car = Car(3, {2.0f, 0.0f, 9.0f});
  world_.AddFastVehicle(*car);
  R2TSourceCamera mirror;
  Ref<FadeEffect> fade(new FadeEffect(0.25f));
  fade->AttachTo(car.Get());
  // The camera shares the effect through a counted reference, which is why both fade and this
  // member are cleared before the load.
  mirror.camEffect = fade;
  mirror.rtid = 2;
  mirror.deltaT = 0.1f;
  mirror.eyeAccom = 0.5f;
  mirror.eyeAccomCut = true;
  mirror.customEyeAccom = 2.0f;
  mirror.allowCockpitDrawing = true;
  mirror.custom = true;
  // The second camera keeps its defaults, so the load has to tell a full entry from a bare one.
  world_.R2TSourceCameras() = {mirror, R2TSourceCamera()};
  const std::string path = Save("r2t.sav");
  WriteFuzzSeeds(world_, "r2t");
  world_.CleanUp();
  EXPECT_TRUE(world_.R2TSourceCameras().empty());
  car = nullptr;
  fade = nullptr;
  mirror.camEffect = nullptr;

  // Says yes for car 3 only, the car the saved effect is attached to, so it proves that the loaded
  // object is the one asked about.
  class CarTargets final : public RenderTargetLookup {
   public:
    bool HasTargets(const Object* object) const override {
      const auto* const entity = dynamic_cast<const Entity*>(object);
      return entity != nullptr && entity->GetObjectIdValue() == 3;
    }
  };
  // The same file is loaded with no lookup and then with one. The saved settings must agree both
  // times; the target index alone changes, from none to 0.
  for (const bool withTargets : {false, true}) {
    const CarTargets targets;
    // The lookup is a local object known by its address, so the previous one is put back before
    // this round of the loop ends.
    const RenderTargetLookup* const previous = InstallRenderTargetLookup(withTargets ? &targets : nullptr);
    ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
    InstallRenderTargetLookup(previous);
    const std::vector<R2TSourceCamera>& cameras = world_.R2TSourceCameras();
    ASSERT_EQ(cameras.size(), 2u);
    const auto* const effect = dynamic_cast<const CameraEffectStatic*>(cameras[0].camEffect.Get());
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->TimeToLive(), 0.25f);
    ASSERT_EQ(world_.FastVehicles().Size(), 1);
    EXPECT_EQ(effect->AttachedObject(), world_.FastVehicles()[0]);
    EXPECT_EQ(cameras[0].rtid, 2);
    EXPECT_FLOAT_EQ(cameras[0].deltaT, 0.1f);
    EXPECT_FLOAT_EQ(cameras[0].eyeAccom, 0.5f);
    EXPECT_TRUE(cameras[0].eyeAccomCut);
    EXPECT_FLOAT_EQ(cameras[0].customEyeAccom, 2.0f);
    EXPECT_TRUE(cameras[0].allowCockpitDrawing);
    EXPECT_TRUE(cameras[0].custom);
    EXPECT_EQ(cameras[0].targetIndex, withTargets ? 0 : R2TSourceCamera::kNoTarget);
    // The second was saved with its defaults only.
    EXPECT_EQ(cameras[1].camEffect, nullptr);
    EXPECT_EQ(cameras[1].rtid, R2TSourceCamera::kNoTarget);
    EXPECT_FLOAT_EQ(cameras[1].eyeAccom, 1.0f);
    EXPECT_FALSE(cameras[1].custom);
    EXPECT_EQ(cameras[1].targetIndex, R2TSourceCamera::kNoTarget);
  }

  for (const char* target : {"rtid=4;", "rtid=-3;"}) {
    // Position 5 is the character after "rtid=", a minus sign in one case and 4 in the other, and
    // it picks the name of the copy.
    const std::string copy = dir_.File(std::string("r2t_") + (target[5] == '-' ? "neg" : "four")).string();
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    // The targets run from 0 to 3, so 4 is just past the end and -3 is below the start. Neither
    // fails the load; both become kNoTarget.
    Replace(copy, "rtid=2;", target);
    ASSERT_EQ(world_.LoadGame(copy.c_str(), false), LSOK) << target;
    ASSERT_EQ(world_.R2TSourceCameras().size(), 2u);
    EXPECT_EQ(world_.R2TSourceCameras()[0].rtid, R2TSourceCamera::kNoTarget) << target;
  }
}

// What the second pass finishes: the player's side from the player's unit
// (none without a player), the world's ambient life, and the caches a
// load leaves behind.
TEST_F(WorldSaveTest, TheSecondPassSetsThePlayersSideAndTheAmbientLifeAndReleasesTheCaches) {
  const vorn::test::GlobalConfigText config(
      "class CfgWorlds { class SaveIsland { class Ambient { class Birds { radius = 40; }; }; }; };\n");
  class SideBrains final : public WorldBrains {
   public:
    // Car 5, the one played, is on side 1 and any other entity on side 4.
    int32_t UnitSide(const Entity& entity) override { return entity.GetObjectIdValue() == 5 ? 1 : 4; }
  };
  class RecordingSetup final : public WorldSetupServices {
   public:
    void RefreshDrawingCaches() override { ++refreshes; }
    void ReleaseUnusedTexturesAndShapes() override { ++releases; }
    int refreshes = 0;
    int releases = 0;
  };
  SideBrains brains;
  WorldBrains* const previousBrains = InstallWorldBrains(&brains);
  RecordingSetup setup;
  WorldSetupServices* const previousSetup = InstallWorldSetupServices(&setup);

  TheGameGlobals().worldName = "SaveIsland";
  world_.SetMode(World::kModeArcade);
  Ref<SavedCar> played = Car(5);
  world_.AddFastVehicle(*played);
  world_.SetPlayerOn(played.Get());
  const std::string withPlayer = Save("side.sav");
  // Saves the same World again without a player, so the two files differ in what the player's side
  // can be taken from.
  world_.SetPlayerOn(nullptr);
  const std::string withoutPlayer = Save("noside.sav");
  world_.CleanUp();
  played = nullptr;

  // Neither 1 nor 4, so the first load must write the side. The second load then has to turn the 1
  // into a 4 rather than leave it.
  TheGameGlobals().playerSide = 0;
  // Made after the saves and alive for both loads, since ambient life is loaded for a game client.
  const GameClient client;
  ASSERT_EQ(world_.LoadGame(withPlayer.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  EXPECT_EQ(TheGameGlobals().playerSide, 1);
  EXPECT_NE(world_.AmbLife().FindArea("Birds"), nullptr);
  // One load refreshes and releases once, although it reads the file in two passes.
  EXPECT_EQ(setup.refreshes, 1);
  EXPECT_EQ(setup.releases, 1);
  ASSERT_EQ(world_.LoadGame(withoutPlayer.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  EXPECT_EQ(TheGameGlobals().playerSide, 4);

  // Both installed objects are locals of this test, so they are replaced before it returns.
  InstallWorldSetupServices(previousSetup);
  InstallWorldBrains(previousBrains);
  TheGameGlobals().worldName = "";
}

// What waits on the World's own channels goes with a save: the message
// being sent, the queue in order, and which channels are heard; a
// message's unit is found on the second pass.
TEST_F(WorldSaveTest, TheWorldsRadioChannelsComeBackWithTheirMessages) {
  RegisterRadioMessageType("TestOrder", [] { return Ref<RadioMessage>(new OrderMessage); });
  // The networked game keeps the radio on (outside it, a World without a
  // live player unit switches its channels off, which drops what they
  // send).
  world_.SetMode(World::kModeNetware);
  Ref<SavedCar> car = Car(6);
  world_.AddFastVehicle(*car);
  RadioChannel& global = world_.GlobalRadio();
  global.SetAudible(true);
  // The first message queued is the one being sent.
  global.EnqueueMessage(Ref<RadioMessage>(new OrderMessage("move", car.Get())));
  // Takes "move" out of the queue and makes it the message being sent, so the save has one message
  // in progress and two waiting.
  global.NextMessage(nullptr);
  global.EnqueueMessage(Ref<RadioMessage>(new OrderMessage("hold")));
  global.EnqueueMessage(Ref<RadioMessage>(new OrderMessage("regroup", car.Get())));
  world_.GetCustomRadio(4).SetAudible(true);
  const std::string path = Save("radio.sav");
  WriteFuzzSeeds(world_, "radio");
  world_.CleanUp();
  car = nullptr;
  // What the channels hold after the save goes with the load.
  global.CancelActualMessage();
  global.EnqueueMessage(Ref<RadioMessage>(new OrderMessage("after the save")));
  // The save has this channel audible, so switching it off shows that the load turns it on again.
  // Channel 3 was left alone and must stay off.
  world_.GetCustomRadio(4).SetAudible(false);

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_EQ(world_.FastVehicles().Size(), 1);
  const Entity* const loaded = world_.FastVehicles()[0];
  EXPECT_TRUE(global.IsAudible());
  const auto* const actual = dynamic_cast<const OrderMessage*>(global.ActualMessage());
  ASSERT_NE(actual, nullptr);
  EXPECT_STREQ(actual->text.CStr(), "move");
  // Both links to the car must lead to the loaded entity: this one from the message being sent,
  // and the one from the queue checked below.
  EXPECT_EQ(actual->unit.Get(), loaded);
  EXPECT_EQ(QueueTexts(global), (std::vector<std::string>{"hold", "regroup"}));
  EXPECT_EQ(dynamic_cast<const OrderMessage&>(*global.MessageQueue()[1]).unit.Get(), loaded);
  EXPECT_TRUE(world_.GetCustomRadio(4).IsAudible());
  EXPECT_FALSE(world_.GetCustomRadio(3).IsAudible());

  // A message of a kind nobody registered makes nothing and fails the load.
  RegisterRadioMessageType("TestOrder", nullptr);
  EXPECT_EQ(world_.LoadGame(path.c_str(), false), LSStructure);
  EXPECT_TRUE(lines_.Contains(vorn::test::Slot::LstF, "Error 'Bad file structure' at '" + path + "/Radio/actualMsg.type'."));
}

TEST_F(WorldSaveTest, ACustomRadioOutsideTheTenIsRefusedAndGivesTheFirst) {
  for (int32_t index = 0; index < World::kCustomRadios; ++index) {
    // The kinds follow one another without a gap, so index 4 must have the first custom kind plus
    // 4.
    EXPECT_EQ(world_.GetCustomRadio(index).Kind(), RadioChannel::kFirstCustomKind + index);
  }
  for (const int32_t index : {-1, 10, 1000}) {
    // The recorders are made anew for each index, so a line logged for an earlier index cannot
    // satisfy this check.
    const vorn::test::RecordingFrameFunctions recorded;
    const ReportLinesWhileSilenced lines;
    // The addresses are compared: a refused index yields the first channel itself, so the caller
    // gets a usable reference in any case.
    EXPECT_EQ(&world_.GetCustomRadio(index), &world_.GetCustomRadio(0)) << index;
    EXPECT_TRUE(recorded.Contains(vorn::test::Slot::LstF, "Incorrect custom radio!")) << index;
  }
}

TEST_F(WorldSaveTest, ScriptLocationsComeBackNumberedInTheirOrder) {
  // The first location has a text and a size and the second has neither, which tells the two apart
  // after the load.
  const Ref<Location> camp(new DynamicLocation("Camp", Vector3(10, 0, 20), 5, 5));
  camp->text = "Camp";
  ASSERT_TRUE(TheWorldLocations().Add(camp));
  ASSERT_TRUE(TheWorldLocations().Add(new DynamicLocation("Depot", Vector3(1, 0, 2), 0, 0)));
  const std::string path = Save("locations.sav");
  EXPECT_NE(vorn::test::TempDir::Read(path).find("class Locations"), std::string::npos);
  // The locations are global and not held by this World object, so they are emptied by hand before
  // the load.
  TheWorldLocations().Clear();
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_EQ(TheWorldLocations().Size(), 2);
  EXPECT_EQ(TheWorldLocations().At(0)->text, RString("Camp"));
  // Script locations count downwards from -1 in the order of the list, so the second one gets -2.
  EXPECT_EQ(TheWorldLocations().At(0)->id, -1);
  EXPECT_EQ(TheWorldLocations().At(1)->id, -2);
  // An archive before version 18 has no list: the load makes none.
  Replace(path, "version=22;", "version=17;");
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  EXPECT_EQ(TheWorldLocations().Size(), 0);
}

TEST_F(WorldSaveTest, TheApplicationVersionMustMatchAfterTheWarning) {
  const std::string path = Save("version.sav");
  struct Case {
    const char* minor;
    LSError result;
    const char* text;
  };
  // The save carries minor version 62, so 61 lies just below it and 63 just above. Either
  // difference of one is enough to refuse the file.
  for (const Case& c : {Case{"61", LSVersionTooOld, "Version is too old"}, Case{"63", LSVersionTooNew, "Version is too new"}}) {
    SCOPED_TRACE(c.minor);
    const std::string copy = dir_.File(std::string("version") + c.minor + ".sav").string();
    std::filesystem::copy_file(path, copy);
    Replace(copy, "appVersionMinor=62;", std::string("appVersionMinor=") + c.minor + ";");
    // The first engine text is looked at below, so the lines of the previous case must be gone.
    lines_.Clear();
    EXPECT_EQ(world_.LoadGame(copy.c_str(), false), c.result);
    EXPECT_STREQ(LoadSaveErrorText(c.result), c.text);
    // Stops the test when no text came, because the next check reads element 0.
    ASSERT_FALSE(lines_.Texts(vorn::test::Slot::EngineText).empty());
    EXPECT_NE(lines_.Texts(vorn::test::Slot::EngineText)[0].find("STR_INCOMPATIBLE_LOAD_GAME_ATTEMPT"),
              std::string::npos);
    // Not logged as a failed load.
    EXPECT_FALSE(ReportLines::Has(lines_.Texts(vorn::test::Slot::LstF), "Cannot load"));
    EXPECT_FALSE(world_.IsSerializing());
  }
}

TEST_F(WorldSaveTest, EntriesOfLaterVersionsAreNeitherWrittenNorRead) {
  const Ref<SavedCar> car = Car(4);
  world_.AddVehicle(*car);
  // Three kinds of script are added: a script VM, a line script and a state machine. They entered
  // the save format at different versions, which the table below walks through.
  Ref<ScriptVM> script(new ScriptVM(GlobalGameState()));
  world_.AddScriptVM(script, false);
  const NamedScriptSteps steps;
  Ref<NamedScript> line(new NamedScript);
  line->name = "intro.sqs";
  world_.AddScript(line, false);
  TestMachineRegistration();
  auto machine = std::make_unique<TestMachine>();
  machine->id = 17;
  world_.AddFSM(std::move(machine));
  // One the save leaves out.
  auto unsaved = std::make_unique<TestMachine>();
  unsaved->id = 18;
  unsaved->saved = false;
  world_.AddFSM(std::move(unsaved));
  const std::string path = Save("scripts.sav");
  WriteFuzzSeeds(world_, "scripts");
  EXPECT_NE(vorn::test::TempDir::Read(path).find("class VMs"), std::string::npos);
  struct Case {
    const char* version;
    int scripts;
    std::vector<int32_t> machines;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> intro{"intro.sqs"};
  // State machines are read at 22 but not at 21, script VMs at 16 but not at 15, and line scripts
  // at 3 but not at 2. The same World loads every copy, so an empty result also shows that a load
  // drops what the one before it had made. The vehicle comes back at each of these versions.
  for (const Case& c : {Case{"22", 1, {17}, intro}, Case{"21", 1, {}, intro}, Case{"16", 1, {}, intro},
                        Case{"15", 0, {}, intro}, Case{"3", 0, {}, intro}, Case{"2", 0, {}, {}}}) {
    SCOPED_TRACE(c.version);
    const std::string copy = dir_.File(std::string("v") + c.version + ".sav").string();
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    // Only the version number is changed; the entries stay in the file, so the version alone
    // decides whether they are read.
    Replace(copy, "version=22;", std::string("version=") + c.version + ";");
    ASSERT_EQ(world_.LoadGame(copy.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
    EXPECT_EQ(world_.Scripts().Count(), c.scripts);
    EXPECT_EQ(MachineIds(world_), c.machines);
    EXPECT_EQ(ScriptNames(world_), c.lines);
    EXPECT_EQ(world_.Vehicles().Size(), 1);
  }
}

TEST_F(WorldSaveTest, DefaultsAreLeftOutAndAMissingRequiredEntryNamesItsPath) {
  const std::string path = Save("defaults.sav");
  const std::string text = vorn::test::TempDir::Read(path);
  // A fresh World has these values at their defaults, and a value equal to its default is not
  // written.
  for (const char* absent : {"class OutVehicles", "savingEnabled", "endMission", "appVersionMajor", "nextFSMId",
                             "class CameraEffect"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
  }
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  // The load finds no entry for these two and must supply the default itself.
  EXPECT_EQ(world_.EndMode(), 0);
  EXPECT_TRUE(world_.SavingEnabled());

  // Unlike the entries above, the clock has no default to fall back on, so hiding its class fails
  // the load and the report must name the class.
  Replace(path, "class Clock", "class Klock");
  // Made after the load that succeeds, so it gathers the lines of the failing one alone.
  const ReportLines report;
  EXPECT_EQ(world_.LoadGame(path.c_str(), false), LSNoEntry);
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Error 'No entry' at '")) << testing::PrintToString(report.Lines());
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Clock'.")) << testing::PrintToString(report.Lines());
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Cannot load '" + path + "'."));
}

TEST_F(WorldSaveTest, SavedItemsOfUnknownTypesOrCountsBeyondTheirEntriesAreRefused) {
  const Ref<SavedCar> car = Car(4);
  world_.AddVehicle(*car);
  TestMachineRegistration();
  world_.AddFSM(std::make_unique<TestMachine>());
  const std::string path = Save("items.sav");
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    LSError result;
  };
  // Replace edits the first match, so the two count cases change the first list of one item in the
  // file. The type and the class name are well formed but have no maker. All four must end in an
  // error instead of a list with gaps.
  const Case cases[] = {
      {"a type no factory makes", "type=\"#testcar\";", "type=\"#rocket\";", LSStructure},
      {"a state machine of a class no record has", "typeInfoName=\"TestMachine\";", "typeInfoName=\"Rocket\";",
       LSStructure},
      {"more items than entries", "items=1;", "items=1000000;", LSStructure},
      {"a negative count", "items=1;", "items=-3;", LSStructure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One name serves every case, which is why the copy may overwrite an existing file; each case
    // starts again from the unedited save.
    const std::string copy = dir_.File("bad.sav").string();
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    Replace(copy, c.from, c.to);
    EXPECT_EQ(world_.LoadGame(copy.c_str(), false), c.result);
  }
}

TEST_F(WorldSaveTest, ASavedEntityIsMadeFromItsTypeAndModelWhereverTheyStand) {
  // A save names each entity's type and model before its other members;
  // older saves name them after, and the model may be left out.
  const Ref<SavedCar> car = Car(5, {3.0f, 0.0f, 4.0f});
  ASSERT_TRUE(world_.Vehicles().AddToList(EntitiesDistributed::kVisibleNear, *car));
  const std::string path = Save("kinds.sav");
  const std::string text = vorn::test::TempDir::Read(path);
  ASSERT_LT(text.find("type=\"#testcar\";"), text.find("Transform")) << text;
  ASSERT_LT(text.find("shape=\"\";"), text.find("Transform")) << text;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* shape;
  };
  // An entry that follows the type and the model in the save. It serves as an anchor: replacing it
  // with itself plus the two entries moves them behind the members before it.
  const std::string late = "editorSimulationDisabled=0;";
  const Case cases[] = {
      {"as saved, with a model", {{"shape=\"\";", "shape=\"hull.p3d\";"}}, "hull.p3d"},
      {"type and model after the other members",
       {{"type=\"#testcar\";", ""}, {"shape=\"\";", ""}, {late, late + "type=\"#testcar\";shape=\"hull.p3d\";"}},
       "hull.p3d"},
      {"no model", {{"shape=\"\";", ""}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = dir_.File("kinds_copy.sav").string();
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    // The order of the edits counts. The original type and model are removed first, so the pair
    // added by the last edit is the only one in the file.
    for (const auto& [from, to] : c.edits) Replace(copy, from, to);
    services_.shapes.clear();
    ASSERT_EQ(world_.LoadGame(copy.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
    // The names were cleared before the load, so one element also proves that the entity was
    // requested once.
    EXPECT_EQ(services_.shapes, std::vector<std::string>{c.shape});
    ASSERT_EQ(world_.Vehicles()[EntitiesDistributed::kVisibleNear].Size(), 1);
    const Entity& loaded = *world_.Vehicles()[EntitiesDistributed::kVisibleNear][0];
    EXPECT_EQ(loaded.GetObjectIdValue(), 5);
    EXPECT_EQ(loaded.GetVisualState().Transform().position.x, 3.0f);
    EXPECT_EQ(loaded.GetVisualState().Transform().position.z, 4.0f);
  }
}

TEST(WorldItemArrayTest, EachElementReadsOnlyItsOwnClass) {
  // One element missing (its default taken), one without the member the
  // one before it held, the classes out of order: each element sees its
  // own class alone, on both passes.
  const std::string text =
      "version=22;\r\nclass Numbers\r\n{\r\n\titems=3;\r\n\tnote=1;\r\n"
      "\tclass Item2\r\n\t{\r\n\t\tother=1;\r\n\t};\r\n"
      "\tclass Item0\r\n\t{\r\n\t\tvalue=5;\r\n\t};\r\n};\r\n";
  std::vector<int32_t> values;
  std::vector<std::string> seen;
  ItemArrayAccess access;
  access.size = [&values] { return static_cast<int32_t>(values.size()); };
  // Every way an element can be treated leaves its own mark: -1 for one that was only resized, -2
  // for a missing class, -3 for a class without the member, and otherwise the value read.
  access.resize = [&values](int32_t count) { values.assign(static_cast<size_t>(count), -1); };
  access.missing = [&values](int32_t index) { values[static_cast<size_t>(index)] = -2; };
  access.element = [&values, &seen](ParamArchive& item, int32_t index) {
    seen.push_back(std::to_string(item.GetPass()) + ":" + std::to_string(index));
    // On the second pass the call is noted but the value is left alone, so values shows what the
    // first pass did.
    if (item.GetPass() != 1) return LSOK;
    int32_t& value = values[static_cast<size_t>(index)];
    if (!item.Exists("value")) {
      value = -3;
      return LSOK;
    }
    return item.SerializeInt("value", value, 1);
  };
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in, false));
  for (const int32_t pass : {1, 2}) {
    load.SetPass(pass);
    const LSError result = SerializeItemArray(load, "Numbers", 1, false, access);
    if (pass == 1) {
      ASSERT_EQ(result, LSOK) << ParamArchive::GetErrorContext().CStr();
    } else {
      // The missing class is an error once the array is to be finished.
      EXPECT_EQ(result, LSNoEntry);
    }
  }
  // Item0 holds 5, Item1 is absent, and Item2 has a class but no value of its own. Had it been
  // given the class of Item0, it would read 5 as well.
  EXPECT_EQ(values, (std::vector<int32_t>{5, -2, -3}));
  // Elements are visited by number although Item2 stands first in the text. The second pass ends
  // at Item1, so there is no "2:2".
  EXPECT_EQ(seen, (std::vector<std::string>{"1:0", "1:2", "2:0"}));
}

TEST(WorldItemArrayTest, ElementsKeepTheirPlacesAcrossEveryCountOfDigits) {
  // Element names are counted up digit by digit; every carry must give the
  // next number's name, or elements are read from their neighbours' classes.
  constexpr int32_t kCount = 1001;
  std::vector<int32_t> values(kCount);
  // Each element has its own value, Item10 for example 10 * 7 + 3 = 73, so a read from a
  // neighbouring class cannot go unnoticed.
  for (int32_t i = 0; i < kCount; ++i) values[static_cast<size_t>(i)] = i * 7 + 3;
  ItemArrayAccess access;
  access.size = [&values] { return static_cast<int32_t>(values.size()); };
  access.resize = [&values](int32_t count) { values.assign(static_cast<size_t>(count), -1); };
  access.element = [&values](ParamArchive& item, int32_t index) {
    return item.SerializeInt("value", values[static_cast<size_t>(index)], 1);
  };
  ParamArchiveSave save(kWorldSaveVersion);
  ASSERT_EQ(SerializeItemArray(save, "Numbers", 1, false, access), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out, false));
  const std::string text(out.GetData(), static_cast<size_t>(out.GetTotal()));
  for (const char* name : {"Item9", "Item10", "Item99", "Item100", "Item109", "Item110", "Item999", "Item1000"}) {
    // The line end belongs to the search text; without it "class Item10" would also be found in
    // "class Item100".
    EXPECT_NE(text.find(std::string("class ") + name + "\r\n"), std::string::npos) << name;
  }
  // Emptied so that the size and the values can come from the load alone.
  values.clear();
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in, false));
  for (const int32_t pass : {1, 2}) {
    load.SetPass(pass);
    ASSERT_EQ(SerializeItemArray(load, "Numbers", 1, false, access), LSOK) << ParamArchive::GetErrorContext().CStr();
  }
  ASSERT_EQ(values.size(), static_cast<size_t>(kCount));
  for (int32_t i = 0; i < kCount; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i * 7 + 3) << i;
}

TEST_F(WorldSaveTest, TwoVehiclesOfOneIdAreReported) {
  // Repeated ids apart in the list, between ids that agree with them in
  // their low or high bytes, are found; ids that only share bytes are not
  // repeats. Few ids far apart and many close together take different
  // ways to the answer.
  struct Case {
    std::vector<int64_t> ids;
    bool reported;
  };
  // 0x105 and 0x205 share their low byte, and 0x1000005 and 0x2000005 their low three bytes, so a
  // comparison of only part of an id would report pairs that differ. The fifth row has five such
  // ids and no repeat, and must stay silent.
  const Case cases[] = {
      {{7, 7}, true},
      {{0x105, 0x205, 0x105}, true},
      {{0x1000005, 0x2000005, 0x3000005, 0x1000005}, true},
      {{9, 0x7FFFFFFF, 4, 0x7FFFFFFF}, true},
      {{0x105, 0x205, 0x10005, 0x1000005, 5}, false},
      {{1, 2, 3}, false},
      {{1, 150, 1}, true},
      {{1, 500, 1}, true},
      {{2, 150, 1, 149}, false},
  };
  // Long runs from one counter, a repeat at either end of the run or on
  // the two sides of a 64-value boundary, and none.
  const auto run = [](std::vector<int64_t> extra) {
    std::vector<int64_t> ids;
    for (int64_t id = 1; id <= 200; ++id) ids.push_back(id);
    ids.insert(ids.end(), extra.begin(), extra.end());
    return ids;
  };
  const Case runs[] = {
      {run({}), false}, {run({1}), true}, {run({200}), true}, {run({64}), true}, {run({65}), true},
      {run({201, 202}), false}, {run({0x7FFFFFFF}), false}, {run({0x7FFFFFFF, 0x7FFFFFFF}), true},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(runs), std::end(runs));
  for (size_t at = 0; at < all.size(); ++at) {
    const Case& c = all[at];
    // The index counts through both tables: the nine short cases are 0 to 8 and the runs start at
    // 9.
    SCOPED_TRACE(at);
    std::vector<Ref<SavedCar>> cars;
    for (const int64_t id : c.ids) {
      cars.push_back(Car(id));
      world_.AddVehicle(*cars.back());
    }
    const std::string path = Save("twins.sav");
    const ReportLines report;
    // A repeated id is reported but does not fail the load.
    ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK);
    EXPECT_EQ(ReportLines::Has(report.Lines(), "Duplicate ObjectIds Detected!"), c.reported);
    // The cases share one World, so cars left from this case would join the next save and could
    // repeat its ids.
    world_.CleanUp();
  }
}

TEST_F(WorldSaveTest, AFileThatDoesNotOpenIsRecordedOncePerFolderAndFile) {
  EXPECT_EQ(world_.LoadGame("saves\\Campaign\\missing.fps", false), LSBadFile);
  // Folder and file are compared without regard to case, so this is the same file as before and
  // adds no second record.
  EXPECT_EQ(world_.LoadGame("SAVES\\campaign\\MISSING.fps", false), LSBadFile);
  // Given true, the failed load is not recorded at all, though its result is the same.
  EXPECT_EQ(world_.LoadGame("saves\\other.fps", true), LSBadFile);
  // The entry keeps the spelling of the first attempt.
  ASSERT_EQ(world_.FailedSaveFiles().size(), 1u);
  EXPECT_STREQ(world_.FailedSaveFiles()[0].folder.CStr(), "saves\\Campaign");
  EXPECT_STREQ(world_.FailedSaveFiles()[0].file.CStr(), "missing.fps");
  EXPECT_STREQ(world_.FailedSaveFiles()[0].displayName.CStr(), "saves\\Campaignmissing.fps");
}

TEST_F(WorldSaveTest, TheMissionsScriptHandlersComeBackAndNilOnesAreNotWritten) {
  // A reference to the global handlers, so setting a member here changes what the save writes and
  // the load fills.
  MissionHandlerSlots& handlers = MissionHandlers();
  handlers.mapSingleClick = GameValue("clicked = true");
  handlers.frame = GameValue("frames = frames + 1");
  const std::string path = Save("handlers.sav");
  const std::string text = vorn::test::TempDir::Read(path);
  EXPECT_NE(text.find("OnMapSingleClick"), std::string::npos) << text;
  EXPECT_NE(text.find("OnFrameEventHandler"), std::string::npos) << text;
  for (const char* nil : {"OnMapSingleClickParams", "OnCommandModeChanged"}) {
    EXPECT_EQ(text.find(nil), std::string::npos) << nil;
  }
  handlers = MissionHandlerSlots{};
  // A handler the save did not hold does not outlive the load.
  handlers.commandModeChanged = GameValue("stale = true");
  // The load must treat an entry missing from the file as nil and clear the handler; skipping it
  // would leave the stale one in force.
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  EXPECT_STREQ(handlers.mapSingleClick.GetString().CStr(), "clicked = true");
  EXPECT_STREQ(handlers.frame.GetString().CStr(), "frames = frames + 1");
  EXPECT_TRUE(handlers.commandModeChanged.IsNilOrEmpty());
  EXPECT_TRUE(handlers.mapSingleClickParameter.IsNilOrEmpty());
  // The handlers are global, so they are cleared before the next test.
  handlers = MissionHandlerSlots{};
}

// Records the work a load adds to its progress display.
class CountingProgress final : public WorldProgress {
 public:
  CountingProgress() : previous_(InstallWorldProgress(this)) {}
  ~CountingProgress() override { InstallWorldProgress(previous_); }
  // A copy would put the previous display back a second time, so copying is forbidden.
  CountingProgress(const CountingProgress&) = delete;
  CountingProgress& operator=(const CountingProgress&) = delete;
  void AddToTotal(uint64_t bytes) override { total += bytes; }
  uint64_t total = 0;

 private:
  WorldProgress* previous_;
};

TEST_F(WorldSaveTest, ALoadCountsItsWorkForEachSavedEntityOfEveryList) {
  // One car goes into each of four kinds of list, so leaving out the count for one of them would
  // lower the total by a quarter.
  std::vector<Ref<SavedCar>> cars;
  for (int64_t id = 1; id <= 4; ++id) cars.push_back(Car(id));
  world_.AddFastVehicle(*cars[0]);
  world_.AddVehicle(*cars[1]);
  world_.AddAnimal(*cars[2]);
  world_.AddOutVehicle(*cars[3]);
  const std::string path = Save("counted.sav");
  world_.CleanUp();
  // Made after the save, so it counts the work of the load alone.
  CountingProgress progress;
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  // 200000 for each saved entity gives 800000 for the four.
  EXPECT_EQ(progress.total, 4u * 200000u);
}

// A load may read a whole other world: the watchdog is given a quarter of
// an hour before anything is read.
TEST_F(WorldSaveTest, ALoadGivesTheFreezeWatchdogAQuarterOfAnHour) {
  FreezeCheck& watchdog = TheFreezeCheck();
  const int32_t before = watchdog.Timeout();
  // A value the load must change: 900000 ms is 15 minutes, and the file does not exist, so the new
  // time must have been set before the attempt to open it.
  watchdog.SetTimeout(10000);
  EXPECT_EQ(world_.LoadGame("saves\\missing.fps", true), LSBadFile);
  EXPECT_EQ(watchdog.Timeout(), 900000);
  // The watchdog is shared by the whole process, so its earlier timeout is restored.
  watchdog.SetTimeout(before);
}

TEST_F(WorldSaveTest, SaveKindsOutsideTheEightAreRefusedBeforeAnyPath) {
  // Ends in a slash, so a file name can follow it directly.
  services_.folder = dir_.Path().string() + "/";
  // Valid kinds are 0 to 7: 8 and -1 lie just outside that range and 1000 far beyond it.
  for (const int32_t kind : {8, -1, 1000}) {
    const ReportLines report;
    EXPECT_EQ(world_.LoadGameByKind(kind), LSNoFile) << kind;
    EXPECT_TRUE(ReportLines::Has(report.Lines(), "Save game type")) << kind;
  }
  // A kind whose file is not there changes nothing.
  EXPECT_EQ(world_.LoadGameByKind(1), LSNoFile);
  // Here a missing file gives LSNoFile and leaves no record, unlike LoadGame with a path that does
  // not open.
  EXPECT_TRUE(world_.FailedSaveFiles().empty());
  // The user save, "save." with the product's save extension.
  Save("save.fps");
  EXPECT_EQ(world_.LoadGameByKind(1), LSOK);
  services_.folder.clear();
  EXPECT_EQ(world_.LoadGameByKind(1), LSNoFile);
}

TEST_F(WorldSaveTest, ASavedDifficultyIsTakenByNameAndAnUnknownOneLoadsTheDefault) {
  const vorn::test::GlobalConfigText config(
      "class CfgDifficulties { default = \"Regular\"; class Recruit { displayName = \"R\"; };"
      " class Regular { displayName = \"G\"; }; class Veteran { displayName = \"V\"; }; };");
  DifficultySettings& difficulties = TheDifficultySettings();
  difficulties.LoadDifficulties(GlobalConfig());
  ASSERT_EQ(difficulties.DefaultIndex(), 1);
  // Looked up in lower case, although the class is written "Veteran"; names are matched without
  // regard to case.
  difficulties.SetSelectedIndex(difficulties.FindDifficulty("veteran"));
  const std::string path = Save("difficulty.sav");
  // Moves the selection away from 2, so the load has to set it again.
  difficulties.SetSelectedIndex(0);
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK);
  EXPECT_EQ(difficulties.SelectedIndex(), 2);
  Replace(path, "difficulty=\"Veteran\";", "difficulty=\"Godlike\";");
  // Again neither the saved index nor the default 1, so the result shows that an unknown name
  // selects the default instead of leaving the selection alone.
  difficulties.SetSelectedIndex(0);
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK);
  EXPECT_EQ(difficulties.SelectedIndex(), 1);
  // The settings are global; loading from an empty file removes the three difficulties of this
  // test.
  ParamFile empty;
  difficulties.LoadDifficulties(empty);
  difficulties.SetSelectedIndex(0);
}

// An ambient-life area as the World's manager keeps it: it writes its name
// and counts the deletions of the creatures it drives.
class BirdArea final : public AmbientController {
 public:
  // Notes the id of the entity, which lets a test see which area object was told about a deletion.
  void OnDelete(Entity& entity, Object*) override { deleted.push_back(entity.GetObjectIdValue()); }
  LSError Serialize(ParamArchive& archive) override {
    RString name("birds");
    return archive.SerializeString("name", name, 1);
  }
  std::vector<int64_t> deleted;
};

class NamedAreas final : public AmbLifeAreaLookup {
 public:
  AmbientController* Find(const char* name) const override {
    asked.emplace_back(name);
    return std::string(name) == "birds" ? &area : nullptr;
  }
  // Find is const in the interface, yet it records the names and hands out a changeable area, so
  // both members are mutable.
  mutable std::vector<std::string> asked;
  mutable BirdArea area;
};

TEST_F(WorldSaveTest, AnAmbientLifeAreaIsFoundByItsSavedName) {
  ParamArchiveSave save(1);
  ParamArchive named;
  ParamArchive unnamed;
  ASSERT_TRUE(save.OpenSubclass("named", named));
  RString birds("birds");
  ASSERT_EQ(named.SerializeString("name", birds, 1), LSOK);
  ASSERT_TRUE(save.OpenSubclass("unnamed", unnamed));
  // Without a manager nothing is found.
  EXPECT_EQ(LoadAmbLifeAreaRef(named), nullptr);
  NamedAreas areas;
  const AmbLifeAreaLookup* const previous = InstallAmbLifeAreaLookup(&areas);
  EXPECT_EQ(LoadAmbLifeAreaRef(named), &areas.area);
  EXPECT_EQ(LoadAmbLifeAreaRef(unnamed), nullptr);
  // One name for two calls: the class without a name was answered without asking the lookup.
  EXPECT_EQ(areas.asked, std::vector<std::string>{"birds"});
  InstallAmbLifeAreaLookup(previous);
}

// A saved creature of an ambient-life area is driven by the area of its
// saved name again after a load; without the area it is nobody's.
TEST_F(WorldSaveTest, ALoadedAmbientCreatureIsDrivenByItsAreaAgain) {
  NamedAreas areas;
  const AmbLifeAreaLookup* const previous = InstallAmbLifeAreaLookup(&areas);
  // A different object from areas.area, though it writes the same name. The creature can therefore
  // reach areas.area only by being found through the lookup during the load.
  BirdArea spawner;
  Ref<SavedCar> bird = Car(6, {1.0f, 0.0f, 2.0f});
  bird->SetAmbient(&spawner);
  world_.AddFastVehicle(*bird);
  const std::string path = Save("ambient.sav");
  world_.CleanUp();
  bird = nullptr;

  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_EQ(world_.FastVehicles().Size(), 1);
  Entity* const loaded = world_.FastVehicles()[0];
  EXPECT_EQ(areas.asked, std::vector<std::string>{"birds"});
  // Marking the creature for deletion tells the area that drives it, and the id 6 must arrive at
  // the area found by name.
  loaded->SetDelete();
  EXPECT_EQ(areas.area.deleted, std::vector<int64_t>{6});

  // No area has this name, so the lookup returns null. The load must still succeed and keep the
  // creature.
  Replace(path, "name=\"birds\";", "name=\"fish\";");
  world_.CleanUp();
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_EQ(world_.FastVehicles().Size(), 1);
  EXPECT_TRUE(world_.FastVehicles()[0]->HasNoAmbient());
  InstallAmbLifeAreaLookup(previous);
}

// The World's own areas: a creature of a game client's area is driven by
// the area of the same name after a load; the server has none to give.
TEST_F(WorldSaveTest, TheWorldsAmbientAreaDrivesALoadedCreatureAgain) {
  const vorn::test::GlobalConfigText config(
      "class CfgWorlds { class SaveIsland { class Ambient { class Birds { radius = 40; cost = \"1\"; }; }; }; };\n");
  TheGameGlobals().worldName = "SaveIsland";
  std::string path;
  {
    // Lives to the end of this block. The last load of the test runs after it is gone and so
    // behaves as on a server.
    const GameClient client;
    world_.AmbLife().Load(*GlobalConfig().FindEntry("CfgWorlds")->FindEntry("SaveIsland")->FindEntry("Ambient"));
    IAmbLifeArea* const area = world_.AmbLife().FindArea("Birds");
    ASSERT_NE(area, nullptr);
    // Declared in the block and held across the clean-up, so the test can check that the area has
    // let go of a creature that still exists.
    Ref<SavedCar> bird = Car(6, {1.0f, 0.0f, 2.0f});
    bird->SetAmbient(area);
    world_.AddFastVehicle(*bird);
    path = Save("own_area.sav");
    world_.CleanUp();
    EXPECT_TRUE(bird->HasNoAmbient()) << "the cleared area let go of it";
    bird = nullptr;

    ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
    ASSERT_EQ(world_.FastVehicles().Size(), 1);
    EXPECT_EQ(world_.FastVehicles()[0]->Ambient(), world_.AmbLife().FindArea("birds"));
    // Without this the comparison above would also hold when both sides were null.
    EXPECT_NE(world_.FastVehicles()[0]->Ambient(), nullptr);
    world_.CleanUp();
  }
  // The same file as before; all that has changed is that no game client is installed, so no area
  // exists to take the creature.
  ASSERT_EQ(world_.LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_EQ(world_.FastVehicles().Size(), 1);
  EXPECT_TRUE(world_.FastVehicles()[0]->HasNoAmbient());
}

TEST_F(WorldSaveTest, SavingIsSwitchedUnlessASaveIsAskedForFirst) {
  // The second argument asks for a save before the switch. It is false here, so the change takes
  // effect at once.
  world_.EnableSaving(false, false);
  EXPECT_FALSE(world_.SavingEnabled());
  world_.EnableSaving(true, true);
  EXPECT_TRUE(world_.SavingEnabled());
  // Off after a save made now: still on until the frame has saved.
  world_.EnableSaving(false, true);
  EXPECT_TRUE(world_.SavingEnabled());
}

}  // namespace
}  // namespace world_save_test
