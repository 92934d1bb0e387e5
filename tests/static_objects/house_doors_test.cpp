// The sample house's doors on the server: how they start, move, lock,
// take hits, are offered to a person and come back from the houses state.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/input_stream.h"
#include "entities/action_classes.h"
#include "entities/entity_action_requests.h"
#include "models/bullet_shape_makers.h"
#include "models/model_physics_link.h"
#include "objects/engine_switches.h"
#include "src/base_world/base_world.h"
#include "src/system/engine.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_joint.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_joint.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "static_objects/door_navigation.h"
#include "static_objects/house_doors.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/source_tree.h"

namespace {

// The sample house's two doors under classes that vary what the tests ask:
// the chance each door starts open, the front door's closed phase and its
// period.
std::string HouseClass(const char* name, const char* initOpened, const char* initPhase, const char* period) {
  // The values are spliced into the config text as they stand, so callers pass them as strings.
  // initOpened goes to both doors, while the period and closed phase passed in reach the front
  // door alone; the closet door keeps period 2 and phase 0.
  return std::string(" class ") + name +
         " : HouseBase { scope = 1; class Doors {"
         "  class door { displayName = \"Front door\"; component = \"door\"; animPeriod = " + period +
         "; initPhase = " + initPhase + "; initOpened = " + initOpened + "; };"
         "  class door2 { displayName = \"Closet door\"; component = \"door2\"; animPeriod = 2; initPhase = 0;"
         "   initOpened = " + initOpened + "; }; }; };";
}

std::string HouseConfig() {
  // The house classes share one model and differ in their doors. Land_three_doors names a cellar
  // that the model does not have, and Land_inverted has its front door closed at phase 1 with a
  // period of 0, which the type must turn into a usable speed.
  return std::string("class CfgVehicles {"
                     " class HouseBase { scope = 0; simulation = \"house\"; model = \"structures\\house_small\";"
                     "  coefInside = 2; coefInsideHeur = 0.25; windSockExist = 0; };") +
         HouseClass("Land_house", "0", "0", "1") + HouseClass("Land_always_open", "1", "0", "1") +
         HouseClass("Land_half_open", "0.5", "0", "1") + HouseClass("Land_inverted", "0", "1", "0") +
         " class Land_three_doors : HouseBase { scope = 1; class Doors {"
         "  class door { component = \"door\"; animPeriod = 1; };"
         "  class door2 { component = \"door2\"; animPeriod = 1; };"
         "  class cellar { displayName = \"Cellar\"; component = \"cellar\"; animPeriod = 1; }; }; };"
         " class Land_chapel : HouseBase { scope = 1; simulation = \"church\"; };"
         "};";
}

// Stands in for the navigation mesh and keeps each notice in order, so tests can count how often a
// door reported a change as well as where. The building itself is not kept.
class RecordingDoorNavigation final : public DoorNavigation {
 public:
  void OnDoorChanged(const Vector3& position, int32_t doorIndex, Building&) override {
    notices.push_back({position, doorIndex});
  }
  struct Notice {
    Vector3 position;
    int32_t slot;
  };
  std::vector<Notice> notices;
};

// Gives each test the sample house under the config above, a recorder for navigation notices and
// helpers to make, move, save and load houses. Doors are read through their animation sources: the
// wanted phase is where a door is heading, the current phase where it stands.
class HouseDoorsTest : public entities_test::TypeModelTest {
 protected:
  HouseDoorsTest() {
    RegisterBuildingTypes();
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(
        vorn::test::ReadSourceFile("data/sample/models/house_small.json"), "structures\\house_small.p3d", error, folder);
    EXPECT_TRUE(model) << error;
    if (model) {
      // The bank is given nothing but the model, so the name has to be on it before it is added.
      // The house classes then find this built model when they ask for theirs, and the config can
      // follow.
      model->bankName = InternedString("structures\\house_small.p3d");
      model->bankFlags = 2;
      GShapeBank().Names().Add(model.Get());
      models_.push_back(model);
    }
    UseConfig(HouseConfig());
    previousNavigation_ = InstallDoorNavigation(&navigation_);
  }
  // Houses go while the recorder is still installed, and then the earlier navigation comes back.
  // navigation_ is a member, so leaving it installed would leave a pointer to a destroyed object.
  ~HouseDoorsTest() override {
    made_.clear();
    InstallDoorNavigation(previousNavigation_);
  }

  // The default id is negative, as for a house of the map; such houses write a saved state and
  // those with an id of 0 or more do not. made_ owns the house, and several houses may carry the
  // same id, which lets a test play a restart.
  Building* House(const char* className = "Land_house", int64_t id = -77) {
    auto* const type = dynamic_cast<BuildingType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return nullptr;
    made_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{3, id})));
    auto* const house = dynamic_cast<Building*>(made_.back().Get());
    EXPECT_NE(house, nullptr);
    return house;
  }

  // For doors that have a source. The pointer is followed unchecked, so the cellar of
  // Land_three_doors must not be asked for here.
  static const AnimationSourceHouseDoor& Source(const Building& house, int32_t door) {
    return *house.GetBuildingType()->GetDoor(door)->source;
  }
  static float Wanted(const Building& house, int32_t door) { return Source(house, door).WantedPhase(house); }
  static float Current(const Building& house, int32_t door) { return Source(house, door).CurrentPhase(house); }

  // The house's doors moved to their wanted phases.
  static void Settle(Building& house) {
    // AnimateControllers returns false once nothing moves, which ends the loop. The cap of 100
    // steps is 10 s, five times what the slower door needs for a full swing (one phase at 0.5 a
    // second takes 2 s).
    for (int i = 0; i < 100 && house.AnimateControllers(0.1f, 0); ++i) {
    }
  }

  static std::vector<char> Saved(Building& house) {
    QOStrStream out;
    SerializeBinStream stream(out);
    EXPECT_TRUE(house.SaveHouseState(stream));
    // The bytes are copied out because the stream's buffer ends with this function.
    return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
  }
  static bool Load(Building& house, const std::vector<char>& bytes) {
    QIStrStream in(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    return house.LoadHouseState(stream);
  }
  // A houses-state record: the count, then per door the phase and lock.
  static std::vector<char> Record(int32_t count, const std::vector<std::pair<float, uint8_t>>& doors) {
    // The count is written as given and need not match the list. Tests use this to build records
    // that promise more doors than they hold, or a negative number of them.
    QOStrStream out;
    SerializeBinStream stream(out);
    stream.Transfer(count);
    for (auto [phase, lock] : doors) {
      stream.Transfer(phase);
      stream.Transfer(lock);
    }
    return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
  }

  static std::vector<UIAction> Offers(Building& house, EntityAI* person) {
    std::vector<UIAction> offers;
    house.GetActions([&](UIAction entry) { offers.push_back(std::move(entry)); }, person);
    return offers;
  }
  // A point of the model's description in the built model, which is
  // centred on its bounds.
  static Vector3 Local(const Building& house, const Vector3& described) {
    return described - house.GetShape()->boundingCenter;
  }
  // A person on foot standing at the point of the house's description.
  Ref<EntityAI> PersonAt(const Building& house, const Vector3& described) {
    Ref<EntityAI> person(new EntityAI(nullptr, plainType_.Get(), CreationRecord{}));
    person->SetFramePosition(house.PositionModelToWorld(Local(house, described)));
    return person;
  }

  RecordingDoorNavigation navigation_;
  DoorNavigation* previousNavigation_ = nullptr;
  // Every person made by PersonAt shares this type. It is built from an empty config entry, so a
  // person needs no class in the test's config.
  Ref<EntityAIType> plainType_{new EntityAIType(ParamEntryPtr())};
  std::vector<Ref<Object>> made_;
};

// In front of the front door, outside; inside between both doors.
const Vector3 kOutsideFrontDoor(-3.4f, 0.0f, -4.0f);
// About 2 m from the centre of either leaf on the ground plane: (1.7, 1.15) from the front door
// and (1.75, 1.2) from the closet door. That puts both doors in reach at once.
const Vector3 kBetweenDoors(-1.7f, 0.0f, -1.8f);

TEST(EasedDoorPhase, FollowsTheCurveAndGivesOneOutsideIt) {
  struct Case {
    float phase;
    float eased;
  };
  // The curve is slow near the start: 0.15 gives 0.03, and 0.075, half of that, gives half as
  // much. NaN compares false with everything, so it has to end in the same result as phases below
  // 0 or above 1.
  const Case cases[] = {{0.0f, 0.0f},   {0.15f, 0.03f}, {0.5f, 0.5f},  {0.3f, 0.15f}, {0.87f, 0.97f},
                        {1.0f, 1.0f},   {0.075f, 0.015f}, {-0.1f, 1.0f}, {1.5f, 1.0f}, {NAN, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(EasedDoorPhase(c.phase), c.eased, 1e-5f) << c.phase;
}

TEST(DoorStartsOpen, AllNoneOrAboutHalfTheSameOnEveryStart) {
  int open = 0;
  for (int64_t k = 0; k < 400; ++k) {
    // The ids run from -1 downwards in steps of 65537, which is 2^16 + 1, so both the low 16 bits
    // and the bits above them change from one id to the next.
    const int64_t id = -(k * 65537 + 1);
    EXPECT_TRUE(DoorStartsOpen(0, id, 1.0f));
    EXPECT_FALSE(DoorStartsOpen(0, id, 0.0f));
    const bool half = DoorStartsOpen(1, id, 0.5f);
    EXPECT_EQ(half, DoorStartsOpen(1, id, 0.5f));
    open += half ? 1 : 0;
  }
  // About 200 of 400 are expected. The wide band allows for an uneven spread over these ids but
  // still catches a choice that hardly depends on the id.
  EXPECT_GT(open, 100);
  EXPECT_LT(open, 300);
}

TEST_F(HouseDoorsTest, TheTypeReadsBothDoorsWithSourcesHitPointsAndSpeeds) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  const BuildingType& type = *house->GetBuildingType();
  ASSERT_EQ(type.Doors().Count(), 2);
  ASSERT_EQ(house->DoorCount(), 2);
  for (int32_t door = 0; door < 2; ++door) {
    const DoorConfig& config = *type.GetDoor(door);
    ASSERT_NE(config.source, nullptr) << config.name;
    EXPECT_FALSE(config.components.empty()) << config.name;
    EXPECT_GE(config.hitPoint, 0) << config.name;
    // A source knows its door by slot, and the type must lead that slot back to the same door
    // index. Navigation notices carry the slot, so a wrong mapping would report the wrong door.
    EXPECT_EQ(type.FindDoorBySource(config.source->GetUserIndex()), door);
  }
  EXPECT_EQ(type.GetDoor(2), nullptr);
  EXPECT_EQ(type.GetDoor(-1), nullptr);
  // The speed is one phase divided by animPeriod: 1 / 1 for the front door and 1 / 2 for the
  // closet door.
  EXPECT_FLOAT_EQ(Source(*house, 0).Speed(), 1.0f);
  EXPECT_FLOAT_EQ(Source(*house, 1).Speed(), 0.5f);
  // Each door lies at the centre of its leaf.
  const Vector3 front = house->PositionModelToWorld(Local(*house, Vector3(-3.4f, 1.1f, -2.95f)));
  const Vector3 closet = house->PositionModelToWorld(Local(*house, Vector3(0.05f, 1.1f, -0.6f)));
  for (const auto& [door, leaf] : {std::pair{0, front}, std::pair{1, closet}}) {
    const Vector3 at = house->DoorPosition(door);
    EXPECT_NEAR(at.x, leaf.x, 0.01f) << door;
    EXPECT_NEAR(at.z, leaf.z, 0.01f) << door;
  }
}

TEST(DoorPhaseBlock, FormsOnlyOverDoorSlotsThatFollowOneAnother) {
  const auto door = [](int32_t slot, float period) {
    return Ref<AnimationSourceHouseDoor>(new AnimationSourceHouseDoor(RString("d"), slot, period, 0.0f, 0, 0.0f));
  };
  const Ref<AnimationSourceHouseDoor> at1 = door(1, 2.0f);
  const Ref<AnimationSourceHouseDoor> at2 = door(2, 4.0f);
  const Ref<AnimationSourceHouseDoor> at4 = door(4, 1.0f);
  const Ref<AnimationSourceHouseDoor> at0 = door(0, 1.0f);
  const Ref<AnimationSourceHouseDoor> none = door(-1, 1.0f);
  DoorPhaseBlock block;
  // Given in any order, the speeds follow the slots.
  block.Build({at2.Get(), at1.Get()});
  ASSERT_EQ(block.Count(), 2);
  EXPECT_EQ(block.FirstSlot(), 1);
  AutoArray<AnimationPhaseState> states;
  states.Resize(3);
  // All three states want to move, including slot 0, which no door of the block owns. That it
  // stays at 0 below shows the block starts at its first slot and not at the start of the array.
  for (AnimationPhaseState& pair : states) pair.wanted = 1.0f;
  EXPECT_TRUE(block.Step(states, 1.0f));
  // After one second the door in slot 1 with period 2 stands at 1 / 2 and the one in slot 2 with
  // period 4 at 1 / 4. Had the speeds kept the order in which the doors were given, the two values
  // would be swapped.
  EXPECT_FLOAT_EQ(states[0].phase, 0.0f);
  EXPECT_FLOAT_EQ(states[1].phase, 0.5f);
  EXPECT_FLOAT_EQ(states[2].phase, 0.25f);
  // A gap or a slot that is none leaves the doors to step one at a time.
  const std::vector<std::vector<const AnimationSourceHouseDoor*>> apart = {
      {at1.Get(), at4.Get()}, {none.Get(), at0.Get()}, {}};
  for (const auto& sources : apart) {
    // The same block is built again each time, so a refused set must also clear what the last
    // build left. Slots -1 and 0 follow one another as numbers, yet -1 means no slot and may not
    // start a block.
    block.Build(sources);
    EXPECT_TRUE(block.Empty()) << sources.size();
    EXPECT_FALSE(block.Step(states, 1.0f));
  }
}

TEST(DoorPhaseBlock, LeavesSlotsPastTheStatesAlone) {
  const Ref<AnimationSourceHouseDoor> first(new AnimationSourceHouseDoor(RString("a"), 1, 1.0f, 0.0f, 0, 0.0f));
  const Ref<AnimationSourceHouseDoor> second(new AnimationSourceHouseDoor(RString("b"), 2, 1.0f, 0.0f, 1, 0.0f));
  DoorPhaseBlock block;
  block.Build({first.Get(), second.Get()});
  AutoArray<AnimationPhaseState> states;
  // Slots 1 and 2 need three states. With two, the door in slot 1 still moves and slot 2 is passed
  // over.
  states.Resize(2);
  states[1].wanted = 1.0f;
  EXPECT_TRUE(block.Step(states, 0.25f));
  EXPECT_FLOAT_EQ(states[1].phase, 0.25f);
  // Now even the block's first slot lies past the end. Nothing moves and the step says so,
  // although the one state left wants to reach 1.
  states.Resize(1);
  states[0].wanted = 1.0f;
  EXPECT_FALSE(block.Step(states, 0.25f));
  EXPECT_FLOAT_EQ(states[0].phase, 0.0f);
}

// The house's type steps both doors in one pass; every phase it leaves is
// the one each door's own source leaves, bit for bit.
TEST_F(HouseDoorsTest, TheTypesBlockStepMovesEachDoorAsItsOwnSourceWould) {
  Building* const blocked = House("Land_house", -5);
  Building* const oneByOne = House("Land_house", -6);
  ASSERT_NE(blocked, nullptr);
  ASSERT_NE(oneByOne, nullptr);
  const BuildingType& type = *blocked->GetBuildingType();
  ASSERT_EQ(type.DoorBlock().Count(), 2);
  // The sources stepped singly must not include a door of the block, or that door would move twice
  // in each step.
  for (const Ref<AnimationSource>& source : type.AnimationSources().SteppedOneByOne()) {
    EXPECT_LT(type.Doors().FindBySlot(source->GetUserIndex()), 0) << source->GetName().CStr();
  }
  struct Case {
    const char* what;
    float phase, wanted, deltaT;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Besides plain opening and closing, the cases take in no time, negative time, NaN, infinity and
  // a step long enough to overshoot. These are the inputs where a pass over several doors could
  // easily part from the step of a single one.
  const Case cases[] = {
      {"opening", 0.0f, 1.0f, 0.1f},          {"closing", 0.8f, 0.0f, 0.3f},
      {"arriving", 0.95f, 1.0f, 0.5f},        {"within a millionth", 0.5f, 0.5000005f, 0.1f},
      {"no time", 0.2f, 1.0f, 0.0f},          {"time backwards", 0.2f, 1.0f, -1.0f},
      {"phase no number", NAN, 1.0f, 0.1f},   {"phase infinite", inf, 0.0f, 0.1f},
      {"wanted no number", 0.3f, NAN, 0.1f},  {"long step", 0.1f, 0.9f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both houses get the same states before each case, so nothing carries over from the case
    // before.
    for (Building* house : {blocked, oneByOne}) {
      for (AnimationPhaseState& pair : house->CurrentState().AnimationStates()) {
        pair.phase = c.phase;
        pair.wanted = c.wanted;
      }
    }
    const bool blockMoving = type.AnimateSourceBlocks(*blocked, c.deltaT);
    bool sourcesMoving = false;
    // The |= evaluates the call for both doors. A short-circuit || would leave the second door
    // unstepped as soon as the first one moved.
    for (int32_t door = 0; door < 2; ++door) sourcesMoving |= Source(*oneByOne, door).Animate(*oneByOne, c.deltaT);
    EXPECT_EQ(blockMoving, sourcesMoving);
    for (int32_t door = 0; door < 2; ++door) {
      const float ours = Current(*blocked, door);
      const float theirs = Current(*oneByOne, door);
      // The bytes are compared because == will not do: NaN is unequal to itself, and 0 equals -0
      // though their bits differ.
      EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof(float)), 0) << door << ": " << ours << " against " << theirs;
    }
  }
}

TEST_F(HouseDoorsTest, MoreDoorsThanTheModelHasAreMadeAsFarAsTheModelGoesAndSaidOnce) {
  // Cleared before the house is made, so that the line counted below comes from this type's
  // set-up.
  recorder_.Clear();
  Building* const house = House("Land_three_doors");
  ASSERT_NE(house, nullptr);
  // The door the model lacks still counts, so door indexes keep following the config. Code that
  // walks the doors must therefore expect one without components, hit point or source.
  EXPECT_EQ(house->DoorCount(), 3);
  const DoorConfig& cellar = *house->GetBuildingType()->GetDoor(2);
  EXPECT_TRUE(cellar.components.empty());
  EXPECT_EQ(cellar.hitPoint, -1);
  EXPECT_EQ(cellar.source, nullptr) << "the model animates no cellar door";
  // Without a source it counts as open and moving it does nothing.
  EXPECT_TRUE(house->IsDoorOpen(2));
  house->CloseDoor(2);
  EXPECT_TRUE(house->IsDoorOpen(2));
  // A door without a leaf in the model has no centre of its own and takes the house's position.
  EXPECT_EQ(house->DoorPosition(2).x, house->GetVisualState().Position().x);
  const std::vector<std::string> lines = recorder_.Texts(vorn::test::Slot::LstF);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("1 of 3 doors") != std::string::npos; }),
            1);
  // The door it does have works.
  house->OpenDoor(1);
  EXPECT_TRUE(house->IsDoorOpen(1));
}

TEST_F(HouseDoorsTest, AChurchIsKeptAliveWithoutLightsAndStandsAsAHouse) {
  auto* const type = dynamic_cast<ChurchType*>(BoundType("Land_chapel"));
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->NeedsPermanentInstance());
  // The church's type differs from a house's, yet the object it makes is still a Building, so code
  // that handles houses handles it too.
  const Ref<Object> made(type->CreateObject(true, CreationRecord{3, -3}));
  EXPECT_NE(dynamic_cast<Building*>(made.Get()), nullptr);
}

TEST_F(HouseDoorsTest, InitialOpeningFollowsInitOpenedTheSameEachStart) {
  for (int64_t id = -10; id > -40; --id) {
    Building* const open = House("Land_always_open", id);
    Building* const closed = House("Land_house", id);
    Building* const half = House("Land_half_open", id);
    // A second house with the same id plays the same house after a restart. Its doors must start
    // as the first one's did, since the choice comes from door, id and chance alone.
    Building* const again = House("Land_half_open", id);
    ASSERT_TRUE(open && closed && half && again);
    for (int32_t door = 0; door < 2; ++door) {
      EXPECT_TRUE(open->IsDoorOpen(door));
      EXPECT_FLOAT_EQ(Current(*open, door), 1.0f);
      EXPECT_FALSE(closed->IsDoorOpen(door));
      EXPECT_EQ(half->IsDoorOpen(door), again->IsDoorOpen(door)) << id;
      EXPECT_EQ(half->IsDoorOpen(door), DoorStartsOpen(door, id, 0.5f));
    }
  }
}

TEST_F(HouseDoorsTest, AnInvertedDoorIsClosedAtPhaseOneAndOpensToZero) {
  Building* const house = House("Land_inverted");
  ASSERT_NE(house, nullptr);
  EXPECT_FLOAT_EQ(Current(*house, 0), 1.0f);
  EXPECT_FALSE(house->IsDoorOpen(0));
  // animPeriod 0 moves one phase a second.
  EXPECT_FLOAT_EQ(Source(*house, 0).Speed(), 1.0f);
  house->OpenDoor(0);
  EXPECT_FLOAT_EQ(Wanted(*house, 0), 0.0f);
  // A door counts as open by its wanted phase, so this holds before the leaf has moved at all. The
  // current phase reaches 0.75 only after a quarter of a second.
  EXPECT_TRUE(house->IsDoorOpen(0));
  EXPECT_TRUE(house->AnimatorActive());
  house->AnimateControllers(0.25f, 0);
  EXPECT_NEAR(Current(*house, 0), 0.75f, 1e-5f);
  Settle(*house);
  EXPECT_FLOAT_EQ(Current(*house, 0), 0.0f);
}

TEST_F(HouseDoorsTest, OpeningTellsTheNavigationMeshOnceAndAnimatesAtTheDoorsSpeed) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  house->OpenDoor(1);
  ASSERT_EQ(navigation_.notices.size(), 1u);
  // The notice names the door by its source's slot, not by the index given to OpenDoor.
  EXPECT_EQ(navigation_.notices[0].slot, Source(*house, 1).GetUserIndex());
  EXPECT_NEAR(navigation_.notices[0].position.x, house->DoorPosition(1).x, 1e-4f);
  house->AnimateControllers(1.0f, 0);
  EXPECT_NEAR(Current(*house, 1), 0.5f, 1e-5f);
  Settle(*house);
  EXPECT_FLOAT_EQ(Current(*house, 1), 1.0f);
  house->CloseDoor(1);
  EXPECT_FALSE(house->IsDoorOpen(1));
  // One notice for opening and one for closing. The swing in between, which took the leaf past
  // half way, added none, so the mesh hears of the order to move and not of the movement.
  EXPECT_EQ(navigation_.notices.size(), 2u);
}

TEST_F(HouseDoorsTest, AnAnimatorThatReachedNoListIsStartedAgainAndARunningOneIsNotDoubled) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  // As the house's physics set-up does while the world loads: the animator
  // is made, but no list takes it.
  house->StartDoorAnimation();
  ASSERT_TRUE(house->AnimatorActive());
  // world_ notes each animator handed to it. The first one was given no list, so the house may not
  // take it for a running one.
  ASSERT_EQ(world_.animals.size(), 1u);
  house->StartDoorAnimation();
  ASSERT_EQ(world_.animals.size(), 2u) << "the doors would never move again";
  entities_test::FakeList list;
  // Being on a list is what marks an animator as running. From here on, opening a door must use it
  // and not make a third.
  world_.animals.back()->SetList(list.Get());
  house->OpenDoor(1);
  EXPECT_EQ(world_.animals.size(), 2u) << "the running animator moves every door";
  // The animator is taken off before the local list goes away, and after that the house is told
  // that its animation has ended.
  world_.animals.back()->SetList(nullptr);
  house->DoorAnimationDone();
  EXPECT_FALSE(house->AnimatorActive());
}

TEST_F(HouseDoorsTest, LockingOpeningAndForcing) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  house->Lock(0, false);
  house->OpenDoor(0);
  EXPECT_FALSE(house->IsDoorOpen(0)) << "a locked door stays shut";
  house->Unlock(0);
  house->OpenDoor(0);
  EXPECT_TRUE(house->IsDoorOpen(0));
  // Without force an open door is left open and unlocked.
  house->Lock(0, false);
  EXPECT_TRUE(house->IsDoorOpen(0));
  EXPECT_EQ(house->GetDoorState(0)->lock, 0);
  // Force shuts the open door first and then locks it, where the same call without force changed
  // nothing.
  house->Lock(0, true);
  EXPECT_FALSE(house->IsDoorOpen(0));
  EXPECT_TRUE(house->GetDoorState(0)->Locked());
  // Mind the order of the arguments: LockDoor takes the flag first and the door second, while Lock
  // takes the door first. Bool and int convert into each other silently, so a mix-up compiles.
  house->LockDoor(false, 0);
  EXPECT_FALSE(house->GetDoorState(0)->Locked());
  house->LockDoor(true, 7);  // no such door: nothing
  EXPECT_EQ(house->GetDoorState(7), nullptr);
}

TEST_F(HouseDoorsTest, HitsPushUnlockedDoorsAndBreakLockedOnesAtFullDamage) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  const int32_t hit = house->GetBuildingType()->GetDoor(0)->hitPoint;
  ASSERT_GE(hit, 0);
  auto hitDoor = [&](float damage) {
    // Setting the value does not move the door; OnDamaged reads it and decides. The two always go
    // together here.
    house->SetHitValueRaw(hit, damage);
    house->OnDamaged();
  };
  // Unlocked: any hit swings it to 0.2 and clears the hit.
  hitDoor(0.1f);
  EXPECT_NEAR(Wanted(*house, 0), 0.2f, 1e-6f);
  EXPECT_FLOAT_EQ(house->GetHitValue(hit), 0.0f);
  house->CloseDoor(0);
  Settle(*house);

  struct Case {
    uint8_t lock;
    float first;
    float second;
    uint8_t lockAfter;
    float wantedAfter;
  };
  // At full damage a plain lock breaks and the door swings to 0.2. A reinforced one drops to a
  // plain lock and stays shut, so it takes another full hit to open.
  const Case cases[] = {
      {DoorState::kLocked, 0.5f, 1.0f, 0, 0.2f},
      {DoorState::kReinforced, 0.5f, 1.0f, DoorState::kLocked, 0.0f},
  };
  for (const Case& c : cases) {
    // The case before may have left the door pushed to 0.2. It has to be closed first, because the
    // lock is meant for a door that is shut.
    house->CloseDoor(0);
    house->LockDoor(true, 0);
    if (c.lock == DoorState::kReinforced) {
      // The reinforced lock is brought in through a loaded state. The record covers one door of
      // two, which is accepted: a count below the house's leaves the other door as it is.
      ASSERT_TRUE(Load(*house, Record(1, {{0.0f, DoorState::kReinforced}})));
    }
    hitDoor(c.first);
    EXPECT_FLOAT_EQ(Wanted(*house, 0), 0.0f) << "half a hit moves nothing";
    // A hit too weak for the lock is kept, whereas one that has had its effect is cleared, as the
    // check after the second hit shows.
    EXPECT_FLOAT_EQ(house->GetHitValue(hit), c.first) << "and the damage stays";
    hitDoor(c.second);
    EXPECT_EQ(house->GetDoorState(0)->lock, c.lockAfter) << int(c.lock);
    EXPECT_NEAR(Wanted(*house, 0), c.wantedAfter, 1e-6f) << int(c.lock);
    EXPECT_FLOAT_EQ(house->GetHitValue(hit), 0.0f);
    house->Unlock(0);
  }
}

TEST_F(HouseDoorsTest, HousesStateRoundTripsOpenAndLockedDoors) {
  Building* const house = House("Land_house", -5);
  ASSERT_NE(house, nullptr);
  house->OpenDoor(0);
  house->Lock(1, false);
  const std::vector<char> saved = Saved(*house);
  // Four bytes for the count, then five for each door: a four-byte phase and a one-byte lock, 14
  // in all.
  EXPECT_EQ(saved.size(), 4u + 2u * 5u);

  Building* const restarted = House("Land_house", -5);
  ASSERT_NE(restarted, nullptr);
  // Notices from the first house are dropped, so the count below belongs to the load alone.
  navigation_.notices.clear();
  ASSERT_TRUE(Load(*restarted, saved));
  EXPECT_TRUE(restarted->IsDoorOpen(0));
  EXPECT_FLOAT_EQ(Current(*restarted, 0), 1.0f) << "taken at once, not animated";
  EXPECT_FALSE(restarted->IsDoorOpen(1));
  EXPECT_TRUE(restarted->GetDoorState(1)->Locked());
  // Door 0 goes from 0 to 1 and is reported. Door 1 gains a lock but stays at 0, and a lock alone
  // gives the mesh nothing to change.
  EXPECT_EQ(navigation_.notices.size(), 1u) << "only the door that crossed half way";

  // A building placed later (non-negative id) writes no record.
  Building* const placed = House("Land_house", 12);
  QOStrStream out;
  SerializeBinStream stream(out);
  EXPECT_FALSE(placed->SaveHouseState(stream));
}

TEST_F(HouseDoorsTest, ASavedPhaseWithinOneHundredthIsNotApplied) {
  struct Case {
    float saved;
    float expected;
  };
  // From 0.5, the saved 0.505 and 0.495 are 0.005 away and ignored, while 0.52 is 0.02 away and
  // taken. A phase of -1 lies outside the range and is passed over, yet the load still succeeds.
  const Case cases[] = {{0.505f, 0.5f}, {0.495f, 0.5f}, {0.52f, 0.52f}, {-1.0f, 0.5f}};
  for (const Case& c : cases) {
    Building* const house = House();
    ASSERT_NE(house, nullptr);
    Source(*house, 0).SetPhases(*house, 0.5f);
    ASSERT_TRUE(Load(*house, Record(1, {{c.saved, 0}})));
    EXPECT_FLOAT_EQ(Wanted(*house, 0), c.expected) << c.saved;
  }
}

TEST_F(HouseDoorsTest, AStoredDoorCountBeyondTheHouseOrTheRecordStopsTheRecord) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  // In the first two cases the bytes for door 0 are there and ask for an open, locked door. It
  // must stay as it was, so the count has to be checked against both the house and the remaining
  // bytes before any door is touched.
  const Case cases[] = {
      {"more doors than the house", Record(3, {{1.0f, 1}, {1.0f, 1}, {1.0f, 1}})},
      {"records past the end", Record(2, {{1.0f, 1}})},
      {"a negative count", Record(-1, {})},
      {"no count at all", {}},
  };
  for (const Case& c : cases) {
    Building* const house = House("Land_house", -9);
    ASSERT_NE(house, nullptr);
    recorder_.Clear();
    EXPECT_FALSE(Load(*house, c.bytes)) << c.what;
    EXPECT_FALSE(house->IsDoorOpen(0)) << c.what;
    EXPECT_FALSE(house->GetDoorState(0)->Locked()) << c.what;
    if (!c.bytes.empty()) {
      // The message names the house by its id, so a bad record can be traced to its building. For
      // the empty record no message is asked for.
      EXPECT_TRUE(Reported("house -9")) << c.what;
    }
  }
}

class SwitchedPhysicsDoors final : public EngineSwitches {
 public:
  // The value is read at each call, so a test can change it while the switches stay installed.
  bool UsePhysDoors() const override { return on; }
  bool on = false;
};

// The house's collision on its skeleton: the front door's bone carries a
// static object that turns with the door as it opens, unless the doors are
// physical (their bodies move themselves then).
TEST_F(HouseDoorsTest, TheDoorsCollisionFollowsItsOpeningUnlessDoorsArePhysical) {
  SwitchedPhysicsDoors doors;
  InstallEngineSwitches(&doors);
  zrn::BulletManager manager;
  std::unique_ptr<zrn::PhysicsWorld> world = manager.CreateWorld("");
  auto& bullet = static_cast<zrn::BulletWorld&>(*world);
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(0.4f, 1.1f, 0.05f));
  for (const bool physical : {false, true}) {
    doors.on = physical;
    Building* const house = House();
    ASSERT_NE(house, nullptr);
    const int32_t bone = house->FindSkeletonBone("door");
    ASSERT_GE(bone, 0);
    const int32_t bones = house->GetShape()->skeletonSource->BoneCount();
    zrn::BulletSkeletonController* const skeleton = bullet.CreateSkeletonController(house, bones);
    ASSERT_NE(skeleton, nullptr);
    zrn::GeometryElement element;
    element.shape = box;
    element.layerMask = 0x3;
    ASSERT_TRUE(skeleton->CreateBoneObject(&element, 1, bone));
    // Brings the bone's object to the door's place before the closed pose is read. Otherwise the
    // comparison would start from wherever the object was created.
    skeleton->UpdateTransforms(*world);
    zrn::BulletController* const leaf = skeleton->Child(bone);
    ASSERT_NE(leaf, nullptr);
    const Matrix4 closed = leaf->GetTransform();

    house->OpenDoor(0);
    Settle(*house);
    ASSERT_NEAR(Current(*house, 0), 1.0f, 1e-4f);
    const Matrix4 open = leaf->GetTransform();
    // The leaf turns about the door's vertical hinge: its direction swings.
    const float turned = (open.orientation.Direction() - closed.orientation.Direction()).Size();
    // The phase reached 1 in both passes, so the door's animation ran either way. What differs is
    // whether it was handed on to the collision.
    if (physical) {
      EXPECT_NEAR(turned, 0.0f, 1e-5f) << "physical doors are moved by their bodies";
    } else {
      // The difference of two unit directions is 2 sin(angle / 2) long, so 0.5 stands for a turn
      // of about 29 degrees and a quarter turn would give about 1.41.
      EXPECT_GT(turned, 0.5f) << "the collision follows the opened door";
      house->CloseDoor(0);
      Settle(*house);
      EXPECT_NEAR((leaf->GetTransform().orientation.Direction() - closed.orientation.Direction()).Size(), 0.0f, 1e-4f) << "and back";
    }
    // The house lives on in made_ until the fixture ends, but the world that made the controller
    // ends with this test. The link has to be cut here.
    house->SetPhysicsController(nullptr);
  }
  // Both passes share the one box, so it is destroyed after the loop, when no further bone object
  // will be made from it.
  manager.DestroyShape(box);
  InstallEngineSwitches(nullptr);
}

// Each door's hinge from the model: the bone its component is weighted to,
// swinging about the memory level's "Doors%i_axis" of its "Doors%i"
// selection.
TEST_F(HouseDoorsTest, EachDoorFindsItsHingeOnItsBone) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  struct Case {
    int32_t door;
    const char* bone;
    Vector3 from;
    Vector3 to;
  };
  const Case cases[] = {
      {0, "door", Vector3(-3.8f, 0.0f, -2.95f), Vector3(-3.8f, 2.2f, -2.95f)},
      {1, "door2", Vector3(0.05f, 0.0f, -1.0f), Vector3(0.05f, 2.2f, -1.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bone);
    const DoorConfig& door = *house->GetBuildingType()->GetDoor(c.door);
    ASSERT_EQ(door.hingeBones.size(), 1u);
    EXPECT_EQ(door.hingeBones[0], house->FindSkeletonBone(c.bone));
    // The hinge point is a place in the model and needs the shift to the model's centre. The axis
    // is the difference of two points, so the shift cancels out and it is compared as described,
    // 2.2 m long.
    EXPECT_LT((door.hingePoints[0] - Local(*house, c.from)).Size(), 1e-4f);
    EXPECT_LT((door.hingeAxes[0] - (c.to - c.from)).Size(), 1e-4f);
  }
}

// A world that offers nothing but its physics, which is enough for a house to build its bodies in.
// It does not own the physics world, so that one must outlive it.
class PhysicsHome final : public zrn::BaseWorld {
 public:
  explicit PhysicsHome(zrn::PhysicsWorld* physics) : physics_(physics) {}
  zrn::PhysicsWorld* Physics() const override { return physics_; }
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override { return nullptr; }

 private:
  zrn::PhysicsWorld* physics_;
};

// With "physDoors" the doors hang on hinges of their own bodies: they
// start free (open), a person's open action swings the front door away
// from them and only away, and closing drives it to its closed angle.
TEST_F(HouseDoorsTest, PhysicalDoorsSwingOnTheirHingesAwayFromThePerson) {
  SwitchedPhysicsDoors doors;
  // Switched on before the house is made, so that its doors are physical from the start and not
  // changed over halfway.
  doors.on = true;
  InstallEngineSwitches(&doors);
  BulletShapeMakers makers;
  ModelPhysicsLink* const previousLink = InstallModelPhysicsLink(&makers);
  const zrn::Engine engine(nullptr, "", 1 << 16);
  const zrn::test::TestMaterialTypes materialTypes;
  zrn::BulletManager manager;
  manager.RegisterGlobal();
  zrn::test::LoadTestMaterials(manager);
  std::unique_ptr<zrn::PhysicsWorld> world = manager.CreateWorld("");
  PhysicsHome home(world.get());
  static_cast<zrn::BulletWorld&>(*world).SetOwner(&home);
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  house->SetWorld(&home);
  // Takes the house out of the world on every way out, including the early return of a failed
  // ASSERT. It is declared after the physics world and its home, so it runs while both still
  // exist; the house itself lives on in made_.
  struct LeaveWorld {
    Building& house;
    zrn::PhysicsWorld& world;
    ~LeaveWorld() {
      world.RemoveBody(&house);
      house.SetWorld(nullptr);
    }
  } leave{*house, *world};
  // Needs the world set above, since the bodies and hinges are made in that world's physics.
  house->CreateStaticPhysics();
  ASSERT_TRUE(house->GetPhysicsController() != nullptr &&
              house->GetPhysicsController()->IsKindOf(&zrn::BulletSkeletonController::kTypeInfo));
  for (int32_t door = 0; door < 2; ++door) {
    EXPECT_NE(house->DoorHinge(door, 0), nullptr) << door;
    // physOpen holds the door's state here in place of an animation phase. It is 1 from the start,
    // and IsDoorOpen follows it.
    EXPECT_EQ(house->GetDoorState(door)->physOpen, 1) << door;
    EXPECT_TRUE(house->IsDoorOpen(door)) << door;
  }
  zrn::PhysicsJoint* const hinge = house->DoorHinge(0, 0);
  ASSERT_NE(hinge, nullptr);
  const auto run = [&](float seconds) {
    // Fixed steps of a thirtieth of a second, so run(2.0f) is 60 steps and each run goes on from
    // the angle the last one left.
    for (int frame = 0; frame < static_cast<int>(seconds * 30.0f); ++frame) world->Advance(1.0f / 30.0f);
    return hinge->HingeAngle();
  };
  const auto perform = [&](int32_t type, EntityAI* person) {
    house->PerformAction(ActionHouseDoor(type, house, 0), person);
  };
  const Ref<EntityAI> outside = PersonAt(*house, kOutsideFrontDoor);
  const Ref<EntityAI> inside = PersonAt(*house, kBetweenDoors);
  const Vector3 placed = house->GetVisualState().Position();

  const auto limits = [&] {
    auto& bt = static_cast<btHingeConstraint&>(static_cast<zrn::BulletJoint&>(*hinge).Constraint());
    // Each reading also checks that the action has switched the hinge's motor on, with its impulse
    // capped at 10. Limits alone would leave the door hanging loose between them.
    EXPECT_TRUE(bt.getEnableAngularMotor());
    EXPECT_FLOAT_EQ(bt.getMaxMotorImpulse(), 10.0f);
    return std::pair<float, float>(bt.getLowerLimit(), bt.getUpperLimit());
  };

  // The door swings out of the house: from outside it is held where it is.
  perform(building_action::kOpenHouseDoor, outside.Get());
  // An upper limit this close to the starting angle leaves the motor no room, so two seconds of
  // driving move the door less than 0.01.
  EXPECT_NEAR(limits().second, 0.001f, 1e-4f);
  EXPECT_LT(std::fabs(run(2.0f)), 0.01f);
  // From inside it swings out, locked or not.
  perform(building_action::kOpenHouseDoorLocked, inside.Get());
  // The limit is pi less 0.001, which frees the whole swing. The locked variant of the action
  // opens the door as well, so it is the side the person stands on that decides.
  EXPECT_NEAR(limits().second, 3.1405928f, 1e-4f);
  const float opened = run(2.0f);
  EXPECT_GT(opened, 0.05f);
  EXPECT_GT(run(1.0f), opened) << "and keeps opening";
  EXPECT_EQ(house->GetDoorState(0)->physOpen, 1);
  EXPECT_LT((house->GetVisualState().Position() - placed).Size(), 1e-4f) << "the house stays where it stands";

  // Closing bands the hinge between where it stands and the closed angle
  // (a door short of it would otherwise hang free and run on through it),
  // and drives it there.
  const float from = hinge->HingeAngle();
  // The closed angle is pi / 2, about 1.571. The door must still be short of it, or the checks
  // below for a drive upwards would mean nothing.
  ASSERT_LT(from, 1.5f);
  perform(building_action::kCloseHouseDoor, inside.Get());
  const auto [low, high] = limits();
  EXPECT_NEAR(low, from - 0.001f, 1e-3f);
  // The closed angle plus 0.001, as the lower limit is the present angle less 0.001. The band is
  // never empty, even for a door already at its goal.
  EXPECT_NEAR(high, 1.5717964f, 1e-4f);
  // The state changes when the action is performed, while the leaf still has its way to go.
  EXPECT_EQ(house->GetDoorState(0)->physOpen, 0);
  EXPECT_FALSE(house->IsDoorOpen(0));
  const float later = run(1.0f);
  EXPECT_GT(later, from) << "toward the closed angle";
  // The solver may let a moving body run slightly over a joint limit, hence the margin of 0.05.
  EXPECT_LT(later, high + 0.05f);
  // A script's close does nothing to a physical door.
  house->OpenDoor(1);
  house->CloseDoor(1);
  EXPECT_EQ(house->GetDoorState(1)->physOpen, 1);

  InstallModelPhysicsLink(previousLink);
  InstallEngineSwitches(nullptr);
}

TEST_F(HouseDoorsTest, APersonIsOfferedOnlyTheDoorsInReachInTheirState) {
  Building* const house = House();
  ASSERT_NE(house, nullptr);
  auto doorOffers = [&](EntityAI* person) {
    std::vector<std::pair<int32_t, int32_t>> found;  // type, door
    for (const UIAction& offer : Offers(*house, person)) {
      // Other actions of the house fail this cast and are left out, so the lists below hold door
      // actions alone.
      const auto* const door = dynamic_cast<const ActionHouseDoor*>(offer.action.Get());
      if (door != nullptr) found.emplace_back(door->Type(), door->Index());
    }
    return found;
  };
  const Ref<EntityAI> outside = PersonAt(*house, kOutsideFrontDoor);
  using Offer = std::vector<std::pair<int32_t, int32_t>>;
  // The door is shut and unlocked, so opening is the one thing offered. The closet door is out of
  // reach from here and must not appear.
  EXPECT_EQ(doorOffers(outside.Get()), (Offer{{building_action::kOpenHouseDoor, 0}}));
  house->OpenDoor(0);
  EXPECT_EQ(doorOffers(outside.Get()), (Offer{{building_action::kCloseHouseDoor, 0}}));
  // Force is needed because the door stands open. It ends up shut and locked, which turns the
  // offer into the locked variant of opening.
  house->Lock(0, true);
  EXPECT_EQ(doorOffers(outside.Get()), (Offer{{building_action::kOpenHouseDoorLocked, 0}}));
  house->Unlock(0);

  // Between both doors, the second ranks 0.001 lower.
  const Ref<EntityAI> inside = PersonAt(*house, kBetweenDoors);
  std::vector<UIAction> offers;
  for (UIAction& offer : Offers(*house, inside.Get())) {
    if (offer.action->Type() >= building_action::kOpenHouseDoor) offers.push_back(std::move(offer));
  }
  ASSERT_EQ(offers.size(), 2u);
  // The small step in priority gives two doors in reach a fixed order, with the lower door index
  // first.
  EXPECT_NEAR(offers[0].priority - offers[1].priority, 0.001f, 1e-6f);

  AutoArray<RString> texts;
  EXPECT_TRUE(house->GetActionTexts(texts, *offers[1].action, inside.Get()));
  ASSERT_EQ(texts.Size(), 1);
  // The text is the door's displayName, so a player between two doors can tell the offers apart.
  EXPECT_STREQ(texts[0].CStr(), "Closet door");
}

TEST_F(HouseDoorsTest, TheServerPerformsOnlyTheDoorActionItOffersThatPersonNow) {
  // A house placed later: the actions' links reach it without a landscape.
  Building* const house = House("Land_house", 77);
  ASSERT_NE(house, nullptr);
  const Ref<EntityAI> near = PersonAt(*house, kOutsideFrontDoor);
  // The same line as the near person but 50 m further out, so distance is the only thing that
  // differs in the first refusal.
  const Ref<EntityAI> far = PersonAt(*house, Vector3(-3.4f, 0.0f, -54.0f));
  auto request = [&](int32_t type, int32_t door) { return ActionHouseDoor(type, house, door).ToRequest(); };
  EntityActionRequests& requests = TheEntityActionRequests();
  struct Refusal {
    const char* what;
    EntityAI* person;
    int32_t type;
    int32_t door;
  };
  // Each request is well formed and fails for one reason of its own: reach, a missing door, the
  // wrong state, or an action not on offer. The server must hold it against what it would offer
  // that person at this moment.
  const Refusal refusals[] = {
      {"a door 50 m away", far.Get(), building_action::kOpenHouseDoor, 0},
      {"a door the house lacks", near.Get(), building_action::kOpenHouseDoor, 5},
      {"closing a closed door", near.Get(), building_action::kCloseHouseDoor, 0},
      {"locking without the lock action offered", near.Get(), building_action::kLockHouseDoor, 0},
  };
  for (const Refusal& r : refusals) {
    // The count is taken anew for each case, so every refusal must add exactly one, and the checks
    // after it make sure that the door was left alone.
    const int64_t before = requests.Refused();
    EXPECT_FALSE(requests.Start(2, r.person, request(r.type, r.door), house)) << r.what;
    EXPECT_EQ(requests.Refused(), before + 1) << r.what;
    EXPECT_FALSE(house->IsDoorOpen(0)) << r.what;
    EXPECT_FALSE(house->GetDoorState(0)->Locked()) << r.what;
  }
  // Near person, existing door, matching state: this is the request the house does offer. It shows
  // that the refusals above came from their stated reasons and not from the way requests are built
  // here.
  EXPECT_TRUE(requests.Start(2, near.Get(), request(building_action::kOpenHouseDoor, 0), house));

  EXPECT_TRUE(house->IsDoorOpen(0));
}

}  // namespace
