// The types of the sample addon's configuration.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity_type_classes.h"
#include "tests/entities/entity_fixtures.h"

namespace {

using entities_test::BankTest;

TEST_F(BankTest, SampleAddonPreloadsItsPrivateClasses) {
  const char* const source = std::getenv("VORN_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "VORN_SOURCE_DIR is not set";
  std::ifstream file(std::string(source) + "/data/sample/source/outpost/config.cpp");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  UseConfig(text.str());

  bank_.PreloadTypes();
  // Only the private class was made, and it waits in the cache.
  EXPECT_EQ(bank_.CacheCount(2), 1);
  ASSERT_NE(bank_.CacheList(0).First(), nullptr);
  const auto* const cached = static_cast<const EntityType*>(bank_.CacheList(0).First());
  EXPECT_STREQ(cached->GetClassName().CStr(), "OutpostBase");
  EXPECT_TRUE(cached->IsAIType());

  const Ref<EntityType> generator(bank_.New("OutpostGenerator"));
  ASSERT_NE(dynamic_cast<ScriptedType*>(generator.Get()), nullptr);
  EXPECT_EQ(generator->GetParentEntityType(), cached);
  EXPECT_EQ(bank_.CacheCount(2), 0);
  EXPECT_FLOAT_EQ(generator->InvArmorStructural(), 0.25f);
  EXPECT_EQ(generator->DestructionEffects().Size(), 2);
  EXPECT_TRUE(generator->GetModelName().IsEmpty());
  EXPECT_EQ(generator->State(), kTypeCreatable);

  // The sub-part proxy's type class belongs to the proxy layer.
  EXPECT_EQ(bank_.New("ProxyBox"), nullptr);
  EXPECT_TRUE(Logged("(proxysubpart): not present in this build"));
}

}  // namespace
