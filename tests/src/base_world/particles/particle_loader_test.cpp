/*
 * Takes an effect resource through its two loading steps, once with a file that exists and once
 * with one that does not, and checks what each step leaves in the effect.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_system.h"
#include "tests/src/system/support/fake_file.h"

namespace zrn {
namespace {

TEST(ParticleEffectLoader, ReadsOnTheLoaderThreadAndBuildsOnFinish) {
  test::FakeFileSystem files;
  files.files["fx/smoke.ptc"] = test::FakeFile("EmitorDef \"a\"\nVelocity \"64\"\nEmitorDef \"b\"\n");
  ParticleSystem system;
  const auto effect = std::make_shared<ParticleEffect>(system, "fx/smoke.ptc");
  LoadParticleEffectResource loader(effect);
  ASSERT_TRUE(loader.DoLoad());
  EXPECT_EQ(effect->EmitorCount(), 0u) << "nothing is built before Finish";
  ASSERT_TRUE(loader.Finish());
  ASSERT_EQ(effect->EmitorCount(), 2u);
  // The 64 in the text is stored as 2, a thirty-second of it.
  EXPECT_EQ(effect->Emitor(0).velocity, 2);
  EXPECT_EQ(files.files["fx/smoke.ptc"].closes, 1) << "the file is closed after reading";

  const auto missing = std::make_shared<ParticleEffect>(system, "fx/missing.ptc");
  LoadParticleEffectResource failing(missing);
  EXPECT_FALSE(failing.DoLoad());
  // Finish after a failed DoLoad must report the failure too and build nothing.
  EXPECT_FALSE(failing.Finish());
  EXPECT_EQ(missing->EmitorCount(), 0u);
}

}  // namespace
}  // namespace zrn
