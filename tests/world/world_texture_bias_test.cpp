// A world's start puts the drawing engine's texture bias back to the bank's
// own, whatever the previous world or a setting left.

#include <gtest/gtest.h>

#include "engine/null_engine/engine_dummy.h"
#include "tests/world/world_fixture.h"
#include "textures/texture.h"
#include "world/world.h"

namespace vorn::test {
namespace {

TEST(WorldTextureBias, AStartingWorldResetsTheEnginesTextureBias) {
  WorldSeams seams;
  EngineDummy engine;
  AbstractTextBank& bank = engine.TextBank();
  bank.SetBias(2.0f, 0.0625f);
  const World world(&engine, false, &seams.clock);
  EXPECT_FLOAT_EQ(bank.Bias(), 1.3f * bank.BaseBias());
  EXPECT_FLOAT_EQ(bank.BiasFactor(), 1.0f);
}

}  // namespace
}  // namespace vorn::test
