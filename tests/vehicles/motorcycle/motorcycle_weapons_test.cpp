// The rider's own weapon on a motorbike only clicks: its dry-fire sound
// plays once at a time where the sound scene plays it and follows the bike
// while it plays, and a request of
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
  // The wave refers to the scene's flag instead of copying it, so a test can end a sound after the
  // bike has taken ownership of the wave. Mode and position are written back to the scene, where
  // the test can read them.
  class Wave final : public PlayingSound {
   public:
    Wave(const bool& finished, ClickScene& scene) : finished_(finished), scene_(scene) {}
    bool IsFinished() const override { return finished_; }
    void SetMode(int32_t mode) override { scene_.mode = mode; }
    void MoveTo(const Vector3& position, const Vector3&) override {
      scene_.movedTo = position;
      ++scene_.moves;
    }
    void Stop() override {}

   private:
    const bool& finished_;
    ClickScene& scene_;
  };
  ClickScene() { InstallSoundScene(this); }
  ~ClickScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.emplace_back(start.name);
    // One flag serves every wave, so a new start must clear it. Without this, a second click would
    // count as finished the moment it began.
    finished = false;
    return std::make_unique<Wave>(finished, *this);
  }
  bool finished = false;
  Vector3 movedTo;
  int moves = 0;
  // Neither mode set yet: -1 differs from the outside mode 0, so that value can only come from a
  // SetMode call.
  int32_t mode = -1;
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
  // Ends the second click first, so that the calls below are not refused because a sound is still
  // playing.
  scene_.finished = true;
  const SoundPars nameless;
  // True here does not mean that a sound started. A nameless or null sound also answers true, and
  // only the unchanged count of starts shows that nothing was played.
  EXPECT_TRUE(bike.PlayDrySound(&nameless));
  EXPECT_TRUE(bike.PlayDrySound(nullptr));
  EXPECT_EQ(scene_.started.size(), 2u) << "nothing to play";
}

TEST_F(MotorcycleWeaponsTest, APlayingDrySoundFollowsTheBikeHeardAsTheListenerSits) {
  Motorcycle& bike = MakeBike();
  SoundPars click;
  click.name = "click.wss";
  ASSERT_TRUE(bike.PlayDrySound(&click));
  Matrix4 moved = bike.CurrentState().Transform();
  moved.position = moved.position + Vector3(5.0f, 0.0f, -3.0f);
  bike.SetTransform(moved);
  // The first argument says whether the listener sits inside. One call both moves the wave to the
  // bike's new position and sets its mode.
  bike.Sound(true, 0.1f);
  EXPECT_EQ(scene_.moves, 1);
  EXPECT_FLOAT_EQ(scene_.movedTo.x, moved.position.x);
  EXPECT_FLOAT_EQ(scene_.movedTo.z, moved.position.z);
  EXPECT_EQ(scene_.mode, kSoundModeInterior);
  bike.Sound(false, 0.1f);
  EXPECT_EQ(scene_.mode, 0) << "heard from outside";
  // Played out, it is left alone.
  scene_.finished = true;
  bike.Sound(false, 0.1f);
  // The two calls made while the sound played account for both moves; the third call, after the
  // end, must add none.
  EXPECT_EQ(scene_.moves, 2);
}

TEST_F(MotorcycleWeaponsTest, ARequestOfNoWeaponModeFiresNothing) {
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  const TurretContextEx riderPosition;
  EXPECT_FALSE(bike.Fire(riderPosition, WeaponModePtr(), nullptr, false));
  // The false answer alone would not rule out a dry click, so the list of started sounds is
  // checked as well.
  EXPECT_TRUE(scene_.started.empty());
}

}  // namespace
}  // namespace motorcycle_weapons_test
