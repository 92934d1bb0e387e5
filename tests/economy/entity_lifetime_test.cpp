// A script's refresh of an entity's economy lifetime over the World's own
// entities: the record is made when the entity has none, an event's object
// takes its event's lifetime by the event's flags (the dead one by flag 4
// only when ruined), any other its economy type's, and nothing happens
// without an economy.

#include "economy/entity_lifetime.h"

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/world_entity_store.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "tests/economy/economy_fixture.h"
#include "tests/entities/entity_fixtures.h"

namespace entity_lifetime_test {
namespace {

// Sets up two entity types from a small configuration. Hammer is also known to the economy, with a
// lifetime of 900; Stranger is not, so its objects have no economy type to take a lifetime from.
class EntityLifetimeTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    // The installed store is a member of this fixture, so TearDown has to put the previous one
    // back before the fixture goes; otherwise the global pointer would outlive the object.
    previous_ = InstallEconomyEntityStore(&store_);
    entities_test::ParseConfig(config_,
                               "class Hammer { scope = 2; simulation = \"inventoryitem\"; };\n"
                               "class Stranger { scope = 2; simulation = \"inventoryitem\"; };\n");
    hammerType_ = new EntityAIType(config_.FindEntry("Hammer"));
    strangerType_ = new EntityAIType(config_.FindEntry("Stranger"));
    WRClass& hammer = AddPublicClass("Hammer");
    WRStatItem* type = Economy().ClassHierarchy().FindType("Hammer");
    // The type is registered only if the hierarchy does not have it yet, so the lifetime below is
    // set on the one that lookups find.
    if (type == nullptr) type = Economy().ClassHierarchy().Register(hammer);
    ASSERT_NE(type, nullptr);
    type->lifetime = 900.0f;
  }
  void TearDown() override {
    hammerType_.Free();
    strangerType_.Free();
    GVehicleTypeBank().ReleaseCache();
    InstallEconomyEntityStore(previous_);
    EconomyFixture::TearDown();
  }
  Ref<EntityAI> Make(EntityAIType* type) { return Ref<EntityAI>(new EntityAI(nullptr, type, CreationRecord{})); }

  // Declared before the types made from its entries, so that it is destroyed after them.
  ParamFile config_;
  Ref<EntityAIType> hammerType_;
  Ref<EntityAIType> strangerType_;
  WorldEconomyEntityStore store_;
  IEconomyEntityStore* previous_ = nullptr;
};

TEST_F(EntityLifetimeTest, AnEntityWithoutARecordGetsOneWithItsTypesLifetime) {
  const Ref<EntityAI> hammer = Make(hammerType_.Get());
  // EconomyLinkIfAny only looks, while EnsureEconomyLink creates a missing record. Checking with
  // the latter would make the very record whose absence is tested.
  ASSERT_EQ(hammer->EconomyLinkIfAny(), nullptr);
  ResetEconomyLifetime(*hammer);
  ASSERT_NE(hammer->EconomyLinkIfAny(), nullptr);
  EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, 900.0f);
  EXPECT_NE(hammer->EconomyLinkIfAny()->type, nullptr);

  // Aged, and marked for the clean-up: both start again.
  for (const float aged : {12.0f, -1.0f}) {
    hammer->EnsureEconomyLink().lifetime = aged;
    ResetEconomyLifetime(*hammer);
    EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, 900.0f) << aged;
  }
  const Ref<EntityAI> stranger = Make(strangerType_.Get());
  // The record starts at 50 so that the 0 below can only come from the reset.
  stranger->EnsureEconomyLink().lifetime = 50.0f;
  ResetEconomyLifetime(*stranger);
  EXPECT_EQ(stranger->EconomyLinkIfAny()->lifetime, 0.0f) << "no economy type: 0";
}

// A move in an inventory keeps the moved entity's record the way the
// lifetime command does.
TEST_F(EntityLifetimeTest, AnInventoryMoveMakesTheRecordAndStartsItsLifetimeAgain) {
  EconomyInventoryRecords records;
  const Ref<EntityAI> hammer = Make(hammerType_.Get());
  // The first call has no record to work on and must make it; the second finds one aged to 3 and
  // must bring it back to 900.
  records.UpdateEconomyRecord(*hammer);
  ASSERT_NE(hammer->EconomyLinkIfAny(), nullptr);
  EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, 900.0f);
  hammer->EnsureEconomyLink().lifetime = 3.0f;
  records.UpdateEconomyRecord(*hammer);
  EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, 900.0f);
}

TEST_F(EntityLifetimeTest, AnEventsObjectTakesItsEventsLifetimeByTheEventsFlags) {
  // No case expects the Hammer type's 900: an object tied to an event takes 300 or 0 by the
  // event's flags and never falls back to its type. With flag 4 alone, a whole object gets 0 and a
  // ruined one 300.
  const struct {
    const char* what;
    int32_t flags;
    bool ruined;
    float lifetime;
  } cases[] = {
      {"the event carries a lifetime", 0x2, false, 300.0f},
      {"it carries one for the dead, the object whole", 0x4, false, 0.0f},
      {"it carries one for the dead, the object ruined", 0x4, true, 300.0f},
      {"it carries none", 0x0, true, 0.0f},
  };
  for (const auto& c : cases) {
    DynamicEventType event;
    event.flags = c.flags;
    event.lifetime = 300.0f;
    const Ref<EntityAI> hammer = Make(hammerType_.Get());
    // The record holds a plain pointer to the event, which is declared before the entity and
    // therefore outlives it in each round.
    hammer->EnsureEconomyLink().event = &event;
    // 7 is none of the expected results, so a reset that did nothing would show.
    hammer->EnsureEconomyLink().lifetime = 7.0f;
    if (c.ruined) hammer->SetDamageRaw(1.0f);
    ResetEconomyLifetime(*hammer);
    EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, c.lifetime) << c.what;
  }
}

TEST_F(EntityLifetimeTest, WithoutAnEconomyNothingChanges) {
  // With the economy gone the reset returns without making a record, where the same call on a new
  // hammer would otherwise create one.
  CentralEconomy::Destroy();
  const Ref<EntityAI> hammer = Make(hammerType_.Get());
  ResetEconomyLifetime(*hammer);
  EXPECT_EQ(hammer->EconomyLinkIfAny(), nullptr);
}

}  // namespace
}  // namespace entity_lifetime_test
