// The engine's start and stop sound of a land vehicle with a broken
// engine: switched silently, the engine's last state kept, unless its
// class is a plane's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/sound_scene.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/transport/sounds_holder.h"

namespace tank_or_car_sound_test {

// Counts the start and stop sounds a land vehicle plays while its engine is damaged. The fixture
// sets up two classes to test, with the same body and different ancestors, and the test switches
// the engine on between two Sound calls. The vehicle plays through the installed scene, which
// keeps each name; their number is then checked together with the engine state the start and stop
// holder remembers.
class CountingScene final : public SoundScene {
 public:
  class Sound final : public PlayingSound {
   public:
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}
  };

  CountingScene() { InstallSoundScene(this); }
  ~CountingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    names.emplace_back(start.name);
    return std::make_unique<Sound>();
  }

  std::vector<std::string> names;
};

class TankOrCarSoundTest : public ground_test::TankOrCarTest {
 protected:
  TankOrCarSoundTest() {
    EnterModel("data\\land");
    const std::string body =
        " model = \"data\\land\"; soundEngineOnExt[] = {\"on\", 1, 1, 50}; soundEngineOffExt[] = "
        "{\"off\", 1, 1, 50};"
        " class HitPoints { class HitEngine { name = \"engine\"; armor = 1; material = -1; "
        "passThrough = 1; }; };";
    UseLandVehicles(" class Jeep : TankOrCarBase { scope = 2;" + body + " };" +
                    " class Plane : TankOrCarBase {}; class JeepPlane : Plane { scope = 2;" + body +
                    " };");
  }
};

TEST_F(TankOrCarSoundTest, ABrokenEngineSwitchesSilentlyExceptInAPlane) {
  struct Case {
    const char* className;
    float engineDamage;
    size_t sounds;
    bool lastEngineOff;
  };
  // Damage of 0.85 still lets the start be heard and 0.95 does not, so the limit lies between
  // them; the third row repeats 0.95 under a plane ancestor and gets its sound.
  for (const Case& c : {Case{"Jeep", 0.95f, 0, true}, Case{"Jeep", 0.85f, 1, false},
                        Case{"JeepPlane", 0.95f, 1, false}}) {
    const Ref<TankOrCar> vehicle = MakeLand(c.className);
    ASSERT_TRUE(vehicle) << c.className;
    const int32_t engine = vehicle->Type().hitEngine;
    ASSERT_GE(engine, 0);
    CountingScene scene;
    // Runs before the damage so that the holder has seen the stopped engine; the 0 expected in the
    // first row also shows that this call plays nothing by itself.
    vehicle->Sound(false, 0.05f);
    vehicle->SetHitValueRaw(engine, c.engineDamage);
    vehicle->engineOff = false;
    vehicle->Sound(false, 0.05f);
    EXPECT_EQ(scene.names.size(), c.sounds) << c.className << " " << c.engineDamage;
    EXPECT_EQ(vehicle->GetStartStopHolder()->lastEngineOff, c.lastEngineOff)
        << c.className << " " << c.engineDamage;
  }
}

}  // namespace tank_or_car_sound_test
