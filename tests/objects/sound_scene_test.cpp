// The sound scene objects play through: the installed one is reached, and
// the server's null scene starts nothing and reports that once.

#include "objects/sound_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace sound_scene_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Writes its moves and its destruction into a log it holds by reference, so that log must outlive
// it. Stop only sets a flag and leaves no entry.
class RecordedSound final : public PlayingSound {
 public:
  explicit RecordedSound(std::vector<std::string>& log) : log_(log) {}
  ~RecordedSound() override { log_.push_back("released"); }
  bool IsFinished() const override { return stopped_; }
  void SetMode(int32_t) override {}
  void MoveTo(const Vector3&, const Vector3&) override { log_.push_back("moved"); }
  void Stop() override { stopped_ = true; }

 private:
  std::vector<std::string>& log_;
  bool stopped_ = false;
};

// Owns the log its sounds write to, so it has to live longer than any sound it hands out.
class RecordingScene final : public SoundScene {
 public:
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    log.push_back("play " + std::string(start.name));
    return std::make_unique<RecordedSound>(log);
  }
  std::vector<std::string> log;
};

class SoundSceneTest : public ::testing::Test {
 protected:
  // The tests install scenes that are locals of the test body. Uninstalling here also covers a
  // test that leaves early through a failed ASSERT, so no later test finds a pointer to a scene
  // that is gone.
  ~SoundSceneTest() override { InstallSoundScene(nullptr); }
};

TEST_F(SoundSceneTest, TheInstalledSceneStartsTheSoundsAndTheCallerStopsThemByLettingGo) {
  RecordingScene scene;
  InstallSoundScene(&scene);
  SoundStart start;
  start.name = "switch_on";
  std::unique_ptr<PlayingSound> sound = CurrentSoundScene().Play(start);
  ASSERT_NE(sound, nullptr);
  sound->MoveTo(Vector3(1, 2, 3), Vector3());
  // Stop is never called in this test, so the "released" entry can come only from the destructor
  // that runs here.
  sound.reset();
  EXPECT_EQ(scene.log, (std::vector<std::string>{"play switch_on", "moved", "released"}));

  // With nothing installed, CurrentSoundScene still returns a scene that can be called; it is the
  // sound returned by Play that is null.
  InstallSoundScene(nullptr);
  EXPECT_NE(&CurrentSoundScene(), &scene);
  EXPECT_EQ(CurrentSoundScene().Play(start), nullptr);
}

TEST_F(SoundSceneTest, TheNullSceneHearsAndStartsNothingAndSaysSoOnce) {
  const ReportLinesWhileSilenced reportLines;
  RecordingFrameFunctions frames;
  NullSoundScene scene;
  InstallSoundScene(&scene);
  SoundStart looped;
  looped.name = "idle";
  looped.playback = SoundPlayback::kLooped;
  EXPECT_EQ(CurrentSoundScene().Play(looped), nullptr);
  EXPECT_FALSE(CurrentSoundScene().IsAudible(Vector3(), 1.0f));
  // A second refused Play, with another name and playback mode than the first. The single line
  // expected below covers both, so the report does not repeat for each sound.
  EXPECT_EQ(CurrentSoundScene().Play(SoundStart{}), nullptr);
  const std::vector<std::string> lines = frames.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no sound"), std::string::npos);
}

// Installs nothing itself and relies on the fixture having uninstalled whatever an earlier test
// put in place.
TEST_F(SoundSceneTest, BeforeStartUpTheSceneOpensNothingReadsZeroAndSavesNothing) {
  SoundScene& scene = CurrentSoundScene();
  const Vector3 at(1, 2, 3);
  const Vector3 still;
  const AbstractWave* const opened[] = {
      scene.OpenWave("a.wss", 2, true, 0.0f),
      scene.OpenWave3D("a.wss", at, still, 1.0f, 1.0f, 10.0f),
      scene.OpenEntityWave("a.wss", nullptr, false, at, still, 1.0f, 1.0f, 10.0f),
      scene.OpenEntityWaveOnce("a.wss", nullptr, true, at, still, 1.0f, 1.0f, 10.0f),
      scene.OpenPositionedWave("a.wss", 8, at, still, 1.0f, 1.0f, 10.0f, 1.0f, 1.0f),
      scene.OpenWaveWithVolume("a.wss", 1, 1.0f, 1.0f, false),
      scene.OpenWave2D("a.wss", 1.0f, 1.0f, false),
      scene.OpenWave2DOnce("a.wss", 1.0f, 1.0f, true),
      scene.OpenEmptyWave(2.0f),
      scene.OpenObjectWave(nullptr, nullptr)};
  for (const AbstractWave* wave : opened) EXPECT_EQ(wave, nullptr);
  EXPECT_EQ(scene.CreateSoundObject(nullptr), nullptr);
  for (const float volume : {scene.GetMusicVolume(), scene.GetSoundVolume(), scene.GetRadioVolume(),
                             scene.GetSpeechVolume(), scene.GetVoipVolume()})
    EXPECT_EQ(volume, 0.0f);
  scene.FadeMusic(0.3f, 0.0f);
  EXPECT_EQ(scene.GetMusicVolume(), 0.0f) << "a fade changes nothing";
  // The point lies 660 from the origin, so the zero is not simply the result of a zero distance.
  EXPECT_EQ(scene.GetDistanceDelay(Vector3(0, 0, 660)), 0.0f);
  EXPECT_FALSE(scene.IsInRange(at, 100.0f));
  EXPECT_FALSE(scene.IsAudible(2, at, 1.0f));
  EXPECT_FALSE(scene.IsSoundSetInRange(at, nullptr));
  // A whole unit of time is passed in before the scene's time is read, so a scene that did add up
  // its steps would fail the next check.
  scene.AdvanceAll(1.0f, false, false, false);
  EXPECT_EQ(scene.GetSceneTime(), Time(0)) << "no frame step moves its time";
  ParamArchiveSave save(1);
  EXPECT_EQ(scene.Serialize(save), LSOK);
}

}  // namespace sound_scene_test
