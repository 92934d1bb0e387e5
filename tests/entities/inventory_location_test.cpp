// The inventory location record: its places, validity, equality and copy.

#include "entities/inventory_location.h"

#include <gtest/gtest.h>

#include "core/math/matrix4.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::EntityTest;

// An item of the magazine class, as the weapons layer's stand-in tells.
class MagazineItem final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // The extra Magazine answer is what separates magazine_ from item_ in these tests; the rest is
  // left to the base class.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Magazine || EntityAI::IsKindOf(kind);
  }
};

class InventoryLocationTest : public EntityTest {
 protected:
  // The new entity goes straight into a Ref, so the caller's Ref is what keeps it alive;
  // ADeadItemReadsAsAnEmptyLink depends on being the one holder.
  Ref<EntityAI> Make() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }

  // Members are initialised in declaration order, and Make() reads type_. It therefore has to stay
  // above the three entities, or they would be built from a Ref that does not exist yet.
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<EntityAI> parent_ = Make();
  Ref<EntityAI> item_ = Make();
  Ref<EntityAI> magazine_{new MagazineItem(nullptr, type_.Get(), CreationRecord{})};
};

// The x coordinate is the one thing that varies, so the distance between two results is the
// difference of their arguments: At(1.0f) and At(1.09f) lie 0.09 apart.
Matrix4 At(float x) {
  Matrix4 transform = kIdentityMatrix4;
  transform.position = Vector3(x, 0.0f, 2.0f);
  return transform;
}

TEST_F(InventoryLocationTest, DefaultRecordsAreEqualAndInvalid) {
  const InventoryLocation a;
  const InventoryLocation b;
  EXPECT_EQ(a.type, InventoryPlace::kUnknown);
  EXPECT_TRUE(a.parent.IsNull());
  EXPECT_TRUE(a.item.IsNull());
  // An unset index is -1 because 0 is a usable one: the tests below place items in row 0, column
  // 0.
  EXPECT_EQ(a.slot, -1);
  EXPECT_EQ(a.pxy, -1);
  EXPECT_EQ(a.row, -1);
  EXPECT_EQ(a.col, -1);
  EXPECT_EQ(a.dir, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_FALSE(a.IsValid());
  EXPECT_TRUE(a == b);
}

TEST_F(InventoryLocationTest, ValidityByType) {
  struct Case {
    const char* what;
    InventoryLocation location;
    bool valid;
  };
  InventoryLocation ground, attached, slotless, slotlessMagazine, cargo, cargoNoCell, hands, proxy, proxyNoIndex,
      crew, crewNoParent, unknownType;
  ground.SetGround(item_.Get(), At(1.0f));
  attached.SetAttachment(parent_.Get(), item_.Get(), 4);
  slotless.SetAttachment(parent_.Get(), item_.Get(), -1);
  // This has the same parent and the same slot of -1 as the slotless case above. The item alone
  // differs, so the opposite verdict must come from its being a magazine.
  slotlessMagazine.SetAttachment(parent_.Get(), magazine_.Get(), -1);
  cargo.SetCargo(parent_.Get(), item_.Get(), 0, 1);
  cargoNoCell.SetCargo(parent_.Get(), item_.Get(), 0, -1);
  hands.SetHands(parent_.Get(), item_.Get());
  proxy.SetProxyCargo(parent_.Get(), item_.Get(), 0, 1, 1);
  proxyNoIndex.SetProxyCargo(parent_.Get(), item_.Get(), -1, 1, 1);
  // The crew place is filled in field by field, and its four indices stay at -1, which does not
  // make it invalid.
  crew.type = InventoryPlace::kVehicle;
  crew.parent = parent_.Get();
  crew.item = item_.Get();
  crewNoParent = crew;
  crewNoParent.parent = nullptr;
  unknownType = cargo;
  // Parent, item and cell are still those of the valid cargo record, so the type is the one thing
  // that can make this record invalid.
  unknownType.type = 7;
  const Case cases[] = {
      {"ground", ground, true},
      {"attachment", attached, true},
      {"attachment without a slot", slotless, false},
      {"magazine without a slot", slotlessMagazine, true},
      {"cargo", cargo, true},
      {"cargo without a column", cargoNoCell, false},
      {"hands", hands, true},
      {"proxy cargo", proxy, true},
      {"proxy cargo without its proxy", proxyNoIndex, false},
      {"crew position", crew, true},
      {"crew position without a vehicle", crewNoParent, false},
      {"unknown type", unknownType, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.location.IsValid(), c.valid) << c.what;
}

TEST_F(InventoryLocationTest, EqualityByType) {
  struct Case {
    const char* what;
    InventoryLocation a;
    InventoryLocation b;
    bool equal;
  };
  InventoryLocation near1, near2, far2;
  // The three grounds bracket the position tolerance along x: 1.00 against 1.09 must still be
  // equal, 1.00 against 1.11 must not.
  near1.SetGround(item_.Get(), At(1.0f));
  near2.SetGround(item_.Get(), At(1.09f));
  far2.SetGround(item_.Get(), At(1.11f));
  InventoryLocation cargoA, cargoB;
  cargoA.SetCargo(parent_.Get(), item_.Get(), 1, 2);
  cargoB = cargoA;
  // A plain cargo comparison has to ignore pxy, while proxyA and proxyB below differ in nothing
  // but pxy and must be unequal.
  cargoB.pxy = 3;
  InventoryLocation proxyA, proxyB, proxySame;
  proxyA.SetProxyCargo(parent_.Get(), item_.Get(), 0, 1, 2);
  proxyB.SetProxyCargo(parent_.Get(), item_.Get(), 1, 1, 2);
  proxySame.SetProxyCargo(parent_.Get(), item_.Get(), 0, 1, 2);
  InventoryLocation otherCell = cargoA;
  otherCell.col = 3;
  InventoryLocation otherParent;
  // The item serves as its own parent simply to have a second entity at hand. The cell is again
  // row 1, column 2, so the parent is the sole difference from cargoA.
  otherParent.SetCargo(item_.Get(), item_.Get(), 1, 2);
  InventoryLocation turned = cargoA;
  turned.dir = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
  turned.pos = Vector3(5.0f, 5.0f, 5.0f);
  InventoryLocation hands;
  hands.SetHands(parent_.Get(), item_.Get());
  const Case cases[] = {
      {"ground 0.09 apart", near1, near2, true},
      {"ground 0.11 apart", near1, far2, false},
      {"cargo differing in pxy", cargoA, cargoB, true},
      {"proxy cargo in two proxies", proxyA, proxyB, false},
      {"proxy cargo in the same proxy", proxyA, proxySame, true},
      {"another cell", cargoA, otherCell, false},
      {"another parent", cargoA, otherParent, false},
      {"cargo with another position and orientation", cargoA, turned, true},
      {"another type", cargoA, hands, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    // Both directions are checked, since the comparison chooses its rules by type and could
    // otherwise depend on which side is asked.
    EXPECT_EQ(c.b == c.a, c.equal) << c.what;
  }
}

TEST_F(InventoryLocationTest, ADeadItemReadsAsAnEmptyLink) {
  Ref<EntityAI> doomed = Make();
  InventoryLocation held;
  held.SetCargo(parent_.Get(), doomed.Get(), 0, 0);
  InventoryLocation empty;
  empty.SetCargo(parent_.Get(), nullptr, 0, 0);
  ASSERT_TRUE(held.IsValid());
  ASSERT_FALSE(held == empty);
  // This drops the last Ref, which destroys the entity. The record does not keep its item alive:
  // its link turns null while type, parent and cell stay, which leaves exactly what SetCargo with
  // a null item wrote into empty.
  doomed = nullptr;
  EXPECT_TRUE(held.item.IsNull());
  EXPECT_FALSE(held.IsValid());
  EXPECT_TRUE(held == empty);
}

TEST_F(InventoryLocationTest, CopiesKeepBothLinks) {
  InventoryLocation location;
  location.SetProxyCargo(parent_.Get(), item_.Get(), 2, 3, 4);
  InventoryLocation& alias = location;
  // Self-assignment, made through a reference. An assignment that cleared the target's links
  // before reading the source would leave both null here.
  location = alias;
  EXPECT_EQ(location.parent.Get(), parent_.Get());
  EXPECT_EQ(location.item.Get(), item_.Get());
  InventoryLocation copy;
  copy = location;
  // Parent and item trade places in the source, so a copy that still shared its links would show
  // them exchanged.
  location.SetHands(item_.Get(), parent_.Get());
  EXPECT_EQ(copy.parent.Get(), parent_.Get());
  EXPECT_EQ(copy.item.Get(), item_.Get());
  EXPECT_EQ(copy.pxy, 2);
  EXPECT_TRUE(copy.IsValid());
}

TEST_F(InventoryLocationTest, GroundTakesTheTransformAndClearsTheRest) {
  InventoryLocation location;
  // Parent, pxy, row and column are given values first; on a fresh record the checks for null and
  // -1 would pass even if SetGround cleared nothing.
  location.SetProxyCargo(parent_.Get(), item_.Get(), 2, 3, 4);
  Matrix4 transform = At(7.0f);
  // The turn makes the orientation differ from the default one, so dir has to come from the
  // transform to match.
  transform.orientation.SetRotationY(0.5f);
  location.SetGround(item_.Get(), transform);
  EXPECT_EQ(location.type, InventoryPlace::kGround);
  EXPECT_TRUE(location.parent.IsNull());
  EXPECT_EQ(location.slot, -1);
  EXPECT_EQ(location.pxy, -1);
  EXPECT_EQ(location.row, -1);
  EXPECT_EQ(location.col, -1);
  EXPECT_EQ(location.pos, Vector3(7.0f, 0.0f, 2.0f));
  EXPECT_EQ(location.dir, QuaternionFromMatrix(transform.orientation));
  // The record is rebuilt from its place, item and orientation, with the null parent a ground
  // record has. Equality shows that this round trip loses nothing the ground comparison looks at.
  const InventoryLocation back = InventoryLocation::FromPlace(location.Place(), nullptr, item_.Get(), location.dir);
  EXPECT_TRUE(back == location);
}

}  // namespace
