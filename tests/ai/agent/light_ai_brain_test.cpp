// The characters' seam to the agent AI: until the AI installs its brains a
// light AI character gets no agent and no controller, with one report line.

#include "game/characters/light_ai/light_ai_brain.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

TEST(LightAIBrainTest, TheNullBrainsMakeNoAgentAndNoControllerAndSaySoOnce) {
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  NullLightAIBrains brains;
  // The null brains never look at the character.
  alignas(std::max_align_t) unsigned char storage[64] = {};
  Entity& character = *reinterpret_cast<Entity*>(storage);
  EXPECT_EQ(brains.CreateAgent(nullptr, character, nullptr), nullptr);
  EXPECT_EQ(brains.CreateController(character), nullptr);
  EXPECT_EQ(brains.CreateAgent(nullptr, character, nullptr), nullptr);
  EXPECT_FALSE(brains.IsLineBlocked({}, {1.0f, 0.0f, 0.0f}, nullptr));
  const std::vector<std::string> lines = frames.Texts(vorn::test::Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("agents and controllers"), std::string::npos) << lines[0];

  EXPECT_EQ(InstallLightAIBrains(&brains), nullptr);
  EXPECT_EQ(&TheLightAIBrains(), &brains);
  EXPECT_EQ(InstallLightAIBrains(nullptr), &brains);
  EXPECT_NE(&TheLightAIBrains(), &brains);
}

}  // namespace
