// Creating an entity by its type name over a world of fakes: the refusals,
// the heights it ends at, the flight start, the finishing steps, the World
// list and network list number of each kind, and local creations.

#include "missions/vehicle_creation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/ref_count.h"
#include "objects/object_variants.h"
#include "tests/support/recording_frame_functions.h"

namespace missions {
namespace {

// Drives CreateVehicle against a fake world that makes plain objects and writes down what it is
// asked to do. A test describes a type by its Traits in the types map, creates it, and compares
// the recorded steps and heights. The traits are copied to each created object and answer the
// questions asked about it, so one flag can switch one branch of the creation. The records pile up
// within a world, so cases use a fresh one or clear the steps first.
struct Traits {
  VehicleCreationWorld::Kind kind = VehicleCreationWorld::Kind::kEntityAI;
  bool item = false;
  bool lightAI = false;
  bool transportWithoutModel = false;
  bool brain = false;
  bool itemOrStatic = false;
  bool air = false;
  bool affectsNavMesh = false;
};

// Makes plain objects of the types it knows and notes what the creation does.
class FakeCreationWorld final : public VehicleCreationWorld {
 public:
  // An unknown type gives null and leaves no step, so a test can tell it from an object that was
  // made and then discarded.
  Object* Create(const char* typeName) override {
    const auto known = types.find(typeName);
    if (known == types.end()) return nullptr;
    Ref<Object> made(new ObjectPlain(nullptr, CreationRecord{0, ++lastId}));
    traits[made.Get()] = known->second;
    // The list holds a reference, so the raw pointer returned here and the key in traits stay
    // valid as long as the world does.
    objects.push_back(made);
    return made.Get();
  }
  // Only the call is noted; the object stays in the list, so its address cannot be taken by a
  // later one.
  void Discard(Object&) override { Note("discard"); }
  float SurfaceHeight(float, float) override { return ground; }
  // Looking up an object that has no entry adds default traits, which make it an EntityAI with all
  // flags off.
  Kind KindOf(Object& entity) override { return traits[&entity].kind; }
  bool IsInventoryItem(Object& entity) override { return traits[&entity].item; }
  bool IsLightAI(Object& entity) override { return traits[&entity].lightAI; }
  bool IsTransportWithoutModel(Object& entity) override {
    return traits[&entity].transportWithoutModel;
  }
  bool HasBrain(Object& entity) override { return traits[&entity].brain; }
  bool IsItemOrStatic(Object& entity) override { return traits[&entity].itemOrStatic; }
  bool IsAir(Object& entity) override { return traits[&entity].air; }
  // Puts the object exactly on the ground, so any height above it in the result was added by the
  // creation afterwards.
  void PlaceOnSurface(Object&, Matrix4& transform) override {
    Note("place");
    transform.position.y = ground;
  }
  // Each call adds a height: the last one is where the object ends up, and an empty list means it
  // was never placed.
  void SetTransform(Object&, const Matrix4& transform) override { heights.push_back(transform.position.y); }
  // The returned height is added to the object's own, so a start at 20 ends at 70.
  float StartFlight(Object&) override {
    Note("flight");
    return flightHeight;
  }
  void CreateAIAgent(Object&) override { Note("agent"); }
  void InitPlacement(Object&, const Matrix4&) override { Note("init placement"); }
  void SendEngineEvent2(Object&) override { Note("event 2"); }
  void RaiseInit(Object&) override { Note("Init"); }
  void SetGroundLocation(Object&, const Matrix4&) override { Note("ground location"); }
  void AddSlowVehicle(Object&) override { Note("slow"); }
  void SetStatic(Object&, bool on) override { Note(on ? "static on" : "static off"); }
  void AddVehicle(Object&) override { Note("vehicles"); }
  void AddFastVehicle(Object&) override { Note("fast"); }
  void AddParticleSource(Object&) override { Note("particles"); }
  void AddAnimal(Object&) override { Note("animals"); }
  bool Multiplayer() override { return multiplayer; }
  // List and class announcements get different texts, so a right number sent the wrong way still
  // fails a comparison.
  void AnnounceInList(Object&, int32_t list) override { Note("announce " + std::to_string(list)); }
  void AnnounceByClass(Object&, int32_t number) override {
    Note("announce class " + std::to_string(number));
  }
  bool AffectsNavMesh(Object& entity) override { return traits[&entity].affectsNavMesh; }
  void UpdateNavMeshAround(Object&) override { Note("navmesh"); }

  void Note(const std::string& step) { steps.push_back(step); }
  // Ignores order and count; tests that care about those compare the whole list.
  bool Did(const std::string& step) const {
    for (const std::string& done : steps) {
      if (done == step) return true;
    }
    return false;
  }

  std::map<std::string, Traits> types;
  std::map<Object*, Traits> traits;
  std::vector<Ref<Object>> objects;
  std::vector<std::string> steps;
  std::vector<float> heights;
  // Not zero, so that a height above the ground and an absolute height cannot be mixed up
  // unnoticed.
  float ground = 10.0f;
  float flightHeight = 50.0f;
  bool multiplayer = true;
  int64_t lastId = 0;
};

const Vector3 kForward{0, 0, 1};
const Vector3 kUp{0, 1, 0};

// The flags of a script's createVehicle with a type and a position.
Object* ScriptCreate(FakeCreationWorld& world, const char* type, const Vector3& at) {
  return CreateVehicle(world, at, type, false, true, PlacementSpecial::kNone, true, false, kForward,
                       kUp, false, true, true);
}

TEST(VehicleCreation, UnknownTypesAndRefusedKindsCreateNothing) {
  FakeCreationWorld world;
  EXPECT_EQ(ScriptCreate(world, "NoSuchType", {1, 2, 3}), nullptr);
  // The creation ends before anything else is asked of the world; there is no object to discard.
  EXPECT_TRUE(world.steps.empty());

  Traits crewed;
  crewed.transportWithoutModel = true;
  world.types["EmptyTruck"] = crewed;
  EXPECT_EQ(ScriptCreate(world, "EmptyTruck", {1, 2, 3}), nullptr);
  EXPECT_EQ(world.steps, std::vector<std::string>{"discard"}) << "silently given back";

  Traits unit;
  unit.brain = true;
  world.types["Soldier"] = unit;
  // The discard of the truck would otherwise still be in the list compared below.
  world.steps.clear();
  // Unlike the truck, a unit is refused with a line in the log, which is silenced here and
  // compared word for word.
  const ReportLinesWhileSilenced reported;
  vorn::test::RecordingFrameFunctions recorded;
  EXPECT_EQ(ScriptCreate(world, "Soldier", {1.5f, 2, 3}), nullptr);
  EXPECT_EQ(world.steps, std::vector<std::string>{"discard"});
  EXPECT_TRUE(world.heights.empty()) << "nothing is placed";
  EXPECT_EQ(recorded.Texts(vorn::test::Slot::LstF),
            std::vector<std::string>{"UnExpected call of CreateVehicle for 'Soldier', "
                                     "pos(1.500000.2,2.000000.2,3.000000.2). Vehicles with brain "
                                     "cannot be created using 'createVehicle'!"});

  // An agent's creation takes the unit.
  world.steps.clear();
  // The world and type are the same as before, so only the flags decide whether a unit is refused.
  EXPECT_NE(CreateVehicle(world, {1, 2, 3}, "Soldier", false, false, PlacementSpecial::kNone, false,
                          false, kForward, kUp, false, true, true),
            nullptr);
}

TEST(VehicleCreation, KeepHeightKeepsTheHeightAboveTheSurface) {
  struct Case {
    const char* label;
    bool item;
    bool placeOnSurface;
    float y;
    float endsAt;
  };
  // Ground at 10: a car placed by itself at 12 ends 2 above where it placed
  // itself; an item (never placed by step 6) and an entity not placed at
  // all stand 2 above the ground too, rather than at y + h = -6 for y 2.
  const Case cases[] = {
      {"a car placed on the surface", false, true, 12.0f, 12.0f},
      {"an item asked to be placed", true, true, 2.0f, 2.0f},
      {"an entity not placed", false, false, 2.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeCreationWorld world;
    Traits traits;
    traits.item = c.item;
    world.types["Thing"] = traits;
    ASSERT_NE(CreateVehicle(world, {5, c.y, 5}, "Thing", false, true, PlacementSpecial::kNone,
                            false, true, kForward, kUp, false, c.placeOnSurface, false),
              nullptr);
    ASSERT_FALSE(world.heights.empty());
    // The height above the surface is taken before placing. For the car that is 12 - 10 = 2, and 2
    // on top of the placed height 10 gives 12. The other two are not placed and have to end at
    // their own y of 2.
    EXPECT_FLOAT_EQ(world.heights.back(), c.endsAt);
    // An item is not placed on the surface even when the caller asks for it.
    EXPECT_EQ(world.Did("place"), c.placeOnSurface && !c.item);
  }
}

TEST(VehicleCreation, FlyLiftsOnlyAirTypesByTheirStartHeight) {
  struct Case {
    const char* label;
    bool air;
    PlacementSpecial special;
    float endsAt;
  };
  // Both conditions are needed: an air type with FORM and a car with FLY each stay at 20. Surface
  // placing is off here, so the ground at 10 plays no part.
  const Case cases[] = {
      {"a helicopter with FLY", true, PlacementSpecial::kFly, 20.0f + 50.0f},
      {"a helicopter with FORM", true, PlacementSpecial::kForm, 20.0f},
      {"a car with FLY", false, PlacementSpecial::kFly, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeCreationWorld world;
    Traits traits;
    traits.air = c.air;
    world.types["Heli"] = traits;
    ASSERT_NE(CreateVehicle(world, {0, 20, 0}, "Heli", false, true, c.special, false, false,
                            kForward, kUp, false, false, false),
              nullptr);
    EXPECT_FLOAT_EQ(world.heights.back(), c.endsAt);
    // An unchanged height has to mean that StartFlight was not called at all, not that its result
    // was ignored.
    EXPECT_EQ(world.Did("flight"), c.endsAt != 20.0f);
  }
}

TEST(VehicleCreation, EachKindGoesToItsListWithItsNetworkNumber) {
  struct Case {
    const char* label;
    Traits traits;
    std::vector<std::string> filing;
  };
  Traits item;
  item.itemOrStatic = true;
  // Default traits are enough for a car: an EntityAI that is neither item nor static.
  Traits car;
  Traits shot;
  shot.kind = VehicleCreationWorld::Kind::kShot;
  Traits particles;
  particles.kind = VehicleCreationWorld::Kind::kParticleSource;
  Traits other;
  other.kind = VehicleCreationWorld::Kind::kOther;
  // Both EntityAI cases get a ground location first, the others do not. Items and statics go to
  // the slow list and are made static after the announcement, and a shot is announced by class
  // instead of by list.
  const Case cases[] = {
      {"an item", item, {"ground location", "slow", "announce 6", "static on"}},
      {"a car", car, {"ground location", "vehicles", "announce 0"}},
      {"a shot", shot, {"fast", "announce class 1"}},
      {"a particle source", particles, {"particles", "announce 7"}},
      {"anything else", other, {"animals", "announce 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeCreationWorld world;
    world.types["Kind"] = c.traits;
    ASSERT_NE(CreateVehicle(world, {0, 0, 0}, "Kind", false, false, PlacementSpecial::kNone, false,
                            false, kForward, kUp, false, false, false),
              nullptr);
    // The initialising flags are all off, so filing is the only thing recorded. Comparing the
    // whole list checks the order and also that no other step ran.
    EXPECT_EQ(world.steps, c.filing);
  }
}

TEST(VehicleCreation, FinishingStepsRunInOrderAndLocalCreationsAreNeverAnnounced) {
  // Multiplayer is on by default in the fake, so the missing announcement below is due to the
  // local flag alone.
  FakeCreationWorld world;
  Traits infected;
  infected.lightAI = true;
  infected.affectsNavMesh = true;
  world.types["Infected"] = infected;
  ASSERT_NE(CreateVehicle(world, {0, 0, 0}, "Infected", true, true, PlacementSpecial::kNone, false,
                          false, kForward, kUp, true, false, true),
            nullptr);
  // The order matters: the agent exists before Init is raised, the object is filed after that, and
  // the navigation mesh is updated last.
  EXPECT_EQ(world.steps, (std::vector<std::string>{"agent", "init placement", "event 2", "Init",
                                                   "ground location", "vehicles", "navmesh"}));

  // A single-player world announces nothing either.
  FakeCreationWorld alone;
  // Here the creation itself is not local, so the world's answer alone has to stop the
  // announcement.
  alone.multiplayer = false;
  alone.types["Car"] = Traits{};
  ASSERT_NE(ScriptCreate(alone, "Car", {0, 0, 0}), nullptr);
  // The number follows the word, so searching for the word catches both kinds of announcement.
  for (const std::string& step : alone.steps) EXPECT_EQ(step.find("announce"), std::string::npos);
}

TEST(VehicleCreation, TheCastsOfOtherKindsAnswerNull) {
  // A plain object is none of these kinds, so each cast has to answer null instead of a wrongly
  // typed pointer.
  Ref<Object> plain(new ObjectPlain(nullptr, CreationRecord{0, 1}));
  EXPECT_EQ(CastToShot(plain.Get()), nullptr);
  EXPECT_EQ(CastToParticleSource(plain.Get()), nullptr);
  EXPECT_EQ(CastToLightAI(plain.Get()), nullptr);
  EXPECT_EQ(CastToInventoryItem(plain.Get()), nullptr);
  // A null object is allowed and gives null again.
  EXPECT_EQ(CastToInventoryItem(nullptr), nullptr);
}

}  // namespace
}  // namespace missions
