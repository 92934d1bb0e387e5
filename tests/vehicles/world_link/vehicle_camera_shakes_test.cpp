// A gun's recoil shakes the World's camera only while it shows the view of
// the player who fired: on him, or on the vehicle he sits in.

#include "vehicles/world_link/vehicle_camera_shakes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "entities/turret_context.h"
#include "tests/support/camera_shakes_on.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixture.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_world.h"
#include "world/world.h"

namespace {

constexpr const char* kCarModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

// Answers with a fixed player and camera for as long as it lives, then puts back the world that
// was installed before. Objects of this class must therefore be destroyed in the reverse order of
// their making.
class ShakesPlayerWorld final : public VehicleWorld {
 public:
  // Members are initialised in declaration order, so player_ and camera_ are set by the time this
  // object is installed and can be asked.
  ShakesPlayerWorld(Entity* player, Entity* camera) : player_(player), camera_(camera), previous_(InstallVehicleWorld(this)) {}
  ~ShakesPlayerWorld() override { InstallVehicleWorld(previous_); }
  Entity* RealPlayer() const override { return player_; }
  Entity* CameraUnit() const override { return camera_; }

 private:
  Entity* const player_;
  Entity* const camera_;
  VehicleWorld* const previous_;
};

class VehicleCameraShakesTest : public vehicles_test::VehicleTest {
 protected:
  VehicleCameraShakesTest() {
    EnterModel("data\\shaken_car", kCarModel);
    UseVehicles(" class Van : VehicleBase { scope = 2; model = \"data\\shaken_car\"; transportSoldier = 1; };");
  }

  vorn::test::CameraShakesOn shakesOn_;
  // Must stay above world_, which takes the address of its clock. Being declared first, it is also
  // destroyed after the World.
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  VehicleCameraShakes shakes_;
};

TEST_F(VehicleCameraShakesTest, ARecoilShakesTheCameraOnlyWhileItShowsThePlayerWhoFired) {
  // The sources are read from world_ below, so it has to be the World that global callers reach.
  ASSERT_EQ(GetWorld(), &world_);
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  const Ref<Person> player = MakePerson();
  const Ref<Person> other = MakePerson();
  ASSERT_TRUE(van->GetInDriver(*player));
  // Unusual enough values to be recognised in the recorded source, where duration and frequency
  // are expected to come from these settings.
  CameraShake::Settings().defaultDuration = 0.4f;
  CameraShake::Settings().defaultFrequency = 20.0f;

  struct Case {
    const char* what;
    Person* gunner;
    Entity* player;
    Entity* camera;
    float strength;
    bool shakes;
  };
  // The first two rows shake and differ only in what the camera shows. The others spoil the
  // gunner, the player, the camera or the strength in turn. The last matters because every ordered
  // comparison with NaN is false, so a plain test for strength <= 0 would let it pass.
  const Case cases[] = {
      {"the camera on the player", player.Get(), player.Get(), player.Get(), 1.5f, true},
      {"the camera on the player's vehicle", player.Get(), player.Get(), van.Get(), 1.5f, true},
      {"an AI gunner in the viewed vehicle", other.Get(), player.Get(), van.Get(), 1.5f, false},
      {"the camera elsewhere", player.Get(), player.Get(), other.Get(), 1.5f, false},
      {"no player (a dedicated server)", player.Get(), nullptr, nullptr, 1.5f, false},
      {"no gunner", nullptr, player.Get(), player.Get(), 1.5f, false},
      {"no strength", player.Get(), player.Get(), player.Get(), 0.0f, false},
      {"a strength that is no number", player.Get(), player.Get(), player.Get(), std::nanf(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list lives in the World and outlasts a turn of the loop, so without clearing it a shake
    // from one row would count in the next.
    world_.ScriptView().shakes.Clear();
    // Lives for one turn of the loop, so the previous world is back before the next row installs
    // its own.
    const ShakesPlayerWorld vehicles(c.player, c.camera);
    TurretContextEx position;
    position.gunner = c.gunner;
    shakes_.RecoilShake(position, c.strength);
    const auto& sources = world_.ScriptView().shakes.Sources();
    // An assertion and not an expectation, because sources[0] is read below and must exist.
    ASSERT_EQ(sources.size(), c.shakes ? 1u : 0u);
    if (!c.shakes) continue;
    EXPECT_EQ(sources[0].kind, CameraShakeSource::kWeaponFireKind);
    // Both shaking rows use 1.5. A new shaking row with another strength would need c.strength
    // here.
    EXPECT_EQ(sources[0].power, 1.5f);
    EXPECT_EQ(sources[0].duration, 0.4f) << "a recoil takes the settings' own duration";
    EXPECT_EQ(sources[0].frequency, 20.0f);
  }
  // Shakes switched off by a script take none.
  world_.ScriptView().shakes.Clear();
  // Player, camera and strength repeat the first row, which did shake, so only the switch can
  // explain the empty list.
  CameraShake::Settings().enabled = false;
  const ShakesPlayerWorld vehicles(player.Get(), player.Get());
  TurretContextEx position;
  position.gunner = player.Get();
  shakes_.RecoilShake(position, 1.5f);
  EXPECT_TRUE(world_.ScriptView().shakes.Sources().empty());
  van->CleanUpCrew();
}

}  // namespace
