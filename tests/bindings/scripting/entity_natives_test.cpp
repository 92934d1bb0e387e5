// The natives that act on a script instance's world object: the kind cast,
// the damage permission and the synchronisation mark, on an EntityAI and
// on objects that are not one.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/world_entity_store.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "config/param_file.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/small_class_natives.h"
#include "network/server/economy_settings.h"
#include "tests/entities/entity_fixtures.h"

namespace game {
namespace {

TEST(EntityNatives, TheDamagePermissionAndTheSynchronisationMarkReachAnEntityAIOnly) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> entity(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  EXPECT_EQ(CastToObjectKind(entity.Get(), NetworkObjectKind::EntityAI), entity.Get());
  EXPECT_EQ(CastToEntityAI(entity.Get()), entity.Get());
  EXPECT_EQ(CastToObjectKind(entity.Get(), NetworkObjectKind::Man), nullptr) << "not a person";

  ASSERT_TRUE(entity->AllowDamage());
  int32_t allow = 0;
  void* arguments[] = {&allow};
  SetAllowDamageNative(entity.Get(), arguments, nullptr);
  EXPECT_FALSE(entity->AllowDamage());
  allow = 1;
  SetAllowDamageNative(entity.Get(), arguments, nullptr);
  EXPECT_TRUE(entity->AllowDamage());

  const uint32_t before = entity->Flags();
  SetSynchDirtyNative(entity.Get(), nullptr, nullptr);
  EXPECT_EQ(entity->Flags(), before | kSynchDirtyFlag);

  // Anything else is left alone.
  zrn::Instance plain(nullptr);
  EXPECT_EQ(CastToObjectKind(&plain, NetworkObjectKind::EntityAI), nullptr);
  SetAllowDamageNative(&plain, arguments, nullptr);
  SetSynchDirtyNative(&plain, nullptr, nullptr);
  SetSynchDirtyNative(nullptr, nullptr, nullptr);
}

// A scripted entity's bounds from its script: the clipping box keeps the
// radius given, the collision box takes the length of its larger corner;
// anything that is no entity is left alone.
TEST(EntityNatives, AScriptedEntitysClippingAndCollisionBoxesReachItsBounds) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> entity(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  float minimum[3] = {-1.0f, 0.0f, -2.0f};
  float maximum[3] = {3.0f, 4.0f, 1.0f};
  float* minimumWord = minimum;
  float* maximumWord = maximum;
  float radius = 9.5f;
  void* clipping[] = {&minimumWord, &maximumWord, &radius};
  SetClippingInfoNative(entity.Get(), clipping, nullptr);
  EXPECT_FLOAT_EQ(entity->AnimatedRadius(), 9.5f);

  void* collision[] = {&minimumWord, &maximumWord};
  SetCollisionBoxNative(entity.Get(), collision, nullptr);
  // The larger corner per axis: (3, 4, 2).
  EXPECT_FLOAT_EQ(entity->AnimatedRadius(), std::sqrt(29.0f));

  zrn::Instance plain(nullptr);
  SetClippingInfoNative(&plain, clipping, nullptr);
  SetCollisionBoxNative(&plain, collision, nullptr);
}

// The economy's record on an entity as scripts read it: none gives 0s; the
// record's lifetime and its id (the high half 0: the record keeps 32 bits).
TEST(EntityNatives, TheLifetimeAndPersistentIdComeFromTheEntitysEconomyRecord) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> entity(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  const auto lifetime = [&] {
    zrn::Variable result;
    result.type = zrn::MakeTypeWord(zrn::kKindFloat, 0);
    GetLifetimeNative(entity.Get(), nullptr, &result);
    return result.value.f;
  };
  const auto id = [&] {
    int32_t low = -1;
    int32_t high = -1;
    void* arguments[] = {&low, &high};
    GetPersistentIdNative(entity.Get(), arguments, nullptr);
    return std::pair<int32_t, int32_t>(low, high);
  };
  EXPECT_EQ(lifetime(), 0.0f);
  EXPECT_EQ(id(), (std::pair<int32_t, int32_t>(0, 0)));
  entity->EnsureEconomyLink().lifetime = 3600.0f;
  entity->EnsureEconomyLink().persistentId = 77;
  EXPECT_EQ(lifetime(), 3600.0f);
  EXPECT_EQ(id(), (std::pair<int32_t, int32_t>(77, 0)));
}

// The refresh reaches the economy: an entity without a record gets one,
// with its economy type's lifetime; aged, it starts again.
TEST(EntityNatives, IncreaseLifetimeRefreshesTheRecordFromTheEconomysType) {
  const EconomySettings savedSettings = TheEconomySettings();
  TheEconomySettings().instanceId = 1;
  WorldEconomyEntityStore store;
  IEconomyEntityStore* const previous = InstallEconomyEntityStore(&store);
  CentralEconomy& economy = CentralEconomy::Create();
  WRClass& root = economy.CreateRootClass();
  auto hammerClass = std::make_unique<WRClass>();
  hammerClass->name = "Hammer";
  hammerClass->flags = WRClass::kPublic;
  hammerClass->parent = &root;
  hammerClass->level = WRClass::kTopLevel;
  WRClass& added = *hammerClass;
  root.children.push_back(&added);
  economy.AddClass(std::move(hammerClass));
  WRStatItem* record = economy.ClassHierarchy().FindType("Hammer");
  if (record == nullptr) record = economy.ClassHierarchy().Register(added);
  ASSERT_NE(record, nullptr);
  record->lifetime = 900.0f;

  ParamFile config;
  entities_test::ParseConfig(config, "class Hammer { scope = 2; simulation = \"inventoryitem\"; };\n");
  Ref<EntityAIType> type(new EntityAIType(config.FindEntry("Hammer")));
  {
    const Ref<EntityAI> hammer(new EntityAI(nullptr, type.Get(), CreationRecord{}));
    IncreaseLifetimeNative(hammer.Get(), nullptr, nullptr);
    ASSERT_NE(hammer->EconomyLinkIfAny(), nullptr);
    EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, 900.0f);
    hammer->EnsureEconomyLink().lifetime = 3.0f;
    IncreaseLifetimeNative(hammer.Get(), nullptr, nullptr);
    EXPECT_EQ(hammer->EconomyLinkIfAny()->lifetime, 900.0f);
    zrn::Instance plain(nullptr);
    IncreaseLifetimeNative(&plain, nullptr, nullptr);
  }
  type.Free();
  GVehicleTypeBank().ReleaseCache();
  CentralEconomy::Destroy();
  InstallEconomyEntityStore(previous);
  TheEconomySettings() = savedSettings;
}

}  // namespace
}  // namespace game
