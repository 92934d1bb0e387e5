// The natives that act on a script instance's world object: the kind cast,
// the damage permission and the synchronisation mark, on an EntityAI and
// on objects that are not one.

#include <gtest/gtest.h>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "game/scripting/object_casts.h"
#include "game/scripting/small_class_natives.h"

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

}  // namespace
}  // namespace game
