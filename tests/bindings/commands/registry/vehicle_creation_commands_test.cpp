// Scripts creating entities by type name: the role test and operand errors
// of both forms, where each form puts the entity (on the surface, or held
// at its height above it), the special "FLY", the refusal of types with a
// brain, and the marker draw and scatter of the placement record, over a
// creation that makes box entities on a surface whose height at
// (x, north) is x / 2; the local creation, agents, mines, moving by a
// placement record and deleting.

#include "bindings/commands/handlers/vehicle_creation_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/script_shots.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_namespace.h"
#include "missions/vehicle_creation.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tools/model_builder/model_builder.h"
#include "world/mission_markers.h"
#include "world/world_network.h"

namespace vorn::test {
namespace vehicle_creation_commands_test {
namespace {

// Creation, moving and deletion commands run as script text against a replaced world, and the
// tests check the script error, the entity's position and the calls that reached the replacement.
// Helpers that install themselves do so on construction and put the earlier one back on
// destruction, so they must end in reverse order. The box creation keeps what it made and notes
// the later steps, which tells an entity that was discarded from one that was made and then marked
// deleted. Scripts leave their result in the variable "made", which the fixture turns back into an
// entity. The surface rises with x alone: x = 10 gives a height of 5.
float Surface(float x, float) { return 0.5f * x; }

// Both height queries give the same slope, so these tests do not depend on which of the two a
// command asks.
class HalfSlope final : public ScriptSurfaceHeights {
 public:
  HalfSlope() : previous_(InstallScriptSurfaceHeights(this)) {}
  ~HalfSlope() override { InstallScriptSurfaceHeights(previous_); }
  // A copy's destructor would put the earlier surface back while the original is still in use.
  HalfSlope(const HalfSlope&) = delete;
  HalfSlope& operator=(const HalfSlope&) = delete;

  float SurfaceYAboveWater(float x, float z) override { return Surface(x, z); }
  float SurfaceY(float x, float z) override { return Surface(x, z); }

 private:
  ScriptSurfaceHeights* previous_;
};

class NotTheServer final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

// Box entities of three types: "Crate", the aircraft "Heli" that starts
// its flight 40 m up, and "Soldier", which has a brain. It places them on
// the surface and keeps what it made.
class BoxCreation final : public missions::VehicleCreationWorld {
 public:
  BoxCreation() : previous_(InstallScriptVehicleCreation(this)) {
    std::string error;
    model_ = model_builder::BuildModel(
        R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]}]})", "structures\\box.p3d",
        error);
    EXPECT_NE(model_, nullptr) << error;
    // One type without a config entry serves every name. What sets a "Heli" apart from a "Crate"
    // is only the name kept in names_.
    type_ = new EntityAIType(ParamEntryPtr());
  }
  ~BoxCreation() override { InstallScriptVehicleCreation(previous_); }
  BoxCreation(const BoxCreation&) = delete;
  BoxCreation& operator=(const BoxCreation&) = delete;

  // An unknown name returns null before anything is recorded, so Count stays as it was. "Survivor"
  // is the one name that makes a Person; the others make a plain EntityAI.
  Object* Create(const char* typeName) override {
    const std::string name(typeName);
    if (name != "Crate" && name != "Heli" && name != "Soldier" && name != "Survivor" &&
        name != "Bullet")
      return nullptr;
    Ref<EntityAI> made(name == "Survivor"
                           ? new Person(model_.Get(), type_.Get(), CreationRecord{})
                           : new EntityAI(model_.Get(), type_.Get(), CreationRecord{}));
    made->SetSimulationSwitchable(true);
    names_[made.Get()] = name;
    // This reference keeps the entity alive after the script variable moves on to another, so
    // pointers held by a test stay valid.
    made_.push_back(made);
    return made.Get();
  }
  // Removes the entity from the count. HasBrain is asked about an entity that already exists, so a
  // refused "Soldier" has been created first and must come through here for Count to return to 0.
  // Its name stays in names_ and is overwritten if the address is used again.
  void Discard(Object& entity) override {
    for (auto it = made_.begin(); it != made_.end(); ++it) {
      if (it->Get() == &entity) {
        made_.erase(it);
        return;
      }
    }
  }
  float SurfaceHeight(float x, float z) override { return Surface(x, z); }
  // Only "Bullet" counts as a shot. The lookup adds an empty name for an entity it does not know,
  // which then counts as kEntityAI.
  Kind KindOf(Object& entity) override {
    return names_[&entity] == "Bullet" ? Kind::kShot : Kind::kEntityAI;
  }
  bool IsInventoryItem(Object&) override { return false; }
  bool IsLightAI(Object&) override { return false; }
  bool IsTransportWithoutModel(Object&) override { return false; }
  bool HasBrain(Object& entity) override { return names_[&entity] == "Soldier"; }
  bool IsItemOrStatic(Object&) override { return false; }
  bool IsAir(Object& entity) override { return names_[&entity] == "Heli"; }
  // Overwrites the height and leaves the rest of the transform alone: at x = 200 the result is y =
  // 100, whatever height came in.
  void PlaceOnSurface(Object&, Matrix4& transform) override {
    transform.position.y = Surface(transform.position.x, transform.position.z);
  }
  void SetTransform(Object& entity, const Matrix4& transform) override { entity.SetTransform(transform); }
  // The same figure as FlyingHeight, so an aircraft is expected 40 higher both when it is created
  // flying and when it is moved with "FLY".
  float StartFlight(Object&) override { return 40.0f; }
  float FlyingHeight(Object&) override { return 40.0f; }
  // Noted like the other finishing steps, so a test comparing the whole list also notices a step
  // that should not have run.
  void CreateAIAgent(Object& entity) override { steps.push_back("agent " + names_[&entity]); }
  void InitPlacement(Object& entity, const Matrix4&) override {
    steps.push_back("placement " + names_[&entity]);
  }
  void SendEngineEvent2(Object& entity) override { steps.push_back("event2 " + names_[&entity]); }
  void RaiseInit(Object& entity) override { steps.push_back("init " + names_[&entity]); }
  void SetGroundLocation(Object&, const Matrix4&) override {}
  void AddSlowVehicle(Object&) override {}
  void SetStatic(Object&, bool) override {}
  void AddVehicle(Object&) override { ++listed; }
  void AddFastVehicle(Object&) override { ++fast; }
  void AddParticleSource(Object&) override {}
  void AddAnimal(Object&) override {}
  // Off by default; a test that counts announcements has to switch it on before creating.
  bool Multiplayer() override { return multiplayer; }
  void AnnounceInList(Object&, int32_t) override { ++announced; }
  // Keeps the class number, because the mine test compares it; announcements in a list are only
  // counted.
  void AnnounceByClass(Object&, int32_t classNumber) override { announcedClasses.push_back(classNumber); }
  bool AffectsNavMesh(Object&) override { return false; }
  void UpdateNavMeshAround(Object&) override {}

  size_t Count() const { return made_.size(); }
  // The newest entity still held, even when it is marked deleted. Tests use it to look at an
  // entity whose command gave the script the null object.
  EntityAI* Last() const { return made_.empty() ? nullptr : made_.back().Get(); }

  // The two ways of filing are counted apart: an ordinary crate raises listed, a mine raises fast.
  int listed = 0;
  int fast = 0;
  int announced = 0;
  bool multiplayer = false;
  std::vector<int32_t> announcedClasses;
  std::vector<std::string> steps;

 private:
  missions::VehicleCreationWorld* previous_;
  Ref<LODShape> model_;
  Ref<EntityAIType> type_;
  std::vector<Ref<EntityAI>> made_;
  std::map<const Object*, std::string> names_;
};

class VehicleCreationCommandsTest : public GameCommandsTest {
 protected:
  // The markers are shared by the whole process, so they are cleared before each test as well as
  // after it.
  void SetUp() override { TheMissionMarkers().Clear(); }
  void TearDown() override {
    TheMissionMarkers().Clear();
    // Empties the variable while creation_ and the surface are still installed, since the
    // fixture's members are destroyed only after TearDown.
    State().VarSet("made", GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  void AddMarker(const char* name, const Vector3& at) {
    MissionMarker marker;
    marker.name = name;
    marker.position = at;
    TheMissionMarkers().Add(marker);
  }
  // Runs the creation into the variable "made"; the entity it refers to.
  EntityAI* Made(const std::string& script) {
    Run(("made = " + script).c_str());
    // Expects success even when the result is null, so a refusal tested through this helper has to
    // be a quiet one. A null object, or an entity that was made and then deleted by the command,
    // comes back as nullptr.
    EXPECT_EQ(Error(), EvalOK) << script << ": " << ErrorText();
    return AsWorldEntityAI(GameValueToWorldObject(State().VarGet("made", false, &DefaultNamespace())));
  }
  Vector3 PositionOf(const EntityAI* entity) const {
    // NaN is near nothing and equal to nothing, so a missing entity fails the comparisons that
    // follow instead of crashing the test.
    return entity != nullptr ? entity->GetVisualState().Position() : Vector3(NAN, NAN, NAN);
  }

  WorldScriptObjects objects_;
  HalfSlope surface_;
  BoxCreation creation_;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// --- operands and role -----------------------------------------------------------------------------

TEST_F(VehicleCreationCommandsTest, BadOperandsReportTheirErrorAndCreateNothing) {
  struct Case {
    const char* script;
    EvalError error;
    const char* inText;
  };
  // On a wrong size the text must hold a telling number: four elements bring the 5 that are
  // wanted, six bring the 6 that were given. In the later rows 1e30 * 1e30 overflows to infinity,
  // and infinity minus infinity is not a number, so the radius and the coordinates must be checked
  // for both.
  const Case cases[] = {
      {"createVehicle [\"Crate\", [1, 2], [], 0]", EvalDim, "5"},
      {"createVehicle [\"Crate\", [1, 2], [], 0, \"NONE\", 1]", EvalDim, "6"},
      {"createVehicle [5, [1, 2], [], 0, \"NONE\"]", EvalType, ""},
      {"createVehicle [\"Crate\", \"here\", [], 0, \"NONE\"]", EvalType, ""},
      {"createVehicle [\"Crate\", [1, 2], \"a\", 0, \"NONE\"]", EvalType, ""},
      {"createVehicle [\"Crate\", [1, 2], [\"a\", 3], 0, \"NONE\"]", EvalType, ""},
      {"createVehicle [\"Crate\", [1, 2], [], \"far\", \"NONE\"]", EvalType, ""},
      {"createVehicle [\"Crate\", [1, 2], [], 0, 2]", EvalType, ""},
      {"\"Crate\" createVehicle [1]", EvalDim, ""},
      // A radius without end would never let the scatter draw end.
      {"createVehicle [\"Crate\", [1, 2], [], 1e30 * 1e30, \"NONE\"]", EvalGen, ""},
      {"createVehicle [\"Crate\", [1, 2], [], 1e30 * 1e30 - 1e30 * 1e30, \"NONE\"]", EvalGen, ""},
      {"\"Crate\" createVehicle [1e30 * 1e30, 2]", EvalGen, ""},
      {"\"Crate\" createVehicle [1, 2, -1e30 * 1e30]", EvalGen, ""},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script << ": " << ErrorText();
    EXPECT_NE(ErrorText().find(c.inText), std::string::npos) << c.script << ": " << ErrorText();
  }
  // Checked once after the loop, so it covers every row: an operand error must not leave an entity
  // behind.
  EXPECT_EQ(creation_.Count(), 0u);
}

TEST_F(VehicleCreationCommandsTest, OnlyTheServerCreatesAndBrainsAndUnknownTypesGiveTheNullObjectQuietly) {
  NotTheServer client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  for (const char* script : {"\"Crate\" createVehicle [1, 2]", "createVehicle [\"Crate\", [1, 2], [], 0, \"NONE\"]"}) {
    EXPECT_EQ(Text(script), "error " + std::to_string(EvalAccess)) << script;
    EXPECT_NE(ErrorText().find("createVehicle"), std::string::npos) << ErrorText();
  }
  // The server role returns here, because the rest of the test needs creations that get past the
  // role check.
  InstallWorldNetwork(previous);
  EXPECT_EQ(creation_.Count(), 0u);

  const ReportLogOpen open;
  RecordingFrameFunctions report;
  for (const char* script : {"isNull (\"Soldier\" createVehicle [1, 2])",
                             "isNull (createVehicle [\"Soldier\", [1, 2], [], 0, \"NONE\"])",
                             "isNull (\"Nothing\" createVehicle [1, 2])"}) {
    // An error would make Text give "error" and a code, so "true" shows both that the object is
    // null and that the script went on undisturbed.
    EXPECT_EQ(Text(script), "true") << script;
  }
  EXPECT_EQ(creation_.Count(), 0u);
  // Three quiet refusals leave two reports, and "Soldier" was asked for twice.
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 2u);
  EXPECT_TRUE(report.Contains(Slot::LstF, "UnExpected call of CreateVehicle for 'Soldier'"));
}

// --- where the entity stands ------------------------------------------------------------------------

TEST_F(VehicleCreationCommandsTest, TypeAndPositionStandsOnTheSurfaceAtRest) {
  // Keeping the height would give y = 5 + 5 = 10; standing on the surface gives 5.
  EntityAI* const crate = Made("\"Crate\" createVehicle [10, 20, 5]");
  ASSERT_NE(crate, nullptr);
  // The height asked for is not kept: the entity stands on the surface.
  ExpectNear(PositionOf(crate), {10, Surface(10, 20), 20}, "on the surface");
  // This form leaves the entity at rest, while the placement record form leaves its simulation
  // running.
  EXPECT_TRUE(crate->SimulationDisabled());
  EXPECT_EQ(creation_.listed, 1);
  EXPECT_EQ(Text("isNull made"), "false");
}

TEST_F(VehicleCreationCommandsTest, APlacementRecordKeepsTheHeightAboveTheSurfaceAndFliesOnlyAircraft) {
  struct Case {
    const char* script;
    Vector3 expected;
  };
  // At x = 10 the surface is 5 high. A third coordinate of 5 gives y = 10, a missing one gives y =
  // 5, and the flying "Heli" ends at 5 + 5 + 40 = 50. "FLY" for a "Crate" adds nothing.
  const Case cases[] = {
      {"createVehicle [\"Crate\", [10, 20, 5], [], 0, \"NONE\"]", {10, Surface(10, 20) + 5, 20}},
      {"createVehicle [\"Crate\", [10, 20], [], 0, \"CAN_COLLIDE\"]", {10, Surface(10, 20), 20}},
      {"createVehicle [\"Crate\", [10, 20, 5], [], 0, \"FLY\"]", {10, Surface(10, 20) + 5, 20}},
      // Unknown special names mean none.
      {"createVehicle [\"Heli\", [10, 20, 5], [], 0, \"HOVER\"]", {10, Surface(10, 20) + 5, 20}},
      // The flight starts above the point asked for, in any case of the name.
      {"createVehicle [\"Heli\", [10, 20, 5], [], 0, \"fly\"]", {10, Surface(10, 20) + 5 + 40, 20}},
  };
  for (const Case& c : cases) {
    EntityAI* const made = Made(c.script);
    ASSERT_NE(made, nullptr) << c.script;
    ExpectNear(PositionOf(made), c.expected, c.script);
    EXPECT_FALSE(made->SimulationDisabled()) << c.script;
  }
}

TEST_F(VehicleCreationCommandsTest, PositionsFarOutsideTheWorldAreHeldInsideIt) {
  EntityAI* const made = Made("\"Crate\" createVehicle [1e7, 20]");
  ASSERT_NE(made, nullptr);
  // Ten million is asked for and at most a million is accepted, with 1 of slack for rounding. Only
  // the upper side of x is tested.
  EXPECT_LE(PositionOf(made).x, 1.0e6f + 1.0f);
}

// --- markers and scatter ----------------------------------------------------------------------------

TEST_F(VehicleCreationCommandsTest, MarkersAreDrawnTheLastTwiceAsOftenAndAnUnlistedNameKeepsThePosition) {
  // The markers are stored as "a" and "B" while the scripts ask for "A" and "b", so the lookup
  // must ignore case.
  AddMarker("a", {100, Surface(100, 0), 0});
  AddMarker("B", {200, Surface(200, 0) + 3, 0});
  // A fixed seed gives the same draws on every run, so the share measured below does not vary.
  GlobalRandomGenerator().SetSeed(12345);
  int atA = 0;
  int atB = 0;
  constexpr int kDraws = 1500;
  for (int i = 0; i < kDraws; ++i) {
    // With a radius of 0 the marker's x arrives unchanged, which allows the exact comparisons. A
    // failed creation gives NaN, counts for neither marker and makes the sum fall short.
    const float x = PositionOf(Made("createVehicle [\"Crate\", [10, 20], [\"A\", \"b\"], 0, \"NONE\"]")).x;
    if (x == 100.0f) ++atA;
    if (x == 200.0f) ++atB;
  }
  // Every creation stood at a marker, never at the position given.
  EXPECT_EQ(atA + atB, kDraws);
  // The last name weighs double, so "A" gets one part in three: about 500 of 1500 draws, with 75
  // allowed either way.
  EXPECT_NEAR(static_cast<double>(atA) / kDraws, 1.0 / 3.0, 0.05);
  // The marker's height above the surface is kept.
  ExpectNear(PositionOf(Made("createVehicle [\"Crate\", [10, 20], [\"b\"], 0, \"NONE\"]")),
             {200, Surface(200, 0) + 3, 0}, "marker b");
  // A name that matches no marker is passed over, and the given position stands with its height: 5
  // + 1 = 6.
  ExpectNear(PositionOf(Made("createVehicle [\"Crate\", [10, 20, 1], [\"nowhere\"], 0, \"NONE\"]")),
             {10, Surface(10, 20) + 1, 20}, "unlisted marker");
}

TEST_F(VehicleCreationCommandsTest, TheScatterStaysInsideTheRadiusAndFollowsTheSurface) {
  GlobalRandomGenerator().SetSeed(777);
  bool moved = false;
  for (int i = 0; i < 200; ++i) {
    // The height of 2 is kept above the surface at the drawn point, not at the centre: an entity
    // landing at x = 56 must stand at 28 + 2 = 30.
    const Vector3 at = PositionOf(Made("createVehicle [\"Crate\", [50, 50, 2], [], 10, \"NONE\"]"));
    const float dx = at.x - 50.0f;
    const float dz = at.z - 50.0f;
    // Compares squares, 10 * 10 = 100, so a draw over the surrounding square would be caught: an
    // offset of (9, 9) gives 162.
    EXPECT_LE(dx * dx + dz * dz, 100.0f + 1e-3f);
    EXPECT_NEAR(at.y, Surface(at.x, at.z) + 2.0f, 1e-3f);
    moved = moved || dx != 0.0f;
  }
  // A scatter that never moved anything would pass both checks in the loop, so at least one draw
  // must differ in x.
  EXPECT_TRUE(moved);
}

// --- local entities, agents and mines --------------------------------------------------------------

class Client final {
 public:
  Client() : previous_(InstallWorldNetwork(&network_)) {}
  ~Client() { InstallWorldNetwork(previous_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  // Declared before previous_, whose initialiser installs this member's address; members are
  // initialised in the order of their declaration.
  NotTheServer network_;
  WorldNetwork* previous_;
};

TEST_F(VehicleCreationCommandsTest, ALocalEntityIsMadeAnywhereNeverAnnouncedAndNeverAShot) {
  // Switched on so that the ordinary creation is announced once. The local creation further down
  // must then leave the count at 1.
  creation_.multiplayer = true;
  EntityAI* const crate = Made("\"Crate\" createVehicle [10, 20]");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(creation_.announced, 1);

  // Holds to the end of the test, so each local creation below runs on a machine that is not the
  // server.
  const Client client;
  EntityAI* const local = Made("\"Crate\" createVehicleLocal [10, 20, 5]");
  ASSERT_NE(local, nullptr);
  ExpectNear(PositionOf(local), {10, Surface(10, 20), 20}, "local crate");
  EXPECT_EQ(creation_.announced, 1);
  // Brains are not refused here.
  EXPECT_NE(Made("\"Soldier\" createVehicleLocal [1, 2]"), nullptr);
  // The shot is made first and then marked deleted. The script sees the null object, while Last
  // still holds the entity with its mark.
  EXPECT_EQ(Made("\"Bullet\" createVehicleLocal [1, 2]"), nullptr);
  ASSERT_NE(creation_.Last(), nullptr);
  EXPECT_TRUE(creation_.Last()->IsMarkedDeleted());
  Run("\"Crate\" createVehicleLocal [1]");
  EXPECT_EQ(Error(), EvalDim);
}

TEST_F(VehicleCreationCommandsTest, AnAgentIsAPersonFinishedByTheCommandAndAnythingElseIsDeleted) {
  {
    // Limited to this block, so the server role is back for the creations that follow.
    const Client client;
    EXPECT_EQ(Text("createAgent [\"Survivor\", [10, 20], [], 0, \"NONE\"]"), "error " + std::to_string(EvalAccess));
    EXPECT_NE(ErrorText().find("createAgent"), std::string::npos) << ErrorText();
  }
  Run("createAgent [\"Survivor\", [10, 20], [], 0]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_EQ(creation_.Count(), 0u);

  EntityAI* const person = Made("createAgent [\"Survivor\", [10, 20, 3], [], 0, \"NONE\"]");
  ASSERT_NE(person, nullptr);
  EXPECT_TRUE(person->IsKindOf(NetworkObjectKind::Person));
  // The third coordinate is dropped, although the operand is a placement record: y is 5, not 5 + 3
  // = 8.
  ExpectNear(PositionOf(person), {10, Surface(10, 20), 20}, "agent");
  // Finished once, by the command, in this order.
  EXPECT_EQ(creation_.steps,
            (std::vector<std::string>{"event2 Survivor", "placement Survivor", "init Survivor"}));

  // Cleared so that the check at the end sees only the steps of the crate. An entity that is not a
  // person must be deleted before any finishing step runs on it.
  creation_.steps.clear();
  EXPECT_EQ(Made("createAgent [\"Crate\", [10, 20], [], 0, \"NONE\"]"), nullptr);
  ASSERT_NE(creation_.Last(), nullptr);
  EXPECT_TRUE(creation_.Last()->IsMarkedDeleted());
  EXPECT_TRUE(creation_.steps.empty());
}

// Shots of one ammunition type, boxes as the creation makes them.
class MineShots final : public ScriptShots {
 public:
  explicit MineShots(BoxCreation& creation) : creation_(creation), previous_(InstallScriptShots(this)) {}
  ~MineShots() override { InstallScriptShots(previous_); }
  MineShots(const MineShots&) = delete;
  MineShots& operator=(const MineShots&) = delete;

  Ref<Object> CreateForAmmo(const RString& ammoName) override {
    // Noted before the name is judged, so refused names appear in the list too.
    asked.emplace_back(ammoName.CStr());
    if (std::string(ammoName.CStr()) != "MineAmmo") return nullptr;
    // The box is also kept by the creation, so the test can follow it like any other entity made
    // there.
    return creation_.Create("Crate");
  }

  std::vector<std::string> asked;

 private:
  BoxCreation& creation_;
  ScriptShots* previous_;
};

TEST_F(VehicleCreationCommandsTest, AMineIsTheShotOfItsClassesAmmoPlacedAndFiledAsFast) {
  // These classes go into the config shared by the whole process, which is why the test deletes
  // "CfgVehicles" at its end.
  ParamClass* const vehicles = GlobalConfig().AddClass("CfgVehicles");
  vehicles->AddClass("MineBox")->Add("ammo", "MineAmmo");
  vehicles->AddClass("DudBox")->Add("ammo", "NoSuchAmmo");
  vehicles->AddClass("Plain");
  creation_.multiplayer = true;
  // Without shots nothing is made.
  EXPECT_EQ(Made("createMine [\"MineBox\", [10, 20], [], 0]"), nullptr);
  MineShots shots(creation_);
  // No server role is needed for a mine: the creation below succeeds on a client and is still
  // announced.
  const Client client;
  EntityAI* const mine = Made("createMine [\"MineBox\", [10, 20, 1], [], 0]");
  ASSERT_NE(mine, nullptr);
  // Unlike an agent, a mine keeps the height asked for: 5 + 1 = 6.
  ExpectNear(PositionOf(mine), {10, Surface(10, 20) + 1, 20}, "mine");
  EXPECT_EQ(creation_.fast, 1);
  EXPECT_EQ(creation_.announcedClasses, std::vector<int32_t>{missions::kShotClassNumber});

  for (const char* script : {"createMine [\"DudBox\", [10, 20], [], 0]", "createMine [\"Plain\", [10, 20], [], 0]",
                             "createMine [\"Nothing\", [10, 20], [], 0]"})
    EXPECT_EQ(Made(script), nullptr) << script;
  // A class without an ammo entry and a class that does not exist never reach the shots. The very
  // first call is missing too, because it ran before they were installed.
  EXPECT_EQ(shots.asked, (std::vector<std::string>{"MineAmmo", "NoSuchAmmo"}));
  Run("createMine [\"MineBox\", [10, 20], [], 0, \"NONE\"]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_NE(ErrorText().find("4"), std::string::npos) << ErrorText();
  // Neither the refused classes nor the wrong operand count may file anything, so the one mine
  // from before is still the only one.
  EXPECT_EQ(creation_.fast, 1);
  GlobalConfig().DeleteMember("CfgVehicles");
}

// The game's shots refuse a name no ammunition class can have before they
// ask the type bank: the empty name and one longer than any class's.
TEST_F(VehicleCreationCommandsTest, TheGamesMineShotIsRefusedForANameNoAmmunitionHas) {
  GameScriptShots shots;
  for (const std::string& name : {std::string(), std::string(300, 'a')}) {
    // Called directly rather than through a script. On failure the length is printed, since one
    // name is 300 letters long.
    EXPECT_EQ(shots.CreateForAmmo(RString(name.c_str())), nullptr) << name.size();
  }
}

// --- moving and deleting ----------------------------------------------------------------------------

TEST_F(VehicleCreationCommandsTest, SetVehiclePositionMovesByThePlacementRecordKeepingTheTurn) {
  AddMarker("b", {200, Surface(200, 0) + 3, 0});
  EntityAI* const crate = Made("\"Crate\" createVehicle [10, 20]");
  ASSERT_NE(crate, nullptr);
  Matrix3 turned;
  turned.SetDirectionAndUp(Vector3(1, 0, 0), Vector3(0, 1, 0));
  // Turned towards +x after the creation, so a move that rebuilt the orientation would show in the
  // check below.
  crate->SetFrameOrientation(turned);
  // The special name may be left out here: three elements and four are both accepted. The crate
  // ends at y = 15 + 2 = 17.
  Run("made setVehiclePosition [[30, 40, 2], [], 0]");
  ExpectNear(PositionOf(crate), {30, Surface(30, 40) + 2, 40}, "moved");
  ExpectNear(crate->GetVisualState().Orientation().Direction(), {1, 0, 0}, "turn kept");
  Run("made setVehiclePosition [[30, 40], [\"B\"], 0, \"NONE\"]");
  ExpectNear(PositionOf(crate), {200, Surface(200, 0) + 3, 0}, "at the marker");

  struct Case {
    const char* script;
    EvalError error;
    const char* inText;
  };
  // Five elements and two are both refused, and either way the text must name the 4.
  const Case refused[] = {
      {"made setVehiclePosition [[1, 2], [], 0, \"NONE\", 1]", EvalDim, "4"},
      {"made setVehiclePosition [[1, 2], []]", EvalDim, "4"},
      {"made setVehiclePosition [[1, 2], [], 0, 5]", EvalType, ""},
      {"made setVehiclePosition [[1, 2], [], \"far\"]", EvalType, ""},
      {"made setVehiclePosition [[1e30 * 1e30, 2], [], 0]", EvalGen, ""},
  };
  for (const Case& c : refused) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
    EXPECT_NE(ErrorText().find(c.inText), std::string::npos) << c.script << ": " << ErrorText();
    // Each refused call must leave the crate where the marker put it, at y = 100 + 3 = 103, so
    // operands have to be judged before anything moves.
    ExpectNear(PositionOf(crate), {200, Surface(200, 0) + 3, 0}, c.script);
  }
}

// "FLY", in any case, lifts an aircraft by the height it flies at; any other
// special, or an entity that is no aircraft, keeps the placement's height.
TEST_F(VehicleCreationCommandsTest, SetVehiclePositionFliesOnlyAircraft) {
  EntityAI* const heli = Made("\"Heli\" createVehicle [10, 20]");
  ASSERT_NE(heli, nullptr);
  // The next creation overwrites "made", so the aircraft needs a variable of its own.
  Run("heli = made");
  EntityAI* const crate = Made("\"Crate\" createVehicle [10, 20]");
  ASSERT_NE(crate, nullptr);
  struct Case {
    const char* script;
    EntityAI* moved;
    float aboveSurface;
  };
  // The surface at x = 30 is 15 high, so the flying aircraft ends at 15 + 2 + 40 = 57 and the
  // other rows at 17. Each row starts from where the last one left the entity, which must not
  // matter.
  const Case cases[] = {
      {"heli setVehiclePosition [[30, 40, 2], [], 0, \"fly\"]", heli, 42.0f},
      {"heli setVehiclePosition [[30, 40, 2], [], 0, \"NONE\"]", heli, 2.0f},
      {"heli setVehiclePosition [[30, 40, 2], [], 0]", heli, 2.0f},
      {"made setVehiclePosition [[30, 40, 2], [], 0, \"FLY\"]", crate, 2.0f},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
    ExpectNear(PositionOf(c.moved), {30, Surface(30, 40) + c.aboveSurface, 40}, c.script);
  }
  // TearDown empties only "made", so a test clears its other variables itself.
  State().VarSet("heli", GameValue(), false, false, &DefaultNamespace());
}

TEST_F(VehicleCreationCommandsTest, OnAClientOnlyPersonsStayWhereTheServerPutThem) {
  // Made before the client role begins, because createAgent is refused without the server role.
  EntityAI* const person = Made("createAgent [\"Survivor\", [10, 20], [], 0, \"NONE\"]");
  ASSERT_NE(person, nullptr);
  Run("held = made");
  EntityAI* const crate = Made("\"Crate\" createVehicle [10, 20]");
  ASSERT_NE(crate, nullptr);
  const Client client;
  // The older setPos must refuse a person on a client in the same way, so the rule cannot be got
  // round by choosing the other command.
  for (const char* script : {"held setVehiclePosition [[30, 40], [], 0]", "held setPos [30, 40]"}) {
    Run(script);
    EXPECT_EQ(Error(), EvalAccess) << script;
    ExpectNear(PositionOf(person), {10, Surface(10, 20), 20}, script);
  }
  // The crate is no person, so the same command moves it on a client, to y = 15.
  Run("made setVehiclePosition [[30, 40], [], 0]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  ExpectNear(PositionOf(crate), {30, Surface(30, 40), 40}, "crate on a client");
  State().VarSet("held", GameValue(), false, false, &DefaultNamespace());
}

TEST_F(VehicleCreationCommandsTest, DeleteVehicleRemovesANetworkObjectOnlyOnTheServer) {
  EntityAI* const shared = Made("\"Crate\" createVehicle [10, 20]");
  ASSERT_NE(shared, nullptr);
  // The refusal depends on this id. The local crate below is never given one, so a client may
  // delete it.
  shared->SetNetworkId(NetworkId(2, 41));
  Run("shared = made");
  EntityAI* const local = Made("\"Crate\" createVehicleLocal [10, 20]");
  ASSERT_NE(local, nullptr);
  {
    const Client client;
    Run("deleteVehicle shared");
    EXPECT_EQ(Error(), EvalAccess);
    EXPECT_NE(ErrorText().find("deleteVehicle"), std::string::npos) << ErrorText();
    EXPECT_FALSE(shared->IsMarkedDeleted());
    Run("deleteVehicle made");
    EXPECT_EQ(Error(), EvalOK);
    EXPECT_TRUE(local->IsMarkedDeleted());
  }
  // With the block closed the server role is back and the shared crate can go. Deleting the null
  // object right after must pass without an error.
  Run("deleteVehicle shared; deleteVehicle objNull");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_TRUE(shared->IsMarkedDeleted());
  State().VarSet("shared", GameValue(), false, false, &DefaultNamespace());
}

TEST_F(VehicleCreationCommandsTest, DeleteVehicleTakesWhatTheEntityHoldsWithIt) {
  // Declared outside the block below so that it outlives the types and entities that were loaded
  // from it.
  ParamFile config;
  // The cargo space of 3 by 3 leaves room for the hammer's 1 by 1, so adding it must succeed.
  const std::string text = R"(class Backpack { scope = 2; model = ""; itemSize[] = {2, 2}; itemsCargoSize[] = {3, 3}; };
    class Hammer { scope = 2; model = ""; itemSize[] = {1, 1}; };)";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(config.ParseStream(in), LSOK);
  {
    const Ref<EntityAIType> bagType(new EntityAIType(config.FindEntry("Backpack")));
    bagType->Load(config.FindEntry("Backpack"), nullptr);
    const Ref<EntityAIType> hammerType(new EntityAIType(config.FindEntry("Hammer")));
    hammerType->Load(config.FindEntry("Hammer"), nullptr);
    // Built directly rather than by a command. These references keep both entities alive after the
    // deletion, so their marks can still be read.
    const Ref<EntityAI> backpack(new EntityAI(nullptr, bagType.Get(), CreationRecord{}));
    const Ref<EntityAI> hammer(new EntityAI(nullptr, hammerType.Get(), CreationRecord{}));
    backpack->SetKind(ObjectKind::Vehicle);
    hammer->SetKind(ObjectKind::Vehicle);
    ASSERT_NE(backpack->GetCargo(), nullptr);
    ASSERT_TRUE(backpack->GetCargo()->AddEntity(backpack.Get(), *hammer));
    State().VarSet("bag", GameValueFromWorldObject(backpack.Get()), false, false, &DefaultNamespace());
    Run("deleteVehicle bag");
    EXPECT_EQ(Error(), EvalOK) << ErrorText();
    EXPECT_TRUE(hammer->IsMarkedDeleted()) << "what it holds goes too";
    EXPECT_TRUE(backpack->IsMarkedDeleted());
    // Emptied inside the block, so the variable does not hold on to the backpack past it.
    State().VarSet("bag", GameValue(), false, false, &DefaultNamespace());
  }
  // The released types wait in the bank's cache; they read this file.
  GVehicleTypeBank().ReleaseCache();
}

}  // namespace
}  // namespace vehicle_creation_commands_test
}  // namespace vorn::test
