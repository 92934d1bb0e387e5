// The proxy types: their configuration and the objects they create.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "models/shape_bank.h"
#include "tests/entities/entity_fixtures.h"

namespace {

using entities_test::BankTest;

// Knows "back" (3) and "shoulder" (5).
class TwoSlots final : public InventorySlotTable {
 public:
  // The match is exact and case-sensitive. -1 means the table has no such slot, which is the
  // answer "pocket" gets below.
  int32_t FindSlot(const char* name) const override {
    if (std::strcmp(name, "back") == 0) return 3;
    if (std::strcmp(name, "shoulder") == 0) return 5;
    return -1;
  }
};

class ProxyTypesTest : public BankTest {
 protected:
  // Both the slot table and the configuration are in place before a test calls bank_.New, so a
  // type can look its slot names up while it reads its class.
  ProxyTypesTest() {
    InstallInventorySlots(&slots_);
    UseConfig(R"(class CfgNonAIVehicles {
  class ProxyHands { simulation = "proxyinventory"; model = ""; inventorySlot = "HANDS"; };
  class ProxyEmpty { simulation = "proxyinventory"; model = ""; inventorySlot = ""; };
  class ProxyNone { simulation = "proxyinventory"; model = ""; };
  class ProxyBack { simulation = "proxyinventory"; model = ""; inventorySlot = "back"; };
  class ProxyPocket { simulation = "proxyinventory"; model = ""; inventorySlot = "pocket"; };
  class ProxyBoth { simulation = "proxyinventory"; model = ""; inventorySlot[] = {"shoulder", "pocket", "back"}; };
  class ProxyKeep { simulation = "proxyinventory"; model = ""; inventorySlot[] = {}; };
  class ProxyDriver { simulation = "proxycrew"; model = ""; crewPosition = 2; };
  class ProxyBox { simulation = "proxysubpart"; model = "structures\crate"; animated = 1; };
};)");
  }
  ~ProxyTypesTest() override {
    // The installed pointer refers to slots_, a member that is destroyed right after this body.
    // Uninstalling it here keeps the next test from reaching a dead table.
    InstallInventorySlots(nullptr);
    bank_.ReleaseCache();
    bank_.Clear();
    GShapeBank().ClearCaches();
  }

  TwoSlots slots_;
};

TEST_F(ProxyTypesTest, InventorySlotsByName) {
  struct Case {
    const char* className;
    std::vector<int32_t> slots;
    bool reported;
  };
  // "HANDS" gives kHandsSlot although TwoSlots does not know that name. A missing or empty name
  // gives -1 without a report, while the unknown single name "pocket" gives -1 with one. In an
  // array an unknown name keeps its place as -1 and is not reported, so {"shoulder", "pocket",
  // "back"} reads as 5, -1, 3. An empty array still yields one slot, -1, not none.
  const Case cases[] = {
      {"ProxyHands", {kHandsSlot}, false}, {"ProxyEmpty", {-1}, false},   {"ProxyNone", {-1}, false},
      {"ProxyBack", {3}, false},           {"ProxyPocket", {-1}, true},   {"ProxyBoth", {5, -1, 3}, false},
      {"ProxyKeep", {-1}, false},
  };
  for (const Case& c : cases) {
    // The report for ProxyPocket would otherwise still be found when ProxyBoth, the next case,
    // expects none.
    recorder_.Clear();
    const Ref<EntityType> type(bank_.New(c.className));
    ASSERT_NE(dynamic_cast<ProxyInventoryType*>(type.Get()), nullptr) << c.className;
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < type->GetInventorySlotCount(); ++i) slots.push_back(type->GetInventorySlot(i));
    EXPECT_EQ(slots, c.slots) << c.className;
    EXPECT_EQ(Logged("Unknown inventory slot"), c.reported) << c.className;
    if (c.reported) {
      // The text is searched in two pieces, so the check does not depend on what stands between
      // the opening quote and the class name.
      EXPECT_TRUE(Logged("Unknown inventory slot 'pocket' in class '") && Logged("ProxyPocket")) << c.className;
    }
  }
}

TEST_F(ProxyTypesTest, CrewAndSubpartProxiesCreateTheirOwnEntities) {
  const Ref<EntityType> driver(bank_.New("ProxyDriver"));
  auto* const crewType = dynamic_cast<ProxyCrewType*>(driver.Get());
  ASSERT_NE(crewType, nullptr);
  EXPECT_EQ(crewType->CrewPosition(), 2);
  const Ref<Object> crew(CreateObjectOfType(*driver, false));
  ASSERT_NE(dynamic_cast<ProxyCrew*>(crew.Get()), nullptr);
  // A crew proxy answers to its own kind and to the general Entity kind, but not to that of its
  // sibling, the subpart proxy.
  EXPECT_TRUE(crew->IsKindOf(NetworkObjectKind::ProxyCrew));
  EXPECT_TRUE(crew->IsKindOf(NetworkObjectKind::Entity));
  EXPECT_FALSE(crew->IsKindOf(NetworkObjectKind::ProxySubpart));

  const Ref<EntityType> box(bank_.New("ProxyBox"));
  ASSERT_NE(dynamic_cast<ProxySubpartType*>(box.Get()), nullptr);
  EXPECT_EQ(box->VariantCode(), 3);
  // The server's drawing engine has no capability: "animated" stands.
  EXPECT_EQ(box->Animated(), 1);
  const Ref<Object> part(NewNonAIVehicle(*box, false));
  ASSERT_NE(dynamic_cast<ProxySubpart*>(part.Get()), nullptr);
  EXPECT_TRUE(part->IsKindOf(NetworkObjectKind::ProxySubpart));
  EXPECT_EQ(part->GetObjectKind(), ObjectKind::Vehicle);

  const Ref<EntityType> hands(bank_.New("ProxyHands"));
  const Ref<Object> item(CreateObjectOfType(*hands, false));
  // Needed before the cast below: a cast of a null pointer is null too, so without this check a
  // failed creation would pass for an object that is no Entity.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(dynamic_cast<Entity*>(item.Get()), nullptr);
  EXPECT_TRUE(item->IsKindOf(NetworkObjectKind::ObjectTyped));
}

}  // namespace
