/*
 * Runs World::RenderAll on a World in the networked mode and checks which steps a frame takes, and
 * in what order, from the log the test seams keep. Each test draws its frames through Render,
 * which empties the log first, so a returned log covers one frame. Between frames the tests change
 * the sound, network and scene seams, and those settings stay in force for the later frames of the
 * same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/radio_stream_step.h"
#include "world/title_effect_layers.h"
#include "world/world.h"

namespace vorn::test {
namespace {

class WorldRenderTest : public ::testing::Test {
 protected:
  // In this mode the network seam's states decide whether the World simulates, so a test can stop
  // the simulation by changing clientState.
  WorldRenderTest() { world_.SetMode(World::kModeNetware); }

  WorldLog Render(bool drawUI, float deltaT, bool simulating = true) {
    seams_.log.clear();
    world_.RenderAll(false, drawUI, deltaT, simulating);
    return seams_.log;
  }

  // Stands before the World, which takes the address of its clock, and is therefore destroyed
  // after it.
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
};

// Matches whole entries, time included: "SoundPass:0.1" does not count a sound pass logged with
// another delta.
int StepCount(const WorldLog& log, const char* entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), std::string(entry)));
}

TEST_F(WorldRenderTest, AServerFrameRunsOnlyTheStepsThatFeedItsSimulation) {
  TitleSettings settings;
  settings.defaultTime = 1.0f;
  world_.Titles().SetCutEffect(2, CreateTitleText(0, RString("hello"), 1.0f, {}, 0.0f, false, true, settings));
  const WorldLog expected = {"FastUpdate",      "EndEngineSimulation(particles)",
                             "ClearFrameLists", "VoiceStep(paused):0.5",
                             "FastUpdate",      "FastUpdate"};
  EXPECT_EQ(Render(false, 0.5f), expected);
  // The old interface step ran too: the cut layer's shown second is half gone.
  const auto* const cut = dynamic_cast<const TitleEffectTimed*>(world_.Titles().GetCutEffect(2));
  ASSERT_NE(cut, nullptr);
  EXPECT_FLOAT_EQ(cut->TimeLeft(), 0.5f);
  // Three frames of 0.5 s make 1.5 s, past the 1.0 s the title is shown, so the layer must be
  // empty.
  Render(false, 0.5f);
  Render(false, 0.5f);
  EXPECT_EQ(world_.Titles().GetCutEffect(2), nullptr);
}

TEST_F(WorldRenderTest, SoundIsPerformedOnlyWhereSimulatedAndWhileTheSimulationRuns) {
  const WorldLog server = Render(false, 0.1f);
  EXPECT_EQ(StepCount(server, "SoundPass:0.1"), 0) << "the server's engine simulates no sound";
  EXPECT_EQ(StepCount(server, "VoiceStep(paused):0.1"), 1);

  // Stays set for the loading frame below, so there the client state alone accounts for the
  // missing sound pass.
  seams_.sounds.simulated = true;
  const WorldLog simulating = Render(false, 0.1f);
  EXPECT_EQ(StepCount(simulating, "SoundPass:0.1"), 1);
  EXPECT_EQ(StepCount(simulating, "VoiceStep:0.1"), 1);

  seams_.network.clientState = 8;  // still loading: no simulation
  const WorldLog loading = Render(false, 0.1f);
  EXPECT_EQ(StepCount(loading, "SoundPass:0.1"), 0);
  EXPECT_EQ(StepCount(loading, "VoiceStep(paused):0.1"), 1);
}

// The installed lambda captures nothing, so it leaves its results here.
std::vector<bool> gRadioSteps;

// The radio hears every frame whether the sound pass ran.
TEST_F(WorldRenderTest, TheRadioStepsEveryFrameHearingWhetherTheSoundPassRan) {
  gRadioSteps.clear();
  // The step that was installed before is kept and put back ahead of the check.
  const RadioStreamStep before =
      InstallRadioStreamStep([](bool audible) { gRadioSteps.push_back(audible); });
  Render(false, 0.1f);
  seams_.sounds.simulated = true;
  Render(false, 0.1f);
  Render(true, 0.1f);
  seams_.network.clientState = 8;
  Render(false, 0.1f);
  InstallRadioStreamStep(before);
  EXPECT_EQ(gRadioSteps, (std::vector<bool>{false, true, true, false}));
}

TEST_F(WorldRenderTest, TheDrawingStepsAreReachedOnlyWhenAskedFor) {
  const WorldLog server = Render(false, 0.1f);
  for (const char* step : {"DrawChatList", "SynchronizeTreeWind", "PrepareSceneFrame"})
    EXPECT_EQ(StepCount(server, step), 0) << step;
  const WorldLog withUI = Render(true, 0.1f);
  EXPECT_EQ(StepCount(withUI, "DrawChatList"), 1);
  // The interface is drawn between the second and the third fast update.
  const auto ui = std::find(withUI.begin(), withUI.end(), "DrawChatList");
  EXPECT_EQ(std::count(withUI.begin(), ui, "FastUpdate"), 2);
}

// Every frame stores the scene's automatic adaptation, unless a forced
// value is set; -1 gives the automatic one back.
TEST_F(WorldRenderTest, EachFrameStoresTheAutomaticAdaptationUnlessOneIsForced) {
  seams_.scene.automaticEyeAccommodation = 0.25f;
  Render(false, 0.1f);
  EXPECT_FLOAT_EQ(world_.EyeAccommodation(), 0.25f);
  EXPECT_EQ(seams_.scene.eyeAccommodationView, Vector3(0, 0, 1));
  world_.SetEyeAccom(world_.EyeAccommodation(), false, 2.5f);
  // Differs from both the stored 0.25 and the forced 2.5, so a frame that ignored the forced value
  // would show 3.0.
  seams_.scene.automaticEyeAccommodation = 3.0f;
  Render(false, 0.1f);
  EXPECT_FLOAT_EQ(world_.EyeAccommodation(), 2.5f);
  world_.SetEyeAccom(world_.EyeAccommodation(), false, -1.0f);
  Render(false, 0.1f);
  EXPECT_FLOAT_EQ(world_.EyeAccommodation(), 3.0f);
}

}  // namespace
}  // namespace vorn::test
