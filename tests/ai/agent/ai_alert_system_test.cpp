/*
 * Checks how an alert value rises, falls and turns into a level. The fixture loads three levels
 * into the parameters and binds the alert system to an agent, those parameters and a recording
 * output. Damage, noise, seen targets and direct additions raise the value; Update lets it fall
 * and passes the level on. Parameters must be loaded before an update means anything, since
 * without levels nothing changes. The expected values are worked out from a fall of 10 per second.
 */
#include "ai/agent/ai_alert_system.h"

#include <gtest/gtest.h>

#include "ai/agent/ai_noise_event.h"
#include "tests/ai/agent/ai_perception_fixture.h"

namespace {

class RecordingAlertOutput final : public zrn::AIAlertOutput {
 public:
  void SetAlertLevel(int32_t level) override { this->level = level; }
  void SetAlertInLevel(float fraction) override { inLevel = fraction; }
  int32_t level = 0;
  float inLevel = -1.0f;
};

class AIAlertSystemTest : public ai_perception_test::PerceptionFixture {
 protected:
  AIAlertSystemTest() : agent_(Agent(TemplateWith("Alerted", "Simple"))) {}

  // The three levels "Calm", "Attracted", "Alerted" with the class's lines.
  void Load(const std::string& lines = "") {
    const ParamEntry& root = Parse("class AlertSystem { " + lines + " class Calm {}; class Attracted {}; class Alerted {}; };");
    const ParamEntry& alertClass = *root.FindEntry("AlertSystem");
    params_.Load(alertClass);
    for (const char* name : {"Calm", "Attracted", "Alerted"}) {
      ASSERT_TRUE(params_.LoadLevel(alertClass, name, agentTemplate()));
    }
    alert_.Bind(&agent_, &params_, &output_);
  }
  // The agent hands out its template as const, but loading levels needs a mutable one, because a
  // failed load marks it invalid.
  zrn::AIAgentTemplate& agentTemplate() { return const_cast<zrn::AIAgentTemplate&>(agent_.Template()); }

  zrn::AIAgent& agent_;
  zrn::AIAlertParams params_;
  zrn::AIAlertSystem alert_;
  RecordingAlertOutput output_;
};

TEST_F(AIAlertSystemTest, LevelsWithoutBoundsGetTenTwentyThirty) {
  Load();
  ASSERT_EQ(params_.levels.size(), 3u);
  EXPECT_EQ(params_.levels[0].maxAlertValue, 10.0f);
  EXPECT_EQ(params_.levels[1].maxAlertValue, 20.0f);
  EXPECT_EQ(params_.levels[2].maxAlertValue, 30.0f);
  EXPECT_EQ(params_.maxAlert, 30.0f);
  EXPECT_EQ(params_.levels[1].name, "Attracted");
  const ParamEntry& root = Parse("class AlertSystem { class Calm {}; };");
  // A level whose class is absent is refused and leaves the list as it was.
  EXPECT_FALSE(params_.LoadLevel(*root.FindEntry("AlertSystem"), "Panic", agentTemplate()));
  EXPECT_EQ(params_.levels.size(), 3u);
}

TEST_F(AIAlertSystemTest, AFallingAlertIsHeldAboveTheLevelBelowUntilTheDropDelay) {
  Load();
  // 25 lies between the bounds 20 and 30, which is the third level, index 2.
  alert_.AddAlert(25.0f);
  alert_.Update(0.1f);
  ASSERT_EQ(alert_.Level(), 2);
  // The output counts levels from 1 while Level() counts from 0.
  EXPECT_EQ(output_.level, 3);
  // 25 less a fall of 10 x 0.1 = 1.
  EXPECT_NEAR(alert_.Alert(), 24.0f, 1e-4f);
  // Falls at 10/s; once below 20 it is put back to 20.1 before each fall
  // while less than 2 s have passed since the last increase.
  alert_.Update(1.0f);
  // 24 - 10 = 14 already lies in the range of the level below, yet the level holds; the correction
  // comes at the next update.
  EXPECT_NEAR(alert_.Alert(), 14.0f, 1e-4f);
  alert_.Update(0.1f);
  EXPECT_EQ(alert_.Level(), 2);
  // Put back to 20.1, then 1 is taken off.
  EXPECT_NEAR(alert_.Alert(), 19.1f, 1e-4f);
  alert_.Update(0.8f);
  EXPECT_EQ(alert_.Level(), 2);
  EXPECT_NEAR(alert_.Alert(), 12.1f, 1e-4f);
  alert_.Update(0.1f);
  EXPECT_EQ(alert_.Level(), 1);
  EXPECT_EQ(output_.level, 2);
  // The updates before this one add up to 2 s, so the value is no longer put back: 12.1 - 1 =
  // 11.1, within the second level.
  EXPECT_NEAR(alert_.Alert(), 11.1f, 1e-4f);
  EXPECT_FALSE(alert_.LevelRising());
}

TEST_F(AIAlertSystemTest, DamageNoiseAndTheFloorOfTheMinimumLevel) {
  Load();
  alert_.AddDamage(0.01f);
  EXPECT_NEAR(alert_.Alert(), 20.0f, 1e-4f);
  zrn::AIAlertSystem other;
  // The output may be left out; the system then works without one.
  other.Bind(&agent_, &params_);
  other.AddAlert(5.0f);
  other.SetMinLevel(2);
  // The minimum level lifts the value from 5 to just above 20, the bound of the level below.
  EXPECT_NEAR(other.Alert(), 20.01f, 1e-4f);
  for (int i = 0; i < 50; ++i) other.Update(0.1f);
  // Five seconds of falling would take off 50; the floor keeps the value unchanged.
  EXPECT_NEAR(other.Alert(), 20.01f, 1e-4f);
  other.ClearMinLevel();
  for (int i = 0; i < 50; ++i) other.Update(0.1f);
  // Five seconds also outlast the 2 s hold, so the value can drop out of the level.
  EXPECT_LT(other.Alert(), 20.0f);
  zrn::AINoiseEvent noise;
  noise.strength = 7.0f;
  zrn::AIAlertSystem heard;
  heard.Bind(&agent_, &params_);
  heard.AddNoise(noise, nullptr);
  EXPECT_NEAR(heard.Alert(), 7.0f, 1e-5f);
  heard.AddAlert(1000.0f);
  // 7 + 1000 is cut to maxAlert, the bound of the highest level.
  EXPECT_EQ(heard.Alert(), 30.0f);
}

TEST_F(AIAlertSystemTest, DoNotAlertFreezesUpdateAddAndSetLevel) {
  Load();
  alert_.AddAlert(15.0f);
  alert_.Update(0.1f);
  const float before = alert_.Alert();
  agent_.SetDoNotAlert(true);
  alert_.Update(1.0f);
  alert_.AddAlert(10.0f);
  alert_.SetLevel(2);
  // Had the update counted, 14 would have fallen to 4; had the addition counted, it would have
  // grown by 10.
  EXPECT_EQ(alert_.Alert(), before);
  EXPECT_EQ(alert_.Level(), 1);
  agent_.SetDoNotAlert(false);
  alert_.SetLevel(2);
  EXPECT_NEAR(alert_.Alert(), 20.01f, 1e-4f);
}

TEST_F(AIAlertSystemTest, WithoutLevelsNothingChangesAndTheTemplateIsInvalid) {
  zrn::AIAlertParams empty;
  zrn::AIAlertSystem alert;
  alert.Bind(&agent_, &empty);
  alert.AddAlert(5.0f);
  alert.SetLevel(3);
  alert.Update(0.1f);
  alert.SetMinLevel(2);
  EXPECT_EQ(alert.Alert(), 0.0f);
  EXPECT_EQ(alert.Level(), 0);
  const ParamEntry& root = Parse("class AlertSystem {};");
  // Checked first, so that the invalid flag below can only come from RequireLevels.
  ASSERT_TRUE(agentTemplate().valid);
  EXPECT_FALSE(empty.RequireLevels(*root.FindEntry("AlertSystem"), agentTemplate()));
  EXPECT_FALSE(agentTemplate().valid);
}

TEST_F(AIAlertSystemTest, ATargetAddsVisionAlertForSixSecondsAfterItWasLastSeen) {
  Load();
  perception_.Make({.position = {0, 0, 20}, .team = 2, .person = true, .player = true});
  Step(agent_, 0.1f);
  ASSERT_EQ(agent_.TargetSystem()->Targets().size(), 1u);
  const struct {
    float secondsSinceSeen;
    bool adds;
  } cases[] = {{5.0f, true}, {6.0f, false}};
  const int64_t seen = agent_.TargetSystem()->Targets()[0].lastSeenTime;
  for (const auto& c : cases) {
    clock_.now = seen + static_cast<int64_t>(c.secondsSinceSeen * 1000.0f);
    // A new system for each case starts from 0, so nothing carries over from the one before.
    zrn::AIAlertSystem alert;
    // Only the alert system is updated from here on, not the agent, so the target's last seen time
    // stays fixed while the clock is moved. At exactly 6 s the target no longer adds, and the fall
    // stops at 0.
    alert.Bind(&agent_, &params_);
    alert.Update(0.1f);
    // Simple sight strength 1 x 40 x 0.1 s = 4 against a fall of 1.
    EXPECT_NEAR(alert.Alert(), c.adds ? 3.0f : 0.0f, 1e-4f) << c.secondsSinceSeen;
  }
}

}  // namespace
