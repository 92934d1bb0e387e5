// The weapons-capable entity without a weapons layer: its defaults, its
// update type and format, the louder of its own and its last shot's
// audibility, and the aim and select hooks that answer without recursing.

#include <limits>

#include <gtest/gtest.h>

#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/weapons_state.h"
#include "network/manager/format_registry.h"
#include "network/formats/network_message_format.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_full_test {
namespace {

// Checks one weapons-capable entity built without a shape and with a type that has no
// configuration entry, first its defaults and message types, then the values a shot leaves behind.
// Suite setup registers the formats before a test looks one up. Each test gets its own type and
// entity, with the type declared first because the entity's initialiser reads it. The tests write
// the fire fields directly, and SimulateWeapons is the step that counts their time down and clears
// them.
class EntityAIFullTest : public entities_test::EntityTest {
 protected:
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
  }
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<EntityAIFull> entity_{new EntityAIFull(nullptr, type_.Get(), CreationRecord{})};
};

TEST_F(EntityAIFullTest, ANewEntityHasNoFireAndReloadsByItself) {
  EXPECT_EQ(entity_->GetAudibleFire(), 0.0f);
  EXPECT_EQ(entity_->GetVisibleFire(), 0.0f);
  // The starting time is 1e10, while a shot that has faded leaves the largest float, so the two
  // states can be told apart.
  EXPECT_EQ(entity_->visibleFireTime, 1e10f);
  EXPECT_EQ(entity_->GetFireTarget(), nullptr);
  EXPECT_TRUE(entity_->reloadEnabled);
  for (const float coefficient : entity_->aimCoefficients) EXPECT_EQ(coefficient, 1.0f);
  // Filled with 9 so that the zero read back proves the call wrote the offset.
  Vector3 offset(9.0f, 9.0f, 9.0f);
  EXPECT_TRUE(entity_->GetAimOffset(offset));
  EXPECT_EQ(offset.x, 0.0f);
  EXPECT_EQ(entity_->GetWeaponsState(), nullptr);
  EXPECT_FALSE(entity_->HasWeapons());
  EXPECT_FALSE(entity_->CanFireAnyWeapon());
  EXPECT_EQ(entity_->NeedsRearm(), 0.0f);
}

TEST_F(EntityAIFullTest, ItsGenericUpdateIsType57WithTheItemsOfTheEntityAI) {
  EXPECT_EQ(entity_->GetNMType(NMCUpdateGeneric), 57);
  EXPECT_EQ(entity_->GetNMType(NMCCreate), 55);
  EXPECT_EQ(entity_->GetNMType(NMCUpdateDamage), 83);
  NetworkMessageFormat full;
  EntityAIFull::CreateFormat(NMCUpdateGeneric, full);
  NetworkMessageFormat plain;
  EntityAI::CreateFormat(NMCUpdateGeneric, plain);
  // Must hold before the loop, which uses one index for both formats.
  ASSERT_EQ(full.NItems(), plain.NItems());
  for (int i = 0; i < full.NItems(); ++i) EXPECT_STREQ(full.Item(i).name.CStr(), plain.Item(i).name.CStr());
  const NetworkMessageFormat* const registered = GetRegisteredFormat(57);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->NItems(), plain.NItems());
}

TEST_F(EntityAIFullTest, TheLouderOfItsOwnAndTheLastShotsAudibilityCounts) {
  entity_->audibleFire = 3.0f;
  EXPECT_EQ(entity_->GetAudibility(1.0f), 3.0f);
  // 5 is louder than the shot's 3, so the entity's own value wins. The two are not added.
  EXPECT_EQ(entity_->GetAudibility(5.0f), 5.0f);
  entity_->visibleFire = 2.0f;
  EXPECT_EQ(entity_->GetVisibility(1.0f), 2.0f);
  // The shot's visibility fades once its time is over.
  entity_->visibleFireTime = 0.5f;
  // 0.5 - 0.4 leaves 0.1, so the value stays at its full 2: it does not shrink gradually.
  entity_->SimulateWeapons(0.4f, 0);
  EXPECT_EQ(entity_->GetVisibleFire(), 2.0f);
  // Another 0.2 takes the remaining 0.1 below zero. Both the visible and the audible value drop to
  // 0 together.
  entity_->SimulateWeapons(0.2f, 0);
  EXPECT_EQ(entity_->GetVisibleFire(), 0.0f);
  EXPECT_EQ(entity_->GetAudibleFire(), 0.0f);
  EXPECT_EQ(entity_->visibleFireTime, std::numeric_limits<float>::max());
}

TEST_F(EntityAIFullTest, AShotsFireFadesWithItsTimeOrAtOnceOnADestroyedEntity) {
  struct Case {
    const char* shot;
    float audible;
    float visible;
    float time;
    bool destroyed;
    bool fades;
  };
  // The step is 0.1, so a time of 0.05 runs out within it and 5 does not. Audible and visible fire
  // are given separately, since either alone must be enough to start the fading.
  const Case cases[] = {
      {"heard only, time left", 3.0f, 0.0f, 5.0f, false, false},
      {"heard only, time over", 3.0f, 0.0f, 0.05f, false, true},
      {"seen only, time over", 0.0f, 2.0f, 0.05f, false, true},
      {"seen only, time left", 0.0f, 2.0f, 5.0f, false, false},
      {"heard on a wreck", 3.0f, 0.0f, 5.0f, true, true},
      {"seen on a wreck", 0.0f, 2.0f, 5.0f, true, true},
  };
  for (const Case& c : cases) {
    // A new entity for each row, because destruction and fire values would otherwise carry over to
    // the next one.
    const Ref<EntityAIFull> entity(new EntityAIFull(nullptr, type_.Get(), CreationRecord{}));
    if (c.destroyed) entity->SetDamage(1.0f, true);
    entity->audibleFire = c.audible;
    entity->visibleFire = c.visible;
    entity->visibleFireTime = c.time;
    entity->SimulateWeapons(0.1f, 0);
    // Exact comparison is right here: the value is either untouched or set to 0, without
    // arithmetic in between.
    EXPECT_EQ(entity->GetAudibleFire(), c.fades ? 0.0f : c.audible) << c.shot;
    EXPECT_EQ(entity->GetVisibleFire(), c.fades ? 0.0f : c.visible) << c.shot;
  }
}

TEST_F(EntityAIFullTest, AClassThatOverridesNeitherAimNorSelectAimsNothing) {
  const TurretContextEx context;
  EXPECT_FALSE(entity_->SelectWeapon(context, WeaponModePtr(), 0));
  EXPECT_FALSE(entity_->AimForcedFire(context, WeaponModePtr()));
  // The base version refuses and logs a line, so a class that forgets to override it can be found
  // in the log.
  EXPECT_FALSE(entity_->Fire(context, WeaponModePtr(), nullptr, false));
  EXPECT_TRUE(Logged("Entity cannot fire unless it defines FireWeapon"));
  EXPECT_FALSE(entity_->SelectWeaponBySlot(1));
  EXPECT_TRUE(Logged("Not used"));
}

}  // namespace
}  // namespace entity_ai_full_test
