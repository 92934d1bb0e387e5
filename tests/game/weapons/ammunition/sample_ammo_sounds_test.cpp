// The sample's sound configuration as the server reads it with its types:
// the core configuration packed into its bank as the sample build packs it,
// read from the bank, and the bullet's supersonic sets, the delayed echo
// and the set whose shader is missing, loaded without a sound error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_services.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "platform/path_resolver.h"
#include "sound/definitions/sound_params.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_writer/bank_writer.h"

namespace sample_ammo_sounds_test {

// Packs the sample's configuration into a bank file in a temporary directory, opens that file
// through the disk paths, parses it into the global configuration and makes the ammunition types
// from there. The disk roots, the bank switch, the type maker, the sound sets and the global
// configuration are all shared with other tests, so the constructor saves or clears them before
// use and the destructor undoes each one.
class SampleAmmoSoundsTest : public entities_test::BankTest {
 protected:
  SampleAmmoSoundsTest()
      : previousMaker_(InstallAmmoTypeMaker(nullptr)),
        roots_(platform::DiskPaths().Roots()),
        banksEnabled_(BanksEnabled()) {
    InstallAmmunition();
    // The temporary directory becomes the one disk root, so the relative name "dta\bin" opened
    // below finds the file written here and not an installed one.
    platform::DiskPaths().SetRoots({dir_.Path().string()});
    SetBanksEnabled(true);
    bank_writer::Entry config;
    config.name = "config.cpp";
    config.data = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
    config.packed = true;
    EXPECT_FALSE(config.data.empty());
    bank_writer::Bank layout;
    layout.headerExtension = true;
    layout.properties = {{"prefix", "bin"}, {"product", "vorn"}};
    layout.entries = {config};
    dir_.Write("dta/bin.pbo", bank_writer::BuildBank(layout));
    // Sets are kept by name, so any left from an earlier configuration have to go before the types
    // ask for theirs.
    Sound::SoundParamsBank::GetInstance().Clear();
    const Ref<QFBank> bank = new QFBank();
    EXPECT_TRUE(bank->OpenBankFile("dta\\bin", nullptr, nullptr));
    EXPECT_EQ(GlobalConfig().ParseBank(*bank, "config.cpp"), LSOK);
    bank_.SetConfig(&GlobalConfig());
  }
  ~SampleAmmoSoundsTest() override {
    bank_.Clear();
    // The bank is pointed back at the fixture's own configuration before the global one is
    // cleared, so it never refers to emptied classes.
    bank_.SetConfig(&config_);
    Sound::SoundParamsBank::GetInstance().Clear();
    GlobalConfig().Clear();
    SetBanksEnabled(banksEnabled_);
    platform::DiskPaths().SetRoots(roots_);
    InstallAmmoTypeMaker(previousMaker_);
  }

  bool AnySoundError() const {
    for (const std::string& line : recorder_.Texts(vorn::test::Slot::LstF)) {
      // Searching backwards from position 0 can match just at the start of the line, which makes
      // this a prefix test.
      if (line.rfind("Sound: Error", 0) == 0) return true;
    }
    return false;
  }

  AmmoTypeMaker previousMaker_;
  vorn::test::TempDir dir_;
  std::vector<std::string> roots_;
  bool banksEnabled_;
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
  // Without the loop flag and with a delay of 2, the echo is a delayed stream that sounds a single
  // time.
  EXPECT_EQ(echo->Parameters().flags & SoundSetParams::kLoop, 0);
  EXPECT_EQ(echo->Parameters().delay, 2.0f);

  const Ref<Sound::SoundParams> missing =
      Sound::SoundParamsBank::GetInstance().Get("SampleMissingShader_SoundSet");
  ASSERT_TRUE(missing);
  // The bank still returns an object for a set whose shader does not exist. It has no shaders, so
  // a caller has to ask HasShaders and not rely on the null test alone.
  EXPECT_FALSE(missing->HasShaders());
  EXPECT_FALSE(AnySoundError());
}

}  // namespace sample_ammo_sounds_test
