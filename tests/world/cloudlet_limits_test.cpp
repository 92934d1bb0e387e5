/*
 * Checks how a list of cloudlets, held oldest first, is cut to its maximum and how its surplus is
 * faded. Both tests fill the list with Cloudlets and hand it to TrimCloudlets, which shortens it
 * in place and reports fades through a callback. The first test passes an empty callback and
 * judges by length and first element alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/world/test_entity.h"
#include "world/cloudlet_limits.h"

namespace cloudlet_limits_test {
namespace {

std::vector<Ref<Entity>> Cloudlets(size_t count) {
  std::vector<Ref<Entity>> cloudlets;
  cloudlets.reserve(count);
  for (size_t index = 0; index < count; ++index) cloudlets.emplace_back(new vorn::test::TestEntity());
  return cloudlets;
}

TEST(CloudletLimits, OnlyMoreThanAHundredOverTheMaximumAreCutAndThenToTheMaximum) {
  const CloudletLimits limits;
  std::vector<Ref<Entity>> within = Cloudlets(10100);
  const Entity* const oldest = within.front().Get();
  TrimCloudlets(within, limits, {});
  EXPECT_EQ(within.size(), 10100u);
  EXPECT_EQ(within.front().Get(), oldest);

  std::vector<Ref<Entity>> over = Cloudlets(10101);
  // 10101 - 10000 = 101 entries go, so index 101 must become the front; its address is noted
  // before the trim moves it.
  const Entity* const keptFirst = over[101].Get();
  TrimCloudlets(over, limits, {});
  EXPECT_EQ(over.size(), 10000u);
  EXPECT_EQ(over.front().Get(), keptFirst);  // the oldest went
}

TEST(CloudletLimits, TheOldestPastTheFadeCountAreFaded) {
  const CloudletLimits limits{.maximum = 10, .fadeCount = 6};
  std::vector<Ref<Entity>> cloudlets = Cloudlets(8);
  std::map<const Entity*, float> faded;
  TrimCloudlets(cloudlets, limits, [&faded](Entity& cloudlet, float factor) { faded[&cloudlet] = factor; });
  ASSERT_EQ(faded.size(), 2u);
  EXPECT_TRUE(faded.count(cloudlets[0].Get()) == 1 && faded.count(cloudlets[1].Get()) == 1);
  // Two entries lie past the count of six, which gives a factor of about 0.483.
  EXPECT_FLOAT_EQ(faded[cloudlets[0].Get()], 0.5f - 0.5f * 2.0f / 10.0f / 6.0f);
  EXPECT_FLOAT_EQ(CloudletFade(6, limits), 1.0f);
  // Limits of zero fade nothing and divide by nothing.
  EXPECT_FLOAT_EQ(CloudletFade(5, CloudletLimits{.maximum = 0, .fadeCount = 0}), 1.0f);
}

}  // namespace
}  // namespace cloudlet_limits_test
