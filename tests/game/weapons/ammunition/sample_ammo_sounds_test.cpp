// The sample's sound configuration as the server reads it with its types:
// the bullet's supersonic sets, the delayed echo and the set whose shader
// is missing, loaded without a sound error.

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "config/param_file.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "sound/definitions/sound_params.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/source_tree.h"

namespace sample_ammo_sounds_test {

class SampleAmmoSoundsTest : public entities_test::BankTest {
 protected:
  SampleAmmoSoundsTest() : previousMaker_(InstallAmmoTypeMaker(nullptr)) {
    InstallAmmunition();
    const std::string text = vorn::test::WithoutLineComments(
        vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp"));
    EXPECT_FALSE(text.empty());
    GlobalConfig().Clear();
    Sound::SoundParamsBank::GetInstance().Clear();
    entities_test::ParseConfig(GlobalConfig(), text);
    UseConfig(text);
  }
  ~SampleAmmoSoundsTest() override {
    bank_.Clear();
    Sound::SoundParamsBank::GetInstance().Clear();
    GlobalConfig().Clear();
    InstallAmmoTypeMaker(previousMaker_);
  }

  bool AnySoundError() const {
    for (const std::string& line : recorder_.Texts(vorn::test::Slot::LstF)) {
      if (line.rfind("Sound: Error", 0) == 0) return true;
    }
    return false;
  }

  AmmoTypeMaker previousMaker_;
};

TEST_F(SampleAmmoSoundsTest, TheBulletHoldsItsTwoShaderSetAndTheEchoPlaysOnceLate) {
  const auto* const bullet = dynamic_cast<const AmmoType*>(bank_.New("SampleBullet"));
  ASSERT_NE(bullet, nullptr);
  const SoundSetList& supersonic = bullet->GetSoundSetSuperSonic();
  ASSERT_EQ(supersonic.Size(), 1);
  const Sound::SoundParams& crack = *supersonic[0];
  EXPECT_STREQ(crack.GetName().CStr(), "SampleBullet_SuperSonic_SoundSet");
  EXPECT_EQ(crack.ShaderCount(), 2);
  EXPECT_EQ(crack.StreamKind(), Sound::kMultiStream);
  EXPECT_NE(crack.Parameters().EmitterProcessor(), nullptr);
  EXPECT_NE(crack.Parameters().volumeCurve.Get(), nullptr);
  ASSERT_NE(crack.Parameters().distanceFilter.Get(), nullptr);
  EXPECT_STREQ(crack.Parameters().distanceFilter->GetName().CStr(), "SampleFarFilter");
  EXPECT_TRUE(bullet->GetSoundSetBulletFly().Empty());

  const Ref<Sound::SoundParams> echo =
      Sound::SoundParamsBank::GetInstance().Get("SampleEcho_SoundSet");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->StreamKind(), Sound::kDelayedStream);
  EXPECT_EQ(echo->Parameters().flags & SoundSetParams::kLoop, 0);
  EXPECT_EQ(echo->Parameters().delay, 2.0f);

  const Ref<Sound::SoundParams> missing =
      Sound::SoundParamsBank::GetInstance().Get("SampleMissingShader_SoundSet");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->HasShaders());
  EXPECT_FALSE(AnySoundError());
}

}  // namespace sample_ammo_sounds_test
