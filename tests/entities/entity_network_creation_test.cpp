/*
 * Drives NetworkMessageCreateVehicle from filled-in fields to a finished entity and checks what
 * the entity and the test world took from it. Each test sets message fields and calls
 * CreateEntityWith, which asks a callback for the bare entity and then gives it its identity,
 * transform, list and name. The callback belongs to the test, so it chooses between a plain Entity
 * and an EntityAI. The world's added and bound lists record the effects outside the entity.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_messages.h"
#include "network/formats/network_simple_object.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::CountedType;
using entities_test::EntityTest;

class NetworkCreationTest : public EntityTest {
 protected:
  // Plays the receiving side: RecordToObject moves the message's fields into the entity. The
  // callback notes each request as "type|shape", so a test can tell what was asked for, or that
  // creation stopped before asking.
  Ref<Entity> Create(NetworkMessageCreateVehicle& message) {
    NetworkMessageContext context(&message, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    return message.CreateEntityWith(context, [this](const RString& type, const RString& shape) {
      requested.push_back(std::string(type.CStr()) + "|" + shape.CStr());
      return Ref<Entity>(new Entity(nullptr, type_.Get(), CreationRecord{}));
    });
  }
  std::vector<std::string> requested;
  // Held by the fixture because the entities get it as a raw pointer; it outlives those a test
  // body creates.
  const Ref<CountedType> type_{new CountedType};
};

TEST_F(NetworkCreationTest, TheListCodePutsTheEntityIntoItsWorldList) {
  struct Case {
    int32_t list;
    int32_t moveOutState;
    bool disabled;
    std::vector<EntityWorldList> lists;
    bool created;
    // Null means that the log is not checked for this row, not that it must be empty.
    const char* logged;
  };
  // Code 5 leaves the choice to the other fields: a move-out state of 2 gives OutVehicles,
  // disabled simulation gives Static, and neither gives an entity in no list. Code 2 lands in the
  // same list as code 6 but also logs a message. Code 8 yields no entity.
  const Case cases[] = {
      {0, 0, false, {EntityWorldList::Vehicles}, true, nullptr},
      {1, 0, false, {EntityWorldList::Animals}, true, nullptr},
      {2, 0, false, {EntityWorldList::SlowVehicles}, true, "Network building creation not supported."},
      {3, 0, false, {EntityWorldList::Cloudlets}, true, nullptr},
      {4, 0, false, {EntityWorldList::FastVehicles}, true, nullptr},
      {5, 0, false, {}, true, nullptr},
      {5, 2, false, {EntityWorldList::OutVehicles}, true, nullptr},
      {5, 0, true, {EntityWorldList::Static}, true, nullptr},
      {6, 0, false, {EntityWorldList::SlowVehicles}, true, nullptr},
      {7, 0, false, {EntityWorldList::Secondary}, true, nullptr},
      {8, 0, false, {}, false, "Bad list type"},
  };
  for (const Case& c : cases) {
    // The world is shared by all rows, so entries of the row before would spoil the comparison.
    world_.added.clear();
    NetworkMessageCreateVehicle message;
    message.list = c.list;
    message.moveOutState = c.moveOutState;
    message.simulationIsDisabled = c.disabled;
    const Ref<Entity> entity = Create(message);
    EXPECT_EQ(entity != nullptr, c.created) << c.list;
    EXPECT_EQ(world_.added, c.lists) << c.list;
    if (c.logged != nullptr) {
      EXPECT_TRUE(Logged(c.logged)) << c.list;
    }
    // The rejected code gave no entity, and the checks below dereference it.
    if (entity == nullptr) continue;
    EXPECT_EQ(entity->HierState() == Entity::kCarried, c.moveOutState != 0) << c.list;
    EXPECT_EQ(entity->SimulationDisabled(), c.disabled) << c.list;
  }
}

TEST_F(NetworkCreationTest, TheEntityTakesTheSentIdentityTransformAndName) {
  NetworkMessageCreateVehicle message;
  message.objectCreator = 7;
  message.objectId = 42;
  message.type = "TestBox";
  message.shape = "box.p3d";
  message.position = {10, 2, 30};
  message.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  message.hierParent = {9, 99};
  message.varName = "crate_1";
  // Lets the world take the name, so that the binding depends on the message alone.
  world_.bindable = true;
  const Ref<Entity> entity = Create(message);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(requested, std::vector<std::string>{"TestBox|box.p3d"});
  EXPECT_EQ(entity->GetNetworkId(), NetworkId(7, 42));
  EXPECT_FALSE(entity->IsLocal());
  EXPECT_EQ(entity->CurrentState().Position(), Vector3(10, 2, 30));
  // Compared exactly: the axes arrive unchanged, with no rounding through another form of
  // rotation.
  EXPECT_EQ(entity->CurrentState().Orientation(), message.orientation);
  // The receiver knows no object 9:99.
  EXPECT_EQ(entity->HierParent(), nullptr);
  EXPECT_EQ(world_.bound, std::vector<std::string>{"crate_1"});
}

TEST_F(NetworkCreationTest, ABadNameOrAnAIIndexIsNotTaken) {
  NetworkMessageCreateVehicle message;
  // The world would bind a name here, so the text itself must be what stops it. The entity is
  // still created, only without the name.
  message.varName = "player; deleteVehicle x";
  // An index of 0 asks for an AI entity while the callback makes a plain one; that is logged and
  // does not stop the creation.
  message.idVehicle = 0;
  world_.bindable = true;
  const Ref<Entity> entity = Create(message);
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(world_.bound.empty());
  EXPECT_TRUE(Logged("NonAI vehicle where AI expected - "));

  NetworkMessageCreateVehicle taken;
  taken.varName = "existing";
  // Now the name is well formed and the world refuses it, which again costs only the name.
  world_.bindable = false;
  const Ref<Entity> second = Create(taken);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(world_.bound.empty());
}

TEST_F(NetworkCreationTest, AnAIEntityInTheWorldLiesOnTheGroundWhereItWasSent) {
  const Ref<EntityAIType> aiType(new EntityAIType(ParamEntryPtr()));
  // Same path as Create, except that the callback makes an EntityAI, the kind that has an
  // inventory location.
  const auto createAI = [&](NetworkMessageCreateVehicle& message) {
    NetworkMessageContext context(&message, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    return message.CreateEntityWith(context, [&](const RString&, const RString&) {
      return Ref<Entity>(new EntityAI(nullptr, aiType.Get(), CreationRecord{}));
    });
  };
  NetworkMessageCreateVehicle dropped;
  dropped.position = {4, 1, 9};
  dropped.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  const Ref<Entity> item = createAI(dropped);
  // Carried (no list) it lies nowhere; a plain entity has no location.
  NetworkMessageCreateVehicle carried;
  carried.list = 5;
  const Ref<Entity> held = createAI(carried);
  NetworkMessageCreateVehicle plain;
  const Ref<Entity> box = Create(plain);

  ASSERT_NE(item, nullptr);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(box, nullptr);
  // The cast holds because createAI's callback made this object as an EntityAI.
  const InventoryLocation& ground = static_cast<EntityAI&>(*item).CurrentLocation();
  EXPECT_EQ(ground.type, InventoryPlace::kGround);
  EXPECT_EQ(ground.item.Get(), item.Get());
  EXPECT_EQ(ground.parent.Get(), nullptr);
  EXPECT_EQ(ground.slot, -1);
  EXPECT_EQ(ground.row, -1);
  EXPECT_EQ(ground.pos, Vector3(4, 1, 9));
  // A quarter turn about the vertical axis.
  const Quaternion turn = ground.dir;
  // A quarter turn has a half angle of 45 degrees, so y and w are both sqrt(0.5), about 0.7071, in
  // size. The sign is dropped because a quaternion and its negative describe the same rotation.
  EXPECT_NEAR(std::fabs(turn.y), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(std::fabs(turn.w), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(turn.x, 0.0f, 1e-6f);
  EXPECT_NEAR(turn.z, 0.0f, 1e-6f);
  EXPECT_EQ(static_cast<EntityAI&>(*held).CurrentLocation().type, InventoryPlace::kUnknown);
}

TEST_F(NetworkCreationTest, ANonFiniteTransformCreatesNothing) {
  NetworkMessageCreateVehicle message;
  // One bad cell is enough. The request list stays empty, so the transform is checked before the
  // callback is asked for an entity.
  message.orientation.m[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Create(message), nullptr);
  EXPECT_TRUE(requested.empty());
}

}  // namespace
