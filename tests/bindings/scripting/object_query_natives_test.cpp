// The object query natives over plain objects and entities: named points
// by level order, reach, the inventory tree's locks, deletion by network
// role, model space, the economy's ids and slot names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "entities/entity.h"
#include "bindings/scripting/game_defines.h"
#include "bindings/scripting/native_network.h"
#include "bindings/scripting/object_query_natives.h"
#include "bindings/scripting/script_navigation.h"
#include "bindings/scripting/script_object_services.h"
#include "models/lod_shape.h"
#include "objects/object_variants.h"
#include "src/script/vm/weak_ptr.h"
#include "tools/model_builder/model_builder.h"
#include "tests/bindings/scripting/counted_reference.h"

namespace game::object_query_natives_test {
namespace {

// The turn is about the vertical axis and given in degrees: 90 becomes 90 * 3.14159265 / 180,
// about 1.5708 radians.
Matrix4 Placed(const Vector3& position, float yawDegrees = 0) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  transform.orientation.SetRotationY(yawDegrees * 3.14159265f / 180.0f);
  return transform;
}

// An entity of the kind asked for, placed where asked.
class KindEntity final : public Entity {
 public:
  explicit KindEntity(NetworkObjectKind kind, const Vector3& position = {})
      : Entity(nullptr, nullptr, CreationRecord{}), kind_(kind) {
    SetTransform(Placed(position));
  }
  // The chosen kind is added to whatever Entity already answers, so one class can play a person, a
  // bag, an item or a vehicle, depending on the constructor argument.
  bool IsKindOf(NetworkObjectKind kind) const override { return kind == kind_ || Entity::IsKindOf(kind); }

 private:
  NetworkObjectKind kind_;
};

class FakeServices final : public ScriptObjectServices {
 public:
  bool IsCar(const Object&) override { return false; }
  // Objects are matched by address, and parents are not looked at. Climbing the hierarchy is left
  // to the code being tested.
  bool IsInventoryLocked(const Object& entity) override {
    for (const Object* object : locked)
      if (object == &entity) return true;
    return false;
  }
  bool GuardsItsItems(const Object& person) override {
    for (const Object* object : guarding)
      if (object == &person) return true;
    return false;
  }
  Object* EntityByPersistentId(uint64_t key) override {
    // The key is noted even when nothing is found, so a test can check how it was put together
    // without having an entity for it.
    asked.push_back(key);
    return found;
  }
  std::vector<const Object*> locked;
  std::vector<const Object*> guarding;
  std::vector<uint64_t> asked;
  Object* found = nullptr;
};

class FakeNetwork final : public NativeNetwork {
 public:
  bool IsServer() override { return server; }
  // Only the name is kept; the phase is dropped, so these tests say nothing about the value that
  // is sent.
  void SendAnimationPhase(const Object&, const std::string& name, float) override { sent.push_back(name); }
  // A test starts out as the server and has to clear this flag to act as a client.
  bool server = true;
  std::vector<std::string> sent;
};

using game::test::Counted;

class ObjectQueryTest : public ::testing::Test {
 protected:
  ObjectQueryTest() {
    // The fakes replace whatever was installed, and the destructor puts that back before the
    // members are destroyed.
    previousServices_ = InstallScriptObjectServices(&services_);
    previousNetwork_ = InstallNativeNetwork(&network_);
  }
  ~ObjectQueryTest() override {
    InstallScriptObjectServices(previousServices_);
    InstallNativeNetwork(previousNetwork_);
  }
  FakeServices services_;
  FakeNetwork network_;
  ScriptObjectServices* previousServices_ = nullptr;
  NativeNetwork* previousNetwork_ = nullptr;
};

TEST_F(ObjectQueryTest, NamedPointsComeFromTheFirstLevelThatHasThem) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [
        {"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]},
        {"resolution": "memory", "points": {"both": [1, 0, 0]}},
        {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}],
         "points": {"both": [2, 0, 0], "geo": [0, 1, 0]}},
        {"resolution": "firegeometry", "points": {"hinge": [0, 2, 3], "geo": [5, 5, 5]}},
        {"resolution": "hitpoints", "points": {"last": [0, 0, 4]}}
      ]})",
      "structures\\points.p3d", error);
  // The model is read below, so a failed build has to end the test here, with the builder's own
  // message.
  ASSERT_TRUE(model) << error;
  Ref<Object> object(new ObjectPlain(model.Get(), {}));
  struct Case {
    const char* name;
    Vector3 expected;
  };
  // The points overlap on purpose. "both" is in the memory and geometry levels and memory wins
  // with (1, 0, 0); "geo" is in geometry and fire geometry and geometry wins with (0, 1, 0).
  // Asking for "GEO" also shows that case does not matter. An unknown or empty name gives zero.
  const Case cases[] = {{"both", {1, 0, 0}}, {"GEO", {0, 1, 0}},   {"hinge", {0, 2, 3}},
                        {"last", {0, 0, 4}}, {"nowhere", {0, 0, 0}}, {"", {0, 0, 0}}};
  for (const Case& c : cases) {
    // The builder moves the model's points about its bounding centre.
    const bool named = c.expected.SquaredSize() > 0;
    // An expected zero stands for "not found" and is not shifted. A named point at the origin
    // could therefore not be tested with this table.
    const Vector3 expected = named ? c.expected - model->boundingCenter : c.expected;
    const Vector3 found = SelectionPosition(*object, c.name);
    EXPECT_FLOAT_EQ(found.x, expected.x) << c.name;
    EXPECT_FLOAT_EQ(found.y, expected.y) << c.name;
    EXPECT_FLOAT_EQ(found.z, expected.z) << c.name;
  }
}

TEST_F(ObjectQueryTest, ReachIsHalfAMetreAheadWithinOneMetreAcrossAndTwoAndAHalfInAll) {
  // The person stands at the origin facing north: the reach centre is
  // (0, 0, 0.5).
  Ref<Object> person(new ObjectPlain(nullptr, {}));
  person->SetTransform(Placed({0, 0, 0}));
  struct Case {
    Vector3 at;
    bool reachable;
  };
  // Both limits are measured from the reach centre. A height of 2.4 passes, since 5.76 is below
  // 6.25, and z = 1.4 passes at 0.9 m across. Exactly 1 m is already too far, so the limit itself
  // does not count as within reach.
  const Case cases[] = {
      {{0.9f, 0, 0.5f}, true},     {{0.9f, 2.6f, 0.5f}, false},  // 0.81 + 6.76 is not below 6.25
      {{0, 2.4f, 0.5f}, true},     {{1.0f, 0, 0.5f}, false},    // exactly 1 m across
      {{0, 0, 1.4f}, true},        {{0, 0, -0.5f}, false},      // behind: 1 m from the centre
  };
  for (const Case& c : cases) {
    Ref<Object> object(new ObjectPlain(nullptr, {}));
    object->SetTransform(Placed(c.at));
    EXPECT_EQ(IsObjectAccessible(*object, *person), c.reachable) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
  // An item is reached where its topmost parent stands.
  Ref<KindEntity> holder(new KindEntity(NetworkObjectKind::Transport, {0, 0, 9}));
  // On its own the item would stand right at the reach centre. Its holder is 8.5 m away from that
  // centre, and this is what makes the item unreachable.
  Ref<KindEntity> item(new KindEntity(NetworkObjectKind::InventoryItem, {0, 0, 0.5f}));
  item->SetHierarchyParent(holder.Get());
  EXPECT_FALSE(IsObjectAccessible(*item, *person));
  item->SetHierarchyParent(nullptr);
}

TEST_F(ObjectQueryTest, TheInventoryTreeIsLockedByLocksVehiclesAndGuardingPeople) {
  Ref<KindEntity> asker(new KindEntity(NetworkObjectKind::Person));
  Ref<KindEntity> carrier(new KindEntity(NetworkObjectKind::Person));
  Ref<KindEntity> bag(new KindEntity(NetworkObjectKind::EntityAI));
  Ref<KindEntity> item(new KindEntity(NetworkObjectKind::InventoryItem));
  // The chain is item, bag, carrier, so a lock on the bag can only be found by climbing from the
  // item.
  item->SetHierarchyParent(bag.Get());
  bag->SetHierarchyParent(carrier.Get());

  // A dead or unconscious carrier guards nothing.
  EXPECT_FALSE(IsInventoryTreeLocked(*item, asker.Get()));
  services_.locked = {item.Get()};
  EXPECT_TRUE(IsInventoryTreeLocked(*item, asker.Get())) << "the item's own lock";
  services_.locked = {bag.Get()};
  EXPECT_TRUE(IsInventoryTreeLocked(*item, asker.Get())) << "a lock further up";
  services_.locked.clear();
  services_.guarding = {carrier.Get()};
  EXPECT_TRUE(IsInventoryTreeLocked(*item, asker.Get())) << "a living carrier";
  // The carrier is still listed as guarding here. What changes the answer is that the person
  // asking is the carrier.
  EXPECT_FALSE(IsInventoryTreeLocked(*item, carrier.Get())) << "the carrier's own items";
  services_.guarding.clear();

  Ref<KindEntity> car(new KindEntity(NetworkObjectKind::Transport));
  // The bag moves from the person to the vehicle. Both lists are empty by now and the fake's IsCar
  // says no, so the lock can only come from the entity being of the Transport kind.
  bag->SetHierarchyParent(car.Get());
  EXPECT_TRUE(IsInventoryTreeLocked(*item, asker.Get())) << "inside an intact vehicle";
  car->SetDamageRaw(1.0f);
  EXPECT_FALSE(IsInventoryTreeLocked(*item, asker.Get())) << "a wreck locks nothing";
  // The links are undone before the references go, so that no parent is released while a child
  // still points to it.
  item->SetHierarchyParent(nullptr);
  bag->SetHierarchyParent(nullptr);
}

TEST_F(ObjectQueryTest, AClientDeletesOnlyObjectsWithoutANetworkId) {
  struct Case {
    bool server;
    NetworkId id;
    bool deleted;
  };
  // A default NetworkId stands for an object known only locally. The client may delete that one
  // but not the object with an id, while the server may delete even with an id.
  const Case cases[] = {{false, NetworkId(2, 40), false},
                        {false, NetworkId(), true},
                        {true, NetworkId(2, 41), true}};
  for (const Case& c : cases) {
    network_.server = c.server;
    Ref<KindEntity> entity(new KindEntity(NetworkObjectKind::EntityAI));
    entity->SetKind(ObjectKind::Vehicle);
    entity->SetNetworkId(c.id);
    Counted cell(entity.Get());
    void* arguments[] = {cell.Cell()};
    NativeObjectDelete(nullptr, arguments, nullptr);
    // Deleting sets a mark on the entity instead of destroying it at once, and the test's own
    // reference keeps it readable here.
    EXPECT_EQ(entity->IsMarkedDeleted(), c.deleted) << c.server << " " << c.id.creator;
  }
}

TEST_F(ObjectQueryTest, AnimationPhasesReachTheServerFromAClientOnly) {
  Ref<KindEntity> door(new KindEntity(NetworkObjectKind::EntityAI));
  Counted cell(door.Get());
  const char* name = "DoorsMain";
  float phase = 1;
  // The order is object, name, phase. The name goes in as the address of its char pointer, the
  // phase as the address of the float.
  void* arguments[] = {cell.Cell(), &name, &phase};
  NativeObjectSetAnimationPhase(nullptr, arguments, nullptr);
  EXPECT_TRUE(network_.sent.empty()) << "a local object on the server";
  // The list is not cleared between the steps, so the counts add up: none for the server's local
  // object, one after it has an id with creator 1, two after the client's call.
  door->SetNetworkId(NetworkId(1, 7));
  NativeObjectSetAnimationPhase(nullptr, arguments, nullptr);
  EXPECT_EQ(network_.sent.size(), 1u) << "a static map object goes to the clients too";
  network_.server = false;
  door->SetNetworkId(NetworkId(2, 8));
  NativeObjectSetAnimationPhase(nullptr, arguments, nullptr);
  ASSERT_EQ(network_.sent.size(), 2u);
  EXPECT_EQ(network_.sent.back(), "DoorsMain");
}

TEST_F(ObjectQueryTest, ModelSpaceRoundTripsAndANullObjectGivesZero) {
  Ref<Object> object(new ObjectPlain(nullptr, {}));
  object->SetTransform(Placed({100, 5, -20}, 90));
  Counted cell(object.Get());
  float model[3] = {1, 2, 3};
  float* modelCell = model;
  float world[3] = {};
  float back[3] = {};
  void* toWorld[] = {cell.Cell(), &modelCell};
  zrn::Variable result;
  result.value.p = world;
  NativeObjectModelToWorld(nullptr, toWorld, &result);
  // The expected point comes from the object's own transform. Only the height is known outright: a
  // turn about the vertical axis leaves it alone, so it is 5 + 2 = 7.
  const Vector3 expected = object->GetVisualState().Transform().TransformPoint(Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(world[0], expected.x);
  EXPECT_FLOAT_EQ(world[1], 7);
  // Without the turn x would be 100 + 1 = 101, so this catches a native that only adds the
  // position.
  EXPECT_NE(world[0], 101) << "the orientation turns the point";
  float* worldCell = world;
  void* toModel[] = {cell.Cell(), &worldCell};
  // The same variable is pointed at another buffer, so the world point survives as the input of
  // the way back.
  result.value.p = back;
  NativeObjectWorldToModel(nullptr, toModel, &result);
  EXPECT_NEAR(back[0], 1, 1e-4f);
  EXPECT_NEAR(back[1], 2, 1e-4f);
  EXPECT_NEAR(back[2], 3, 1e-4f);

  void* null = nullptr;
  // The cell exists but holds a null object. The result still points at the buffer with roughly
  // (1, 2, 3) in it, so the zeros below must have been written by this call.
  void* none[] = {&null, &modelCell};
  NativeObjectModelToWorld(nullptr, none, &result);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[2], 0);
}

TEST_F(ObjectQueryTest, PersistentIdsJoinTheTwoHalvesUnsigned) {
  // As an unsigned half, -1 is 0xFFFFFFFF, and 2 shifted up by 32 bits makes 0x2FFFFFFFF. If the
  // low half were widened with its sign, its upper bits would all be set and the 2 would be lost.
  int32_t low = -1;
  int32_t high = 2;
  void* arguments[] = {&low, &high};
  zrn::Variable result;
  NativeGetEntityByPersitentID(nullptr, arguments, &result);
  ASSERT_EQ(services_.asked.size(), 1u);
  EXPECT_EQ(services_.asked[0], 0x2FFFFFFFFull);
  InstallScriptObjectServices(nullptr);
  // The result starts out non-null, so the null checked below is the native's answer and not a
  // leftover.
  result.value.p = &low;
  NativeGetEntityByPersitentID(nullptr, arguments, &result);
  EXPECT_EQ(result.value.p, nullptr) << "no economy yet";
}

class OneSlot final : public InventorySlotEnumeration {
 public:
  // The comparison is exact, so "Body" finds its slot only if the native lowers the name before
  // asking.
  int32_t SlotId(std::string_view lowerCaseName) const override { return lowerCaseName == "body" ? 7 : -1; }
};

TEST_F(ObjectQueryTest, SlotNamesAreLookedUpInLowerCase) {
  OneSlot slots;
  const InventorySlotEnumeration* const previous = InstallInventorySlotEnumeration(&slots);
  for (const char* name : {"Body", "BODY", "body"}) {
    void* arguments[] = {&name};
    zrn::Variable result;
    NativeGetInventorySlot(nullptr, arguments, &result);
    EXPECT_EQ(result.value.i, 7) << name;
  }
  const char* unknown = "Hands";
  void* arguments[] = {&unknown};
  zrn::Variable result;
  NativeGetInventorySlot(nullptr, arguments, &result);
  // A name the enumeration does not know comes back as -1, the same value the enumeration gave.
  EXPECT_EQ(result.value.i, -1);
  // The enumeration is a local of this test and must be uninstalled before it goes out of scope.
  InstallInventorySlotEnumeration(previous);
}


class RecordingMesh final : public ScriptNavigationMesh {
 public:
  bool Present() override { return true; }
  bool UpdateRegion(const Vector3&, const Vector3&) override { return true; }
  // Only the animation's name is kept, in order of arrival, which is enough to see which
  // animations were passed on.
  void AnimationChanged(const Object&, const char* animation, const Vector3&) override { doors.push_back(animation); }
  std::vector<std::string> doors;
};

TEST_F(ObjectQueryTest, DoorAnimationsTellTheNavigationMesh) {
  RecordingMesh mesh;
  ScriptNavigationMesh* const previous = InstallScriptNavigationMesh(&mesh);
  Ref<KindEntity> house(new KindEntity(NetworkObjectKind::EntityAI));
  Counted cell(house.Get());
  float phase = 1;
  for (const char* name : {"DoorsMain", "hatch", "Dvere_1", "VRATA", "window_door"}) {
    void* arguments[] = {cell.Cell(), &name, &phase};
    NativeObjectSetAnimationPhase(nullptr, arguments, nullptr);
  }
  // "hatch" is missing, so not every animation is passed on. "VRATA" shows that upper case is
  // accepted, and "window_door" that the telling part need not be at the start of the name. The
  // names arrive as they were given, without being lowered.
  EXPECT_EQ(mesh.doors, (std::vector<std::string>{"DoorsMain", "Dvere_1", "VRATA", "window_door"}));
  InstallScriptNavigationMesh(previous);
}

}  // namespace
}  // namespace game::object_query_natives_test
