/*
 * Checks how objects of the world are turned into the records that spawn scoring works with: a
 * kind, a position and a box in world space. AddNearObject either appends one record to a NearObj
 * and returns true, or skips the object and returns false. The tests build objects from one shared
 * fixture model, with or without a type, and vary their placement, type, kind or scale.
 */
#include "persistence/player_spawn_objects.h"

#include <gtest/gtest.h>

#include "objects/object_variants.h"
#include "tests/objects/object_fixtures.h"

namespace {

using objects_test::BuildModel;
using objects_test::CountingType;
using objects_test::Named;

// The fixture model: a box from (-1, 0, -1) to (1, 2, 1) with a geometry
// level.
class NearObjectTest : public ::testing::Test {
 protected:
  // The model may come back null, so the tests assert it before they build anything that reads its
  // bounds.
  NearObjectTest() : model_(BuildModel(Named("structures\\box.p3d"))) {}
  Ref<ObjectPlain> Plain() const { return Ref<ObjectPlain>(new ObjectPlain(model_.Get(), CreationRecord{})); }
  // The object is given the address of the type, so callers keep the type in a Ref of their own
  // for as long as the object is used.
  Ref<ObjectTyped> Typed(CountingType& type) const {
    return Ref<ObjectTyped>(new ObjectTyped(model_.Get(), &type, CreationRecord{}));
  }

  Ref<LODShape> model_;
};

TEST_F(NearObjectTest, TheWorldBoxIsTheModelsBoxTurnedAndMovedWithTheObject) {
  ASSERT_NE(model_, nullptr);
  const Ref<ObjectPlain> object = Plain();
  Matrix3 turn;
  turn.SetRotationY(0.5f * 3.14159265f);
  object->GetVisualState().SetOrientation(turn);
  object->GetVisualState().SetPosition(Vector3{10.0f, 5.0f, 20.0f});
  NearObj found;
  ASSERT_TRUE(AddNearObject(found, *object));
  ASSERT_EQ(found.Records().size(), 1u);
  const NearObj::Record& record = found.Records()[0];
  EXPECT_EQ(record.kind, SpawnObjectKind::kOther);
  EXPECT_EQ(record.position, (Vector3{10.0f, 5.0f, 20.0f}));
  // Bounds are taken from the model instead of written as numbers, so the expectations follow what
  // the model really carries.
  const Vector3 low = model_->minMax[0];
  const Vector3 high = model_->minMax[1];
  // A quarter turn about the vertical keeps the square footprint and the
  // height range.
  EXPECT_NEAR(record.boxMin.y, 5.0f + low.y, 1e-4f);
  EXPECT_NEAR(record.boxMax.y, 5.0f + high.y, 1e-4f);
  // A quarter turn swaps the horizontal axes, so the world box's width along x comes from the
  // model's extent along z, and the other way round.
  EXPECT_NEAR(record.boxMax.x - record.boxMin.x, high.z - low.z, 1e-4f);
  EXPECT_NEAR(record.boxMax.z - record.boxMin.z, high.x - low.x, 1e-4f);
  EXPECT_TRUE(found.InsideStructureOrOther(Vector3{10.0f, 6.0f, 20.0f}));
  EXPECT_EQ(found.OfKind(SpawnObjectKind::kOther).size(), 1u);
}

// The class name decides the kind, either the type's own, as for StreetLamp, or that of a parent,
// as for the farmer under ZombieBase and the house under BUILDING. A type matching none of these
// is sorted as other.
TEST_F(NearObjectTest, TypesSortObjectsIntoInfectedPlayersAndStructures) {
  ASSERT_NE(model_, nullptr);
  // Objects hold their types by reference count.
  const Ref<CountingType> zombieBase(new CountingType("ZombieBase", model_));
  const Ref<CountingType> zombie(new CountingType("ZmbM_Farmer", model_));
  zombie->SetParent(zombieBase.Get());
  const Ref<CountingType> building(new CountingType("BUILDING", model_));
  const Ref<CountingType> house(new CountingType("Land_House", model_));
  house->SetParent(building.Get());
  const Ref<CountingType> lamp(new CountingType("StreetLamp", model_));
  const Ref<CountingType> barrel(new CountingType("Barrel", model_));
  // Holds a bare pointer; the Refs above keep the types alive through the loop.
  struct Case {
    CountingType* type;
    bool player;
    SpawnObjectKind kind;
  };
  for (const Case c : {Case{zombie.Get(), false, SpawnObjectKind::kInfected},
                       Case{house.Get(), false, SpawnObjectKind::kStructure},
                       Case{lamp.Get(), false, SpawnObjectKind::kStructure},
                       Case{barrel.Get(), false, SpawnObjectKind::kOther},
                       // Only an entity with a brain can be a player's.
                       Case{barrel.Get(), true, SpawnObjectKind::kOther}}) {
    SCOPED_TRACE(c.type->GetClassName().CStr());
    const Ref<ObjectTyped> object = Typed(*c.type);
    NearObj found;
    const bool player = c.player;
    // The predicate answers whether an object is a player's. It says yes for the last barrel, yet
    // the kind stays other because the answer alone is not enough.
    ASSERT_TRUE(AddNearObject(found, *object, [player](const Object&) { return player; }));
    EXPECT_EQ(found.Records()[0].kind, c.kind);
    EXPECT_EQ(found.OfKind(c.kind).size(), 1u);
  }
}

TEST_F(NearObjectTest, ObjectsThatCannotBlockASpawnAreSkipped) {
  ASSERT_NE(model_, nullptr);
  NearObj found;
  const Ref<ObjectPlain> shapeless(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_FALSE(AddNearObject(found, *shapeless));
  // These kinds are skipped when the object has no type; the end of the test shows that a typed
  // Effect is kept.
  for (const ObjectKind kind : {ObjectKind::Road, ObjectKind::Effect, ObjectKind::Decal}) {
    const Ref<ObjectPlain> object = Plain();
    object->SetKind(kind);
    EXPECT_FALSE(AddNearObject(found, *object)) << static_cast<int>(kind);
  }
  // Smaller than half a metre across at its scale.
  const Ref<ObjectPlain> tiny = Plain();
  // Dividing by the bounding sphere brings the scaled size to 0.4 whatever the model measures,
  // just under the limit of 0.5.
  tiny->SetFrameScale(0.4f / model_->boundingSphere);
  EXPECT_FALSE(AddNearObject(found, *tiny));
  // A skipped object must leave no record behind, so after all the refusals above the collection
  // is still empty.
  EXPECT_TRUE(found.Records().empty());
  // The same kinds of object with a type are kept.
  const Ref<CountingType> type(new CountingType("Thing", model_));
  const Ref<ObjectTyped> typed = Typed(*type);
  typed->SetKind(ObjectKind::Effect);
  EXPECT_TRUE(AddNearObject(found, *typed));
}

}  // namespace
