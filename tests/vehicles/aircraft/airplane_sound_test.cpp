// The airplane's servo sound: looped while gear or flaps move, as loud as
// they move, heard as from inside or outside as the listener sits, and
// gone once they stop; a type without one plays nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/sound_scene.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"

namespace {

using aircraft_test::AirplaneTest;

// What the last live wave was told; shared with the waves, which the
// airplanes may outlive the scene with.
struct Heard {
  int live = 0;
  int32_t mode = -1;
  float volume = -1.0f;
  float frequency = -1.0f;
  Vector3 movedTo;
};

// Keeps what it was asked to play.
class ServoScene final : public SoundScene {
 public:
  class Wave final : public PlayingSound {
   public:
    explicit Wave(std::shared_ptr<Heard> heard) : heard_(std::move(heard)) { ++heard_->live; }
    ~Wave() override { --heard_->live; }
    bool IsFinished() const override { return false; }
    void SetMode(int32_t mode) override { heard_->mode = mode; }
    void MoveTo(const Vector3& position, const Vector3&) override { heard_->movedTo = position; }
    void SetVolume(float volume, float frequency) override {
      heard_->volume = volume;
      heard_->frequency = frequency;
    }
    void Stop() override {}

   private:
    std::shared_ptr<Heard> heard_;
  };
  ServoScene() { InstallSoundScene(this); }
  ~ServoScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back(start);
    names.emplace_back(start.name);
    return std::make_unique<Wave>(heard);
  }
  std::vector<SoundStart> started;
  std::vector<std::string> names;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

class AirplaneSoundTest : public AirplaneTest {
 protected:
  AirplaneSoundTest() {
    UsePlanes(" class ServoPlane : TestPlane { soundServo[] = {\"servo.wss\", 0.5, 1.2, 30}; };");
  }
  ServoScene scene_;
};

TEST_F(AirplaneSoundTest, TheServoLoopsWhileGearOrFlapsMoveAndGoesWhenTheyStop) {
  AirplaneAuto& plane = MakePlane("ServoPlane");
  PlaceAt(plane, 100.0f);
  plane.servoLevel = 0.5f;
  plane.Sound(false, 0.1f);
  ASSERT_EQ(scene_.names.size(), 1u);
  EXPECT_EQ(scene_.names[0], "servo.wss");
  EXPECT_EQ(scene_.started[0].playback, SoundPlayback::kLooped);
  EXPECT_EQ(scene_.started[0].owner, &plane);
  EXPECT_FLOAT_EQ(scene_.heard->volume, 0.25f);
  EXPECT_FLOAT_EQ(scene_.heard->frequency, 1.2f);
  EXPECT_EQ(scene_.heard->mode, 0) << "heard from outside";
  EXPECT_FLOAT_EQ(scene_.heard->movedTo.y, 100.0f);

  // Still moving, louder, from the cockpit: the same wave.
  plane.servoLevel = 1.0f;
  plane.Sound(true, 0.1f);
  EXPECT_EQ(scene_.names.size(), 1u);
  EXPECT_FLOAT_EQ(scene_.heard->volume, 0.5f);
  EXPECT_EQ(scene_.heard->mode, kSoundModeInterior);

  // Gear and flaps still: the wave goes, and comes again with them.
  plane.servoLevel = 0.0005f;
  plane.Sound(false, 0.1f);
  EXPECT_EQ(scene_.heard->live, 0);
  EXPECT_FALSE(plane.ServoSoundPlaying());
  plane.servoLevel = 0.2f;
  plane.Sound(false, 0.1f);
  EXPECT_EQ(scene_.names.size(), 2u);
  EXPECT_EQ(scene_.heard->live, 1);
}

TEST_F(AirplaneSoundTest, ATypeWithoutAServoSoundPlaysNone) {
  AirplaneAuto& plane = MakePlane();
  plane.servoLevel = 1.0f;
  plane.Sound(false, 0.1f);
  EXPECT_TRUE(scene_.names.empty());
  EXPECT_FALSE(plane.ServoSoundPlaying());
}

}  // namespace
