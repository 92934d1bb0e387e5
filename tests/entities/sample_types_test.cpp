// The types of the sample addon's configuration.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity_type_classes.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/source_tree.h"

namespace {

using entities_test::BankTest;

TEST_F(BankTest, SampleAddonPreloadsItsPrivateClasses) {
  std::ifstream file(vorn::test::SourceTree() / "data/sample/source/outpost/config.cpp");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  UseConfig(text.str());

  bank_.PreloadTypes();
  // Only the private class and the proxy were made, and they wait in the
  // cache.
  EXPECT_EQ(bank_.CacheCount(2), 2);

  const Ref<EntityType> generator(bank_.New("OutpostGenerator"));
  ASSERT_NE(dynamic_cast<ScriptedType*>(generator.Get()), nullptr);
  ASSERT_NE(generator->GetParentEntityType(), nullptr);
  EXPECT_STREQ(generator->GetParentEntityType()->GetClassName().CStr(), "OutpostBase");
  EXPECT_TRUE(generator->GetParentEntityType()->IsAIType());
  EXPECT_EQ(bank_.CacheCount(2), 1);
  EXPECT_FLOAT_EQ(generator->InvArmorStructural(), 0.25f);
  EXPECT_EQ(generator->DestructionEffects().Size(), 2);
  EXPECT_TRUE(generator->GetModelName().IsEmpty());
  EXPECT_EQ(generator->State(), kTypeCreatable);

  // The sub-part proxy makes a sub-part entity, a vehicle of the bank.
  const Ref<EntityType> box(bank_.New("ProxyBox"));
  ASSERT_NE(dynamic_cast<ProxySubpartType*>(box.Get()), nullptr);
  const Ref<Object> part(NewNonAIVehicle(*box, false));
  ASSERT_NE(dynamic_cast<ProxySubpart*>(part.Get()), nullptr);
  EXPECT_EQ(static_cast<int>(part->GetObjectKind()), 8);
}

}  // namespace
