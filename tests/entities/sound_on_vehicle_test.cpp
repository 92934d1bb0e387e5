// A sound played by a script: its type, its accommodation flag, and its
// leaving the world at its first step where nothing plays it.

#include "entities/sound_on_vehicle.h"

#include <gtest/gtest.h>

#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

TEST_F(EntityTest, ASoundOfNoVehicleLeavesTheWorldAtItsFirstStepWhereNothingPlaysIt) {
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle("bell", nullptr));
  EXPECT_STREQ(sound->GetEntityType()->GetClassName().CStr(), "#soundonvehicle");
  EXPECT_STREQ(sound->SoundName().CStr(), "bell");
  EXPECT_EQ(sound->Vehicle(), nullptr);
  EXPECT_FALSE(sound->Accommodation());
  sound->SetAccommodation(true);
  EXPECT_TRUE(sound->Accommodation());
  EXPECT_FALSE(sound->IsMarkedDeleted());
  sound->Simulate(0.1f, 0);
  EXPECT_TRUE(sound->IsMarkedDeleted());
}

}  // namespace
}  // namespace entities_test
