// "increaseLifetime" on a world entity reaches the economy: the entity
// without a record gets one with its economy type's lifetime, an aged one
// starts again; without an economy nothing is made.

#include <gtest/gtest.h>

#include <memory>

#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/world_entity_store.h"
#include "entities/economy_link.h"
#include "network/server/economy_settings.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"

namespace vorn::test {
namespace {

// The economy, its settings and the installed entity store are global, so SetUp keeps the old
// settings and store and TearDown brings them back. The economy itself is not created here: the
// test needs to see the command without one first.
class EconomyLifetimeCommandTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    savedSettings_ = TheEconomySettings();
    TheEconomySettings().instanceId = 1;
    previousStore_ = InstallEconomyEntityStore(&store_);
    car_ = PlaceEntity("car", "Car", OnGround(100, 100));
  }
  // The car goes first, while the economy its record came from still exists. The store must be
  // uninstalled before the fixture, which owns it, is destroyed.
  void TearDown() override {
    car_ = nullptr;
    CentralEconomy::Destroy();
    InstallEconomyEntityStore(previousStore_);
    TheEconomySettings() = savedSettings_;
    WorldQueriesTest::TearDown();
  }
  // The economy with a type record of the class, of that lifetime.
  static void EconomyWithType(const char* name, float lifetime) {
    CentralEconomy& economy = CentralEconomy::Create();
    WRClass* root = economy.RootClass();
    if (root == nullptr) root = &economy.CreateRootClass();
    auto record = std::make_unique<WRClass>();
    record->name = name;
    record->flags = WRClass::kPublic;
    record->parent = root;
    record->level = WRClass::kTopLevel;
    // The economy takes ownership of the record below. Moving the unique_ptr does not move the
    // object, so this reference and the pointer in the root's children stay valid.
    WRClass& added = *record;
    root->children.push_back(&added);
    economy.AddClass(std::move(record));
    WRStatItem* type = economy.ClassHierarchy().FindType(name);
    // Registered only if adding the class has not already produced a type of that name.
    if (type == nullptr) type = economy.ClassHierarchy().Register(added);
    ASSERT_NE(type, nullptr);
    type->lifetime = lifetime;
  }

  WorldEconomyEntityStore store_;
  Ref<QueryEntity> car_;

 private:
  EconomySettings savedSettings_;
  IEconomyEntityStore* previousStore_ = nullptr;
};

TEST_F(EconomyLifetimeCommandTest, TheCommandRefreshesTheEntitysRecordFromItsEconomyType) {
  Run("increaseLifetime car");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(car_->EconomyLinkIfAny(), nullptr) << "no economy: nothing made";

  EconomyWithType("Car", 1200.0f);
  Run("increaseLifetime car");
  // ASSERT, because the next line reads through the link.
  ASSERT_NE(car_->EconomyLinkIfAny(), nullptr);
  EXPECT_EQ(car_->EconomyLinkIfAny()->lifetime, 1200.0f);
  // Stands for an entity that has aged to its last 8 seconds. The command must raise the existing
  // record to the type's full 1200 again.
  car_->EnsureEconomyLink().lifetime = 8.0f;
  Run("increaseLifetime car");
  EXPECT_EQ(car_->EconomyLinkIfAny()->lifetime, 1200.0f);
}

}  // namespace
}  // namespace vorn::test
