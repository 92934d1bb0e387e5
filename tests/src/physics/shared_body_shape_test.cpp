// Static bodies sharing one shape: they get the same children, places,
// material slots and layers as a body of its own geometry; a change to one
// body's children leaves the others; a slot made for stale material slots,
// or reset with its parts, is built again.

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <memory>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/shared_body_shape.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/physics_materials.h"

namespace zrn {
namespace shared_body_shape_test {

// Elements the test owns, handed out as a source that counts its calls.
class CountedElements final : public GeometryElementSource {
 public:
  // The element pointer is lent for the length of the call; the count shows how often a slot had
  // to build its shape.
  void Provide(const Use& use) const override {
    ++provided;
    use(elements.data(), static_cast<int32_t>(elements.size()));
  }
  std::vector<GeometryElement> elements;
  mutable int provided = 0;
};

// Members are destroyed in reverse order of declaration, so the manager and material types,
// declared early, outlast the slot, the boxes and the entities that depend on them.
class SharedBodyShapeTest : public testing::Test {
 protected:
  SharedBodyShapeTest() {
    test::LoadTestMaterials(manager);
    world = manager.CreateWorld("");
    world->SetOwner(&owner);
    wood = manager.FindMaterial("material/WOOD");
    // Three boxes along x in layers 1, 2 and 4; the last of wood.
    for (int i = 0; i < 3; ++i) {
      // Bullet takes half extents here, so the boxes reach 0.5, 0.75 and 1.0 up and down, and
      // their centres stand at x 0, 2 and 4.
      boxes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f + 0.25f * static_cast<float>(i), 0.5f)));
      GeometryElement element;
      element.shape = boxes.back().get();
      element.transform.rows[3] = Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f);
      // The masks 1, 2 and 4 do not overlap, so a body's combined mask tells which children went
      // into it.
      element.layerMask = 1 << i;
      element.material = i == 2 ? wood : nullptr;
      parts.elements.push_back(element);
    }
  }
  // Controllers leave their entities before the world goes, and the wood reference is given back
  // while the manager still exists. Tests that drop the world themselves are fine, as resetting an
  // empty pointer does nothing.
  ~SharedBodyShapeTest() override {
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    world.reset();
    if (wood != nullptr) wood->Release();
  }

  // Entities are held by pointer so that the returned reference stays valid when the vector grows.
  test::PlacedEntity& NewEntity(float x) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, 0.0f, 0.0f);
    entities.back()->SetWorldTransform(at);
    return *entities.back();
  }
  // Calls go through the fixture's one slot and source, so bodies made in the same test share a
  // shape unless the slot is stale or reset. A null result stays null through the cast.
  BulletController* Shared(float x) {
    return static_cast<BulletController*>(world->CreateSharedStaticBody(&NewEntity(x), slot, parts));
  }
  BulletController* Own(float x) {
    return static_cast<BulletController*>(
        world->CreateStaticBody(&NewEntity(x), parts.elements.data(), static_cast<int32_t>(parts.elements.size())));
  }
  // The cast is unchecked: it holds for bodies with several children, but not for a single plain
  // element, whose body carries the box itself.
  static const btCompoundShape& Compound(BulletController& body) {
    return *static_cast<const btCompoundShape*>(body.Object().getCollisionShape());
  }

  test::TestMaterialTypes types;
  BulletManager manager;
  test::TestWorld owner;
  std::unique_ptr<PhysicsWorld> world;
  PhysicsMaterial* wood = nullptr;
  std::vector<std::unique_ptr<btBoxShape>> boxes;
  CountedElements parts;
  SharedBodyShapeSlot slot;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
};

TEST_F(SharedBodyShapeTest, SharedBodiesMatchABodyOfItsOwnGeometry) {
  ASSERT_NE(wood, nullptr);
  BulletController* const own = Own(0.0f);
  BulletController* const first = Shared(10.0f);
  BulletController* const second = Shared(20.0f);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The body with its own geometry reads the elements directly and the second shared body finds
  // the slot filled, so the source is asked once.
  EXPECT_EQ(parts.provided, 1);
  EXPECT_EQ(first->Object().getCollisionShape(), second->Object().getCollisionShape());
  EXPECT_NE(first->Object().getCollisionShape(), own->Object().getCollisionShape());

  const btCompoundShape& expected = Compound(*own);
  for (BulletController* body : {first, second}) {
    const btCompoundShape& compound = Compound(*body);
    ASSERT_EQ(compound.getNumChildShapes(), expected.getNumChildShapes());
    for (int child = 0; child < compound.getNumChildShapes(); ++child) {
      // Children are compared by address: both compounds refer to the fixture's boxes and do not
      // copy them.
      EXPECT_EQ(compound.getChildShape(child), expected.getChildShape(child));
      EXPECT_EQ(compound.getChildTransform(child).getOrigin(), expected.getChildTransform(child).getOrigin());
    }
    EXPECT_EQ(compound.getUserIndex(), expected.getUserIndex());
    EXPECT_EQ(body->Record().childLayerMasks, own->Record().childLayerMasks);
    EXPECT_EQ(body->Record().childMaterialSlots, own->Record().childMaterialSlots);
    EXPECT_EQ(body->Record().layerMask, own->Record().layerMask);
    EXPECT_TRUE(body->InWorld());
  }
  EXPECT_EQ(first->Record().childMaterialSlots[2], manager.MaterialSlot(*wood));
  // The body's mask is the union of its children's: 1 | 2 | 4 = 7.
  EXPECT_EQ(first->Record().layerMask, 7u);
  // One shape, each body's bounds where its entity stands (boxes from -0.5
  // to 4.5 along x).
  EXPECT_NEAR(first->GetBounds().mins[0], 9.5f, 1e-4f);
  EXPECT_NEAR(second->GetBounds().maxs[0], 24.5f, 1e-4f);
}

TEST_F(SharedBodyShapeTest, ChangingOneBodysChildrenLeavesTheOthers) {
  BulletController* const moved = Shared(0.0f);
  BulletController* const grown = Shared(10.0f);
  BulletController* const kept = Shared(20.0f);
  const btCollisionShape* const shared = kept->Object().getCollisionShape();

  Matrix4 lifted = kIdentityMatrix4;
  lifted.position = Vector3(2.0f, 3.0f, 0.0f);
  // A change to one child must first give this body a compound of its own; writing to the shared
  // one would lift the box under the other two bodies as well.
  moved->SetShapeTransform(1, lifted);
  EXPECT_NE(moved->Object().getCollisionShape(), shared);
  EXPECT_FLOAT_EQ(Compound(*moved).getChildTransform(1).getOrigin().y(), 3.0f);
  EXPECT_FLOAT_EQ(Compound(*kept).getChildTransform(1).getOrigin().y(), 0.0f);
  // Child 1 is now centred at y 3 with a half height of 0.75, so the top is 3.75. The untouched
  // body still ends at 1.0, the half height of its tallest box.
  EXPECT_NEAR(moved->GetBounds().maxs[1], 3.75f, 1e-4f);
  EXPECT_NEAR(kept->GetBounds().maxs[1], 1.0f, 1e-4f);

  GeometryElement extra = parts.elements[0];
  extra.transform.rows[3] = Vector3(0.0f, 0.0f, 5.0f);
  extra.layerMask = 8;
  // Index -1 adds the element after the existing three. Its layer 8 joins the mask, 7 | 8 = 15,
  // while the shared body keeps 7.
  grown->SetGeometry(&extra, 1, -1);
  EXPECT_EQ(Compound(*grown).getNumChildShapes(), 4);
  EXPECT_EQ(grown->Record().childLayerMasks.size(), 4u);
  EXPECT_EQ(grown->Record().layerMask, 15u);
  EXPECT_EQ(Compound(*kept).getNumChildShapes(), 3);
  EXPECT_EQ(kept->Record().layerMask, 7u);

  // A later body still gets the shared shape as it was built.
  BulletController* const later = Shared(30.0f);
  EXPECT_EQ(later->Object().getCollisionShape(), shared);
  // The slot was neither refilled nor altered by the two changes, so the source was not asked
  // again.
  EXPECT_EQ(parts.provided, 1);
}

TEST_F(SharedBodyShapeTest, AStaleOrResetSlotIsBuiltAgain) {
  BulletController* const before = Shared(0.0f);
  const btCollisionShape* const old = before->Object().getCollisionShape();
  // The materials read again: their slots may be new ones.
  test::LoadTestMaterials(manager);
  // The slot remembers which material load its shape was built for. After the reload it no longer
  // matches, so this call builds a new shape rather than handing out material slots that may be
  // out of date.
  BulletController* const after = Shared(10.0f);
  EXPECT_EQ(parts.provided, 2);
  EXPECT_NE(after->Object().getCollisionShape(), old);
  // Rebuilding replaces what the slot holds, not what existing bodies use: the earlier body keeps
  // its old compound with its three children.
  EXPECT_EQ(before->Object().getCollisionShape(), old);
  EXPECT_EQ(Compound(*before).getNumChildShapes(), 3);

  // A reset empties the slot even though the materials are unchanged, so the next body makes the
  // source's count 3. The body made before it still has its compound.
  slot.Reset();
  BulletController* const reset = Shared(20.0f);
  EXPECT_EQ(parts.provided, 3);
  EXPECT_NE(reset->Object().getCollisionShape(), after->Object().getCollisionShape());
  EXPECT_EQ(Compound(*after).getNumChildShapes(), 3);
}

TEST_F(SharedBodyShapeTest, OnePlainElementIsTheShapeItselfAndNoShapeMakesNoBody) {
  parts.elements.resize(1);
  parts.elements[0].transform = PhysicsTransform{};
  BulletController* const single = Shared(0.0f);
  ASSERT_NE(single, nullptr);
  // One element without an offset needs no compound around it, so the body uses the box directly,
  // and the child records still hold one entry.
  EXPECT_EQ(single->Object().getCollisionShape(), boxes[0].get());
  EXPECT_EQ(single->Record().childLayerMasks, std::vector<uint32_t>{1u});

  SharedBodyShapeSlot empty;
  CountedElements none;
  none.elements.resize(2);  // elements without shapes
  EXPECT_EQ(world->CreateSharedStaticBody(&NewEntity(5.0f), empty, none), nullptr);
  EXPECT_EQ(entities.back()->GetPhysicsController(), nullptr);
  EXPECT_EQ(world->CreateSharedStaticBody(&NewEntity(6.0f), empty, none), nullptr);
  // A failed build is not remembered as a result: both attempts asked the source, and neither left
  // a controller on its entity.
  EXPECT_EQ(none.provided, 2);
  // Without an entity there is nothing to carry the body, even though this slot is already filled.
  EXPECT_EQ(world->CreateSharedStaticBody(nullptr, slot, parts), nullptr);
}

TEST_F(SharedBodyShapeTest, BodiesOutliveTheirWorldAndTheSlotOutlivesBoth) {
  BulletController* const body = Shared(0.0f);
  ASSERT_NE(body, nullptr);
  world.reset();
  // The controller belongs to the entity and survives the world, but it has let go of its shape by
  // then. That is why the pointer may still be read here, before the entity drops it.
  EXPECT_FALSE(body->HasShape());
  entities.front()->SetPhysicsController(nullptr);
  // The slot still holds the shape; it goes with the slot.
}

}  // namespace shared_body_shape_test
}  // namespace zrn
