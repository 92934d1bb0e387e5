// The rider's own weapon on a motorbike only clicks: its dry-fire sound
// plays once at a time where the sound scene plays it, and a request of
// no weapon mode does nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/readers/sound_pars.h"
#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "objects/sound_scene.h"
#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"

namespace motorcycle_weapons_test {
namespace {

// Plays every sound until told it finished.
class ClickScene final : public SoundScene {
 public:
  class Wave final : public PlayingSound {
   public:
    explicit Wave(const bool& finished) : finished_(finished) {}
    bool IsFinished() const override { return finished_; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}

   private:
    const bool& finished_;
  };
  ClickScene() { InstallSoundScene(this); }
  ~ClickScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.emplace_back(start.name);
    finished = false;
    return std::make_unique<Wave>(finished);
  }
  bool finished = false;
  std::vector<std::string> started;
};

class MotorcycleWeaponsTest : public motorcycle_test::MotorcycleTest {
 protected:
  ClickScene scene_;
};

TEST_F(MotorcycleWeaponsTest, TheDrySoundPlaysOnceAtATimeAndANamelessOneIsNone) {
  Motorcycle& bike = MakeBike();
  SoundPars click;
  click.name = "click.wss";
  click.volume = 1.0f;
  click.frequency = 1.0f;
  click.distance = 20.0f;
  EXPECT_TRUE(bike.PlayDrySound(&click));
  ASSERT_EQ(scene_.started.size(), 1u);
  EXPECT_EQ(scene_.started[0], "click.wss");
  EXPECT_TRUE(bike.DrySoundPlaying());
  EXPECT_FALSE(bike.PlayDrySound(&click)) << "a second one while the first plays";
  EXPECT_EQ(scene_.started.size(), 1u);
  scene_.finished = true;
  EXPECT_FALSE(bike.DrySoundPlaying());
  EXPECT_TRUE(bike.PlayDrySound(&click));
  EXPECT_EQ(scene_.started.size(), 2u);
  scene_.finished = true;
  const SoundPars nameless;
  EXPECT_TRUE(bike.PlayDrySound(&nameless));
  EXPECT_TRUE(bike.PlayDrySound(nullptr));
  EXPECT_EQ(scene_.started.size(), 2u) << "nothing to play";
}

TEST_F(MotorcycleWeaponsTest, ARequestOfNoWeaponModeFiresNothing) {
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  const TurretContextEx riderPosition;
  EXPECT_FALSE(bike.Fire(riderPosition, WeaponModePtr(), nullptr, false));
  EXPECT_TRUE(scene_.started.empty());
}

}  // namespace
}  // namespace motorcycle_weapons_test
