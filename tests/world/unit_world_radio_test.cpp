// The World's radio over the units' channels: the channel of the vehicle
// the camera's unit rides is switched on while he rides and off once he is
// out, and away from the networked game the real player's life state
// silences the World's channels.

#include "world/unit_world_radio.h"

#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixture.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/radio/vehicle_channel.h"
#include "unitai/unit_crew_brains.h"
#include "world/world.h"
#include "world/world_unit_brains.h"

namespace unit_world_radio_test {
namespace {

class UnitWorldRadioTest : public vehicles_test::VehicleTest {
 protected:
  UnitWorldRadioTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)),
        previousVehicleRadio_(InstallVehicleRadio(&vehicleRadio_)),
        previousBrains_(InstallWorldBrains(&brains_)) {
    UseVehicles(" class Jeep : VehicleBase { scope = 2; transportSoldier = 2; };");
    person_ = MakePerson();
    jeep_ = MakeVehicle("Jeep");
    previousWorldRadio_ = InstallWorldRadio(&radio_);
  }
  ~UnitWorldRadioTest() override {
    world_.SwitchCameraTo(nullptr, WorldCameraType::kInternal, false);
    world_.SetRealPlayer(nullptr);
    InstallWorldRadio(previousWorldRadio_);
    if (AIBrain* const unit = UnitOfPerson(*person_)) unit->SetVehicleIn(nullptr);
    person_ = nullptr;
    jeep_ = nullptr;
    InstallWorldBrains(previousBrains_);
    InstallVehicleRadio(previousVehicleRadio_);
    InstallPersonBrainFactory(previousFactory_);
  }

  RadioChannel& JeepChannel() { return *jeep_->Radio()->Channel(); }

  PersonBrainFactory previousFactory_;
  UnitVehicleRadio vehicleRadio_;
  VehicleRadio* previousVehicleRadio_;
  UnitWorldBrains brains_;
  WorldBrains* previousBrains_;
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  UnitWorldRadio radio_{world_};
  IWorldRadio* previousWorldRadio_ = nullptr;
  Ref<Person> person_;
  Ref<Transport> jeep_;
};

TEST_F(UnitWorldRadioTest, TheVehicleTheCamerasUnitRidesIsHeardWhileHeRides) {
  ASSERT_NE(jeep_->Radio(), nullptr);
  AIBrain* const unit = UnitOfPerson(*person_);
  ASSERT_NE(unit, nullptr);
  world_.SetMode(World::kModeNetware);
  world_.SwitchCameraTo(person_.Get(), WorldCameraType::kInternal, false);
  world_.UpdateRadioChannels();
  EXPECT_FALSE(JeepChannel().IsAudible()) << "on foot";
  unit->SetVehicleIn(jeep_.Get());
  world_.UpdateRadioChannels();
  EXPECT_TRUE(JeepChannel().IsAudible());
  unit->SetVehicleIn(nullptr);
  world_.UpdateRadioChannels();
  EXPECT_FALSE(JeepChannel().IsAudible()) << "out of it again";

  // A vehicle that goes while heard leaves nothing behind: the radio holds
  // its channel until the next turn switches it off.
  unit->SetVehicleIn(jeep_.Get());
  world_.UpdateRadioChannels();
  const Ref<RadioChannel> held(&JeepChannel());
  unit->SetVehicleIn(nullptr);
  jeep_ = nullptr;
  world_.UpdateRadioChannels();
  EXPECT_FALSE(held->IsAudible());
}

TEST_F(UnitWorldRadioTest, AwayFromTheNetworkedGameADeadRealPlayerSilencesTheRadio) {
  AIBrain* const unit = UnitOfPerson(*person_);
  ASSERT_NE(unit, nullptr);
  world_.SetMode(1);
  world_.UpdateRadioChannels();
  EXPECT_FALSE(world_.GlobalRadio().IsAudible()) << "no real player";
  world_.SetRealPlayer(person_.Get());
  struct Case {
    int32_t lifeState;
    bool heard;
  };
  const Case cases[] = {{0, true}, {1, false}, {2, true}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    unit->SetLifeState(c.lifeState);
    world_.UpdateRadioChannels();
    EXPECT_EQ(world_.GlobalRadio().IsAudible(), c.heard) << c.lifeState;
  }
}

}  // namespace
}  // namespace unit_world_radio_test
