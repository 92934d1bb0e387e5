/*
 * Checks what a suppressor type reads from its config and which muzzle flash an item shows while
 * it is attached. The item asks an installed weapons layer whether its parent is a weapon and
 * which flash that weapon has now, so the answer changes with both the attachment and the layer.
 * The fixture loads the slot table, installs it with a fake layer, and keeps the created entities
 * alive until the end of the test.
 */
#include "game/inventory/item_suppressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/proxy_types.h"
#include "game/inventory/inventory_slots.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

// Stand takes everything from Rifle, including the muzzle slot, so the suppressor fits on both and
// only the weapons layer tells them apart.
constexpr const char* kSuppressorConfig = R"(
class CfgSlots { class Slot_Muzzle { name = "WeaponMuzzle"; }; };
class CfgVehicles {
  class Muzzle { scope = 2; simulation = "itemsuppressor"; model = ""; autoQuickbar = 0;
    inventorySlot = "WeaponMuzzle"; soundIndex = 300; barrelArmor = 4; selectionFireAnim = "flash"; };
  class Unbreakable : Muzzle { barrelArmor = 0; };
  class Rifle { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"WeaponMuzzle"}; };
  class Stand : Rifle {};
};)";

// The rifle class is a weapon; its flash is whatever the test sets.
class RifleWeapons final : public SuppressorWeapons {
 public:
  bool IsWeapon(const EntityAI& entity) const override {
    // Compares the exact class name, so Stand is no weapon although it derives from Rifle.
    return std::strcmp(entity.GetEntityType()->GetClassName().CStr(), "Rifle") == 0;
  }
  int32_t FireFlashIndex(const EntityAI&) const override { return flash; }
  // -1 means that there is no flash; 0 is already a real flash index.
  int32_t flash = -1;
};

class ItemSuppressorTest : public entities_test::TypeModelTest {
 protected:
  ItemSuppressorTest() {
    RegisterItemSuppressorTypes();
    UseConfig(kSuppressorConfig);
    // The slot table is read from the config that UseConfig has just filled, so the order of these
    // two calls matters. Both tables are installed before a test binds its first type.
    slots_.Load(config_);
    InstallInventorySlots(&slots_);
    InstallSuppressorWeapons(&weapons_);
  }
  ~ItemSuppressorTest() override {
    // The entities go first, while the slot table and the weapons layer are still installed. The
    // installed pointers lead to members of this fixture and are cleared before those members are
    // destroyed.
    made_.clear();
    InstallSuppressorWeapons(nullptr);
    InstallInventorySlots(nullptr);
    VehicleTypeClasses().Register("itemsuppressor", nullptr);
  }

  const ItemSuppressorType* Type(const char* name) {
    return dynamic_cast<const ItemSuppressorType*>(BoundType(name));
  }
  EntityAI& Make(const char* name) {
    EntityType* const type = BoundType(name);
    // The vector owns the entity and the caller gets a reference. Growing the vector moves the
    // owning references and not the entities, so references handed out earlier remain good.
    made_.emplace_back(static_cast<EntityAI*>(type->CreateEntity(false)));
    EXPECT_NE(made_.back(), nullptr) << name;
    return *made_.back();
  }
  EntityAI& MakeHolder(const char* name) {
    made_.emplace_back(new EntityAI(nullptr, static_cast<EntityAIType*>(BoundType(name)), CreationRecord{}));
    return *made_.back();
  }

  InventorySlots slots_;
  RifleWeapons weapons_;
  std::vector<Ref<EntityAI>> made_;
};

TEST_F(ItemSuppressorTest, SoundIndexAndBarrelWear) {
  const ItemSuppressorType* const muzzle = Type("Muzzle");
  ASSERT_NE(muzzle, nullptr);
  // Kept in eight bits.
  EXPECT_EQ(muzzle->SoundIndex(), 300 % 256);
  // The wear factor is one divided by barrelArmor, so an armour of 4 gives 0.25.
  EXPECT_FLOAT_EQ(muzzle->BarrelWearFactor(), 0.25f);
  const ItemSuppressorType* const unbreakable = Type("Unbreakable");
  ASSERT_NE(unbreakable, nullptr);
  // An armour of 0 makes the factor infinite. That is an accepted value, so nothing is reported
  // for it.
  EXPECT_TRUE(std::isinf(unbreakable->BarrelWearFactor()));
  EXPECT_FALSE(Reported("barrelArmor"));
}

TEST_F(ItemSuppressorTest, TheFlashShowsWhileAttachedToAWeaponThatFlashes) {
  EntityAI& rifle = MakeHolder("Rifle");
  EntityAI& stand = MakeHolder("Stand");
  EntityAI& muzzleItem = Make("Muzzle");
  ItemSuppressor* const muzzle = CastToItemSuppressor(&muzzleItem);
  ASSERT_NE(muzzle, nullptr);
  const int32_t slot = slots_.SlotId("WeaponMuzzle");

  struct Step {
    const char* what;
    EntityAI* parent;
    int32_t weaponFlash;
    int32_t shown;
  };
  // The rows run in order on one suppressor, and rows with the same parent leave it attached. Only
  // the weapon's flash changes between them, which shows that it is asked for anew and not stored
  // when attaching. The first and last rows set a real flash that must stay hidden.
  const Step steps[] = {
      {"lying", nullptr, 2, -1},
      {"on the rifle, no flash", &rifle, -1, -1},
      {"on the rifle, flash 0", &rifle, 0, 0},
      {"on the rifle, flash 3", &rifle, 3, 3},
      {"on a stand that is no weapon", &stand, 3, -1},
  };
  EntityAI* holder = nullptr;
  for (const Step& step : steps) {
    // The suppressor is taken off its old parent before it goes on the next one.
    if (holder != step.parent) {
      if (holder != nullptr) {
        ASSERT_TRUE(holder->RemoveAttachment(*muzzle)) << step.what;
      }
      if (step.parent != nullptr) {
        ASSERT_TRUE(step.parent->AddAttachment(*muzzle, slot)) << step.what;
      }
      holder = step.parent;
    }
    weapons_.flash = step.weaponFlash;
    EXPECT_EQ(muzzle->ShownFlash(), step.shown) << step.what;
    EXPECT_EQ(muzzle->Weapon(), step.parent == &rifle ? &rifle : nullptr) << step.what;
  }
  // The loop ends with the suppressor on the stand, so it has to come off there before the rifle
  // can take it.
  ASSERT_TRUE(stand.RemoveAttachment(*muzzle));
  ASSERT_TRUE(rifle.AddAttachment(*muzzle, slot));
  ASSERT_TRUE(rifle.RemoveAttachment(*muzzle));
  weapons_.flash = 1;
  // Having been on the rifle leaves nothing behind: once detached, the suppressor has no weapon,
  // even though the layer offers flash 1.
  EXPECT_EQ(muzzle->Weapon(), nullptr);
  EXPECT_EQ(muzzle->ShownFlash(), -1);
}

TEST_F(ItemSuppressorTest, WithoutTheWeaponsLayerNoParentIsAWeapon) {
  // Takes away the layer that the fixture installed; the fixture's destructor copes with its being
  // null already.
  InstallSuppressorWeapons(nullptr);
  EntityAI& rifle = MakeHolder("Rifle");
  ItemSuppressor* const muzzle = CastToItemSuppressor(&Make("Muzzle"));
  ASSERT_NE(muzzle, nullptr);
  EXPECT_TRUE(muzzle->IsAnimated(0, false));
  ASSERT_TRUE(rifle.AddAttachment(*muzzle, slots_.SlotId("WeaponMuzzle")));
  EXPECT_EQ(muzzle->Weapon(), nullptr);
  EXPECT_EQ(muzzle->ShownFlash(), -1);
  ASSERT_TRUE(rifle.RemoveAttachment(*muzzle));
}

}  // namespace
