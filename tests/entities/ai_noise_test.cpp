// The noise seam below the agent AI: the noise description a maker reads
// from its configuration, and the null sink that drops noises until the AI
// installs its noise system.

#include "entities/ai_noise.h"

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(AINoiseParamsTest, KeysAndTheirDefaults) {
  vorn::test::TempDir dir;
  // "Gun" gives each key, "Knife" gives a type in other letter case and nothing else, and "Boot"
  // lacks the member class altogether.
  const std::string path = dir.Write("noise.cpp", R"(
class Gun { class Shot { type = "shot"; strength = 250; continuousRange = 20; }; };
class Knife { class Swing { type = "Shot"; }; };
class Boot {};
)").string();
  ParamFile config;
  ASSERT_EQ(config.Parse(path.c_str()), LSOK);
  struct Case {
    const char* owner;
    const char* member;
    bool shot;
    float strength;
    float continuousRange;
  };
  // The Knife row shows the values for absent keys, 100 for both strength and range, while "Shot"
  // with a capital letter does not count as "shot".
  const Case cases[] = {
      {"Gun", "Shot", true, 250.0f, 20.0f},
      // The type is compared exactly.
      {"Knife", "Swing", false, 100.0f, 100.0f},
      // Without the class the record keeps what it had.
      {"Boot", "Step", true, 7.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    AINoiseParams params;
    // Marker values that differ from the defaults are set first. They stay for "Boot", so a load
    // that reset the record despite the missing class would be noticed; the other rows start from
    // a fresh record.
    params.shot = true;
    params.strength = 7.0f;
    params.continuousRange = 3.0f;
    if (std::string(c.owner) != "Boot") params = AINoiseParams{};
    params.LoadFrom(*config.FindEntry(c.owner), c.member);
    EXPECT_EQ(params.shot, c.shot);
    EXPECT_FLOAT_EQ(params.strength, c.strength);
    EXPECT_FLOAT_EQ(params.continuousRange, c.continuousRange);
  }
}

TEST(AINoiseSinkTest, TheNullSinkDropsNoisesWithOneReportLine) {
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  // Installing returns the sink that was there before. Null here confirms that no other test left
  // one behind, so the calls below reach the null sink.
  ASSERT_EQ(InstallAINoiseSink(nullptr), nullptr);
  AINoiseParams params;
  TheAINoiseSink().AddNoise(nullptr, {}, params, 1.0f);
  TheAINoiseSink().AddNoise(nullptr, {1.0f, 0.0f, 0.0f}, params, 2.0f);
  const std::vector<std::string> lines = frames.Texts(vorn::test::Slot::LstF);
  // Two noises were dropped, yet at most one line may appear. Zero is accepted too, so the test
  // does not depend on being the first to drop a noise.
  ASSERT_LE(lines.size(), 1u);
  for (const std::string& line : lines) EXPECT_NE(line.find("noise"), std::string::npos) << line;

  // Adds up the multipliers, so both a lost noise and a doubled one would change the total.
  struct Counting final : AINoiseSink {
    void AddNoise(Entity*, const Vector3&, const AINoiseParams&, float multiplier) override { total += multiplier; }
    float total = 0.0f;
  } counting;
  EXPECT_EQ(InstallAINoiseSink(&counting), nullptr);
  TheAINoiseSink().AddNoise(nullptr, {}, params, 0.5f);
  // Removing the sink hands back the counting one. It must happen before the function returns,
  // since the global would otherwise keep pointing at a local object.
  EXPECT_EQ(InstallAINoiseSink(nullptr), &counting);
  EXPECT_FLOAT_EQ(counting.total, 0.5f);
  // A noise that reaches an installed sink is not reported as dropped, so the number of lines
  // stays the same.
  EXPECT_EQ(frames.Texts(vorn::test::Slot::LstF).size(), lines.size());
}

}  // namespace
