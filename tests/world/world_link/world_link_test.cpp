/*
 * Drives a ServerWorldLink through creation, a frame, mission set-up and destruction, and checks
 * what it leaves in the global places other code reads: GetWorld(), the frame counter, the current
 * mission and the server's Landscape. Time is a plain number that the sleep function moves
 * forward, so pacing is exact and takes no real time. A second creation keeps the World, and a
 * link whose World is gone does not sleep. The landscape is started after the World is created and
 * stopped after it is destroyed.
 */
#include "world/world_link/world_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/null_engine/engine_dummy.h"
#include "exprscript/game_namespace.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "src/base_world/base_world.h"
#include "exprscript/game_value.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/counted_mission.h"
#include "world/world.h"
#include "world/world_frame_globals.h"
#include "world/world_mission.h"

namespace world_link_test {

using vorn::test::CountedMission;

TEST(ServerWorldLink, RunsTheWorldsFramePacedFromCreationToDestruction) {
  vorn::test::RecordingFrameFunctions log;
  uint64_t now = 0;
  std::vector<uint64_t> sleeps;
  ServerWorldLink link(FramePacer([&now] { return now; },
                                  [&](uint64_t microseconds) {
                                    sleeps.push_back(microseconds);
                                    now += microseconds;
                                  }));
  EXPECT_FALSE(link.Exists());
  link.Create();
  ASSERT_TRUE(link.Exists());
  World* const world = GetWorld();
  ASSERT_EQ(world, link.Get());
  // A second creation keeps the World there is.
  link.Create();
  EXPECT_EQ(GetWorld(), world);

  const int64_t framesBefore = TheWorldFrameGlobals().frameCounter;
  // The frame uses 4000 of the 10000 microseconds a frame has at 100 a second, which leaves 6000
  // to sleep.
  now += 4000;
  link.Simulate(0.004f, false, false);
  EXPECT_EQ(TheWorldFrameGlobals().frameCounter, framesBefore + 1);
  // Without a server the default limit of 100 frames a second holds.
  EXPECT_EQ(sleeps, std::vector<uint64_t>{6000});

  // The two arguments differ, so a swap of the vehicle preload and the navigation mesh would fail
  // the checks below.
  link.InitMissionState(false, true);
  EXPECT_FALSE(world->PreloadsVehicles());
  EXPECT_TRUE(world->UsesNavMesh());
  // The "init" text runs in the World's own namespace.
  link.RunInitText("initRan = 5");
  GameValue initRan;
  // The text wrote initRan; the lookup uses the lower-case name.
  ASSERT_TRUE(world->MissionNamespace()->VarGet("initran", initRan));
  EXPECT_EQ(initRan.GetScalar(), 5.0f);
  link.OpenMission("Empty.SampleIsland");
  EXPECT_STREQ(world->OpenedMission().CStr(), "Empty.SampleIsland");

  link.Destroy();
  EXPECT_FALSE(link.Exists());
  EXPECT_EQ(GetWorld(), nullptr);
  // Nothing is left to step or to end.
  link.Simulate(0.01f, false, false);
  link.Destroy();
  EXPECT_EQ(sleeps.size(), 1u);
}

TEST(ServerWorldLink, ReleasingTheGameTablesPutsAnEmptyMissionInPlace) {
  // Raised when the mission is destroyed, so 1 after the release means it was destroyed once.
  int deleted = 0;
  InstallCurrentMission(std::make_unique<CountedMission>(deleted));
  ASSERT_EQ(CurrentMission().GetId(), 7);
  ServerWorldLink link;
  link.ReleaseGameTables();
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(CurrentMission().IsEmpty());
}

TEST(ServerWorldLink, TheStartUpsLandscapeIsMadeOnTheDrawingEngineAndTheWorldAndOutlivesIt) {
  EngineDummy engine;
  Engine* const previousEngine = InstallDrawingEngine(&engine);
  ServerWorldLink link;
  link.Create();
  World* const world = link.Get();
  ASSERT_NE(world, nullptr);
  ASSERT_NE(world->LandscapeView(), nullptr);
  StartServerWorldLandscape();
  Landscape* const landscape = ServerLandscape();
  ASSERT_NE(landscape, nullptr);
  EXPECT_EQ(landscape->GetEngine(), &engine);
  EXPECT_EQ(landscape->World(), world->LandscapeView());
  EXPECT_EQ(world->ObjectLandscape(), landscape);
  EXPECT_EQ(zrn::CurrentWorld(), landscape);
  // The World goes first; the Landscape no longer reads it.
  link.Destroy();
  EXPECT_EQ(ServerLandscape(), landscape);
  // The Landscape outlives the World, so this pointer has to be null by now or it would lead to a
  // destroyed World.
  EXPECT_EQ(landscape->World(), nullptr);
  StopServerWorldLandscape();
  EXPECT_EQ(ServerLandscape(), nullptr);
  EXPECT_EQ(zrn::CurrentWorld(), nullptr);
  InstallDrawingEngine(previousEngine);
}

}  // namespace world_link_test
