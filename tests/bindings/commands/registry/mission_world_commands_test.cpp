// The mission commands that read or change the running World: the objects
// of the landscape's grid by type, whether the scene can be viewed, the
// start time of the mission and the copilot switch of crewed vehicles.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bindings/commands/handlers/object_command_seams.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "world/world_network.h"

namespace vorn::test {
namespace mission_world_commands_test {
namespace {

// Plays the part of a client, so a command that asks for the server role fails with EvalAccess. It
// does not install itself: a test that uses it must put the previous network back before the local
// object is destroyed.
class NotTheServer final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class RecordingSeats final : public ScriptCrewSeats {
 public:
  // Installing returns the seats that were there before, and the destructor puts those back, also
  // when a failed ASSERT leaves the test early. Copying is deleted because a second destructor
  // would restore them again.
  RecordingSeats() : previous_(InstallScriptCrewSeats(this)) {}
  ~RecordingSeats() override { InstallScriptCrewSeats(previous_); }
  RecordingSeats(const RecordingSeats&) = delete;
  RecordingSeats& operator=(const RecordingSeats&) = delete;

  // Keeps only the address of the vehicle, so a test compares it with an entity it still holds.
  void EnableCopilot(Object& vehicle, bool enable) override { calls.emplace_back(&vehicle, enable); }

  std::vector<std::pair<Object*, bool>> calls;

 private:
  ScriptCrewSeats* previous_;
};

using MissionWorldCommandsTest = WorldQueriesTest;

// The lists are compared by content alone; the order in which the grid is walked is not part of
// what the test promises.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(MissionWorldCommandsTest, AllMissionObjectsLeavesOutNamedMapObjectsAndRoadsAndFollowsTypeBases) {
  PlaceObject("house", OnGround(100, 100), nullptr, ObjectKind::Primary);
  PlaceObject("road", OnGround(110, 100), nullptr, ObjectKind::Road);
  PlaceObject("tree", OnGround(120, 300), nullptr, ObjectKind::Temporary);
  PlaceEntity("car", "Car", OnGround(200, 100));
  PlaceEntity("truck", "Truck", OnGround(390, 390));
  PlaceEntity("man", "Man", OnGround(50, 50), false);

  struct Case {
    const char* script;
    std::vector<std::string> names;
  };
  // Types match without regard to case, and a truck counts as a car through its base. A class that
  // nothing placed belongs to gives an empty list and no error.
  const Case cases[] = {
      {"allMissionObjects \"\"", {"car", "man", "tree", "truck"}},
      {"allMissionObjects \"car\"", {"car", "truck"}},
      {"allMissionObjects \"MAN\"", {"man"}},
      {"allMissionObjects \"Tank\"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sorted(Listed(c.script)), c.names) << c.script;
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
  }

  NotTheServer client;
  // Put back by hand at the end. Only EXPECT checks stand in between, since an ASSERT would return
  // early and leave a pointer to a dead local installed.
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  Run("allMissionObjects \"\"");
  EXPECT_EQ(Error(), EvalAccess);
  EXPECT_NE(ErrorText().find("allMissionObjects"), std::string::npos) << ErrorText();
  InstallWorldNetwork(previous);
}

TEST_F(MissionWorldCommandsTest, TheSceneIsReadyOnceTheCameraIsOnAnEntity) {
  EXPECT_EQ(Text("isSceneReady"), "false");
  const Ref<QueryEntity> car = PlaceEntity("car", "Car", OnGround(200, 100));
  // Placing an entity is not enough for the scene to be ready; the camera has to be switched to
  // it.
  world_->SwitchCameraTo(car.Get(), WorldCameraType::kExternal, true);
  EXPECT_EQ(Text("isSceneReady"), "true");
  // Takes the camera off the car again before the test's own reference to it goes away.
  world_->SwitchCameraTo(nullptr, WorldCameraType::kExternal, true);
}

TEST_F(MissionWorldCommandsTest, MissionStartIsZerosOutsideARunningNetworkMission) {
  // The World starts in the arcade mode; in the network mode no server ran
  // a mission here either.
  EXPECT_EQ(Text("missionStart"), "[0,0,0,0,0,0]");
  world_->SetMode(World::kModeNetware);
  EXPECT_EQ(Text("missionStart"), "[0,0,0,0,0,0]");
}

TEST_F(MissionWorldCommandsTest, SavingIsSwitchedInTheWorldAtOnceOrAfterTheSaveItAsksFor) {
  EXPECT_EQ(Text("savingEnabled"), "true");
  // Off with a save first: saving stays on until that save was made.
  Run("enableSaving false");
  EXPECT_EQ(Text("savingEnabled"), "true");
  // The second element says whether to save first. With false there is no save to wait for, so the
  // switch shows at once.
  Run("enableSaving [false, false]");
  EXPECT_EQ(Text("savingEnabled"), "false");
  Run("enableSaving true");
  EXPECT_EQ(Text("savingEnabled"), "true");
  // An array of one element and a number in place of the first flag are both refused, and saving
  // keeps the state set just before.
  for (const char* script : {"enableSaving [true]", "enableSaving [1, true]"}) {
    Run(script);
    EXPECT_NE(Error(), EvalOK) << script;
    EXPECT_EQ(Text("savingEnabled"), "true") << script;
  }
}

TEST_F(MissionWorldCommandsTest, EnableCopilotSwitchesOnlyCrewedVehiclesAndOnlyOnTheServer) {
  RecordingSeats seats;
  const Ref<QueryEntity> car = PlaceEntity("car", "Car", OnGround(200, 100));
  // This flag is what sets the car apart from the crate, which is placed without it.
  car->transport = true;
  PlaceEntity("crate", "Crate", OnGround(210, 100));
  // Three calls in one script: the crate and the null object are passed over without an error, so
  // only the car's call reaches the seats.
  Run("car enableCopilot false; crate enableCopilot true; objNull enableCopilot true");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  // An ASSERT, because the checks after it index the first call.
  ASSERT_EQ(seats.calls.size(), 1u);
  EXPECT_EQ(seats.calls[0].first, car.Get());
  EXPECT_FALSE(seats.calls[0].second);

  NotTheServer client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  Run("car enableCopilot true");
  EXPECT_EQ(Error(), EvalAccess);
  EXPECT_NE(ErrorText().find("enableCopilot"), std::string::npos) << ErrorText();
  InstallWorldNetwork(previous);
  // Still the one call from before: the client's call was refused before it reached the seats.
  EXPECT_EQ(seats.calls.size(), 1u);
}

}  // namespace
}  // namespace mission_world_commands_test
}  // namespace vorn::test
