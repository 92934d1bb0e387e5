/*
 * Drives a SoundScene frame by frame and checks which waves play, how volumes fade, what is saved
 * and how long waves are kept alive. Two times are moved by hand: the step given to AdvanceAll()
 * carries waves and scene time forward, while fades follow GlobalGameTime. Most tests open waves,
 * call AdvanceAll() and only then ask for play requests, since the ranking is done in that step.
 * Global hooks such as the installed scene are put back before a test ends.
 */
#include "sound/scene/sound_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/frame_statistics.h"
#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "config/readers/sound_pars.h"
#include "core/time.h"
#include "sound/waves/output_wave.h"
#include "tests/sound/waves/wave_fixture.h"

namespace {

using Sound::SoundScene;

// The tree a save archive has written, and a loading archive over a tree.
ParamClass& SavedRoot(const ParamArchive& archive) {
  // The archive's current class has to be a ParamClassEntry, as the cast result is used unchecked.
  // The returned reference points into the archive's tree, so the archive must stay alive while it
  // is in use.
  const auto* entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}
std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(ParamClass& root) {
  return std::make_unique<ParamArchiveLoadEntry>(
      std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
}

class SoundSceneTest : public sound_test::WaveTest {
 protected:
  // GlobalGameTime belongs to the whole process. Its old value is taken before the body overwrites
  // it and put back by the destructor, so that other tests are not affected.
  SoundSceneTest() : saved_(GlobalGameTime), scene_(system_.Get()) {
    GlobalGameTime = Time(50000);
    manualClock_ = true;
    // The listener sits at the origin, so a wave placed along z is exactly that many metres away.
    system_->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  }
  ~SoundSceneTest() override { GlobalGameTime = saved_; }

  // A placed wave of category 2 at the distance, heard up to 1,000 m.
  Ref<AbstractWave> At(float metres, int32_t category = 2) {
    Ref<AbstractWave> wave =
        scene_.OpenPositionedWave("sounds\\step.wss", category, Vector3(0, 0, metres),
                                  Vector3(0, 0, 0), 1.0f, 1.0f, 1000.0f, 1.0f, 1.0f);
    EXPECT_FALSE(wave.IsNull());
    return wave;
  }
  static int Playing(const std::vector<Ref<AbstractWave>>& waves) {
    int playing = 0;
    // Counts waves the scene has asked to play, which does not depend on any sound coming out of a
    // device.
    for (const Ref<AbstractWave>& wave : waves) playing += wave->IsPlayRequested() ? 1 : 0;
    return playing;
  }

  Time saved_;
  SoundScene scene_;
};

TEST_F(SoundSceneTest, FadesMoveOverGameTimeAndTheGettersReadTargetsButSpeechReadsItsCurrent) {
  EXPECT_FLOAT_EQ(scene_.GetMusicVolume(), 0.5f);
  for (const float volume : {scene_.GetSoundVolume(), scene_.GetRadioVolume(),
                             scene_.GetSpeechVolume(), scene_.GetVoipVolume()})
    EXPECT_FLOAT_EQ(volume, 1.0f);
  scene_.FadeMusic(0.3f, 0.0f);
  EXPECT_FLOAT_EQ(scene_.GetMusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(scene_.CurrentMusicVolume(), 0.3f) << "a fade of no time is at once";

  scene_.FadeMusic(0.7f, 2.0f);
  scene_.FadeSpeech(0.0f, 2.0f);
  EXPECT_FLOAT_EQ(scene_.GetMusicVolume(), 0.7f) << "the target, without any frame step";
  EXPECT_FLOAT_EQ(scene_.GetSpeechVolume(), 1.0f) << "speech reads its current volume";
  // Each step moves both times by 100 ms. After ten of them music is at 0.3 + 0.4 * 1000 / 2000 =
  // 0.5, and speech has gone half way from 1 to 0.
  for (int frame = 0; frame < 10; ++frame) {
    scene_.AdvanceAll(0.1f, false, false, false);
    GlobalGameTime = GlobalGameTime.AddMilliseconds(100);
  }
  EXPECT_NEAR(scene_.CurrentMusicVolume(), 0.5f, 1e-3f) << "half way after one second";
  EXPECT_NEAR(scene_.GetSpeechVolume(), 0.5f, 1e-3f);
  // The jump takes the fades past their two seconds, although the frame step is still 0.1 s. Scene
  // time ignores the jump: eleven steps of 0.1 s make 1100 ms.
  GlobalGameTime = GlobalGameTime.AddMilliseconds(1500);
  scene_.AdvanceAll(0.1f, false, false, false);
  EXPECT_FLOAT_EQ(scene_.CurrentMusicVolume(), 0.7f);
  EXPECT_EQ(scene_.GetSceneTime(), Time(1100));

  // A volume above 1 is accepted as it is and not clamped.
  scene_.FadeSound(3.0f, 0.0f);
  EXPECT_FLOAT_EQ(scene_.GetSoundVolume(), 3.0f);
  scene_.Reset();
  EXPECT_FLOAT_EQ(scene_.GetMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(scene_.GetSoundVolume(), 1.0f);
}

TEST_F(SoundSceneTest, OnlyTheLoudestWavesOfACategoryPlayUpToItsLimit) {
  std::vector<Ref<AbstractWave>> waves;
  // Category 2 plays 32 waves, and these fill it at 5 to 36 m.
  for (int i = 0; i < 32; ++i) waves.push_back(At(5.0f + static_cast<float>(i)));
  // Newer, but quieter by more than the tie band.
  for (int i = 32; i < 40; ++i) {
    // These eight are as near as the nearest of the others, and newer, but their volume of 0.01
    // makes them quieter. Neither closeness nor age may lift them above the louder ones.
    waves.push_back(At(5.0f));
    waves.back()->SetVolumeAndFrequency(0.01f, 1.0f, false);
  }
  scene_.AdvanceAll(0.02f, false, false, false);
  EXPECT_EQ(Playing(waves), 32);
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(waves[i]->IsPlayRequested()) << i;
  for (int i = 32; i < 40; ++i) EXPECT_FALSE(waves[i]->IsPlayRequested()) << i;
}

TEST_F(SoundSceneTest, WavesOfAlmostEqualLoudnessRankByTheirAge) {
  std::vector<Ref<AbstractWave>> waves;
  // Category 128 plays four; the oldest is a little the loudest.
  for (int i = 0; i < 5; ++i) {
    // The waves lie between 10.00 and 10.04 m, close enough to count as equally loud. The 3 ms
    // step gives each one a different age, which then decides the order.
    waves.push_back(At(10.0f + 0.01f * static_cast<float>(i), 128));
    clockMs_ += 3;
  }
  scene_.AdvanceAll(0.02f, false, false, false);
  EXPECT_FALSE(waves[0]->IsPlayRequested()) << "within the tie band the newer waves rank higher";
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(waves[i]->IsPlayRequested()) << i;
}

TEST_F(SoundSceneTest, AWaveBeyondTheLimitRunsOnByOneFrameAFrameAndReportsItsEndOnce) {
  const InternedString file = MonoWav("beyond.wav", 2.0, 8000);
  std::vector<Ref<AbstractWave>> waves;
  // Category 128 plays four: the fifth, far away, is the quietest.
  for (const float metres : {10.0f, 11.0f, 12.0f, 13.0f, 300.0f}) {
    waves.push_back(scene_.OpenPositionedWave(file.CStr(), 128, Vector3(0, 0, metres),
                                              Vector3(0, 0, 0), 1.0f, 1.0f, 1000.0f, 1.0f, 1.0f));
    ASSERT_FALSE(waves.back().IsNull());
    // The header supplies the wave's length, on which its end at two seconds depends.
    ASSERT_TRUE(HeaderLoads(static_cast<Sound::OutputWave&>(*waves.back())));
  }
  auto& beyond = static_cast<Sound::OutputWave&>(*waves.back());
  const Ref<sound_test::CountingContext> done = new sound_test::CountingContext();
  beyond.SetOnDone(sound_test::CountCall, done.Get());
  // Four steps of 0.25 s bring the unheard wave to 1.0 s, half of its length.
  for (int frame = 0; frame < 4; ++frame) scene_.AdvanceAll(0.25f, false, false, false);
  EXPECT_EQ(Playing(waves), 4);
  EXPECT_FALSE(beyond.IsPlayRequested());
  EXPECT_NEAR(beyond.GetPositionSeconds(), 1.0f, 1e-3f) << "a quarter second a frame";
  EXPECT_EQ(done->calls, 0);
  // Six further steps add up to 2.5 s, so some of them run after the end at 2.0 s. The call count
  // of 1 shows that those steps do not report it again.
  for (int frame = 0; frame < 6; ++frame) scene_.AdvanceAll(0.25f, false, false, false);
  EXPECT_TRUE(beyond.IsTerminated());
  EXPECT_EQ(done->calls, 1) << "its end is told once, however many steps meet it";
}

TEST_F(SoundSceneTest, APausedCategoryStopsWithoutAdvancingAndStopAllAdvancesEveryWave) {
  const Ref<AbstractWave> placed = At(10.0f);
  const Ref<AbstractWave> empty = scene_.OpenEmptyWave(1.0f);
  ASSERT_FALSE(empty.IsNull());
  // The argument is a mask of the categories left running, while Category() takes an index. Mask 2
  // keeps the placed wave, which was opened with category 2, but lacks bit 4 of index 2, so that
  // category is paused.
  scene_.EnableCategories(2);
  EXPECT_TRUE((scene_.Category(2).flags & Sound::SoundCategory::kPaused) != 0) << "mask 4";
  scene_.AdvanceAll(0.5f, false, false, false);
  EXPECT_TRUE(empty->IsWaiting());
  EXPECT_TRUE(placed->IsPlayRequested());
  scene_.AdvanceAll(0.5f, false, false, false);
  EXPECT_TRUE(empty->IsWaiting()) << "a paused category's waves are not advanced";
  scene_.PauseAllCategories(false);
  // Two steps of 0.5 s use up the empty wave's single second. The two steps made under the pause
  // did not count, as it was still waiting after them.
  scene_.AdvanceAll(0.5f, false, true, false);
  scene_.AdvanceAll(0.5f, false, true, false);
  EXPECT_FALSE(empty->IsWaiting()) << "stopAll still advances";
  EXPECT_TRUE(empty->IsTerminated());
}

// Muffles a sound by half from one source, inside or not.
class HalfFromOneSource final : public Sound::SoundObstructions {
 public:
  explicit HalfFromOneSource(const Object* source) : source_(source) {}
  void Get(const Object* source, bool inside, float& obstruction, float& occlusion) const override {
    // For another source both outputs are left untouched, so the values the caller put in them
    // stand.
    if (source != source_) return;
    obstruction = 0.5f;
    occlusion = inside ? 0.25f : 0.5f;
  }

 private:
  const Object* source_;
};

TEST_F(SoundSceneTest, AnEntitysWaveIsMuffledByWhatTheWorldSaysLiesBetween) {
  // Stands for an entity: the scene only hands it on.
  alignas(16) const char entity[16] = {};
  const auto* const source = reinterpret_cast<const Object*>(entity);
  const HalfFromOneSource obstructions(source);
  // The scene keeps no copy of this object, only the address installed here, and so the hook is
  // cleared before the local object goes out of scope.
  Sound::InstallSoundObstructions(&obstructions);
  const Ref<AbstractWave> looped = scene_.OpenEntityWave(
      "sounds\\engine.wss", source, true, Vector3(0, 0, 5), Vector3(0, 0, 0), 1.0f, 1.0f, 50.0f);
  const Ref<AbstractWave> once = scene_.OpenEntityWaveOnce(
      "sounds\\shot.wss", source, false, Vector3(0, 0, 5), Vector3(0, 0, 0), 1.0f, 1.0f, 50.0f);
  const Ref<AbstractWave> other = scene_.OpenEntityWave(
      "sounds\\engine.wss", nullptr, false, Vector3(0, 0, 5), Vector3(0, 0, 0), 1.0f, 1.0f, 50.0f);
  // The checks below run with the hook removed, so the values they read were taken when the waves
  // were opened and are kept by them.
  Sound::InstallSoundObstructions(nullptr);
  ASSERT_FALSE(looped.IsNull());
  ASSERT_FALSE(once.IsNull());
  ASSERT_FALSE(other.IsNull());
  EXPECT_FLOAT_EQ(looped->GetObstruction(), 0.5f);
  EXPECT_FLOAT_EQ(looped->GetOcclusion(), 0.25f) << "the source's own interior sound";
  EXPECT_FLOAT_EQ(once->GetOcclusion(), 0.5f);
  EXPECT_FLOAT_EQ(other->GetObstruction(), 1.0f) << "nothing between another source";
  EXPECT_FLOAT_EQ(looped->MaxDistance(), 50.0f);
  EXPECT_FLOAT_EQ(once->MaxDistance(), 50.0f);
  EXPECT_TRUE(static_cast<Sound::OutputWave&>(*looped).Has(Sound::OutputWave::kLooping));
  EXPECT_FALSE(static_cast<Sound::OutputWave&>(*once).Has(Sound::OutputWave::kLooping))
      << "plays once";
}

TEST_F(SoundSceneTest, FarSoundsStartLaterByTheirTravelTime) {
  FrameStatistics& frames = TheFrameStatistics();
  // The statistics are shared by the whole process. Four records fill the window of four that is
  // averaged, which pushes out whatever earlier tests left.
  for (int i = 0; i < 4; ++i) frames.RecordMilliseconds(20.0);
  EXPECT_EQ(scene_.GetDistanceDelay(Vector3(0, 0, 20)), 0.0f);
  // The average comes in microseconds: 20000 * 0.001 * 0.0005 gives 0.01 s. Sound takes 660 / 330
  // = 2 s to arrive, so the result is -1.99; the delay is expressed as a negative number, and
  // nearby sounds get 0.
  const float expected = frames.AverageOfLastFrames(4) * 0.001f * 0.0005f - 660.0f / 330.0f;
  EXPECT_NEAR(scene_.GetDistanceDelay(Vector3(0, 0, 660)), expected, 1e-4f);
  EXPECT_NEAR(expected, -1.99f, 1e-5f) << "two seconds, and half a 20 ms frame";
}

TEST_F(SoundSceneTest, TheFourTargetVolumesAreSavedAndAbsentKeysLoadAsOne) {
  scene_.FadeSound(0.2f, 0.0f);
  // This fade still has five seconds to run when the scene is saved. Reading back 0.4 proves that
  // the target is stored and not the volume reached so far.
  scene_.FadeRadio(0.4f, 5.0f);
  scene_.FadeMusic(0.6f, 0.0f);
  scene_.FadeSpeech(0.8f, 0.0f);
  scene_.FadeVoip(0.1f, 0.0f);
  ParamArchiveSave save(1);
  ASSERT_EQ(scene_.Serialize(save), LSOK);
  ParamClass& root = SavedRoot(save);
  EXPECT_FALSE(root.FindEntry("voipTargetVolume"));
  EXPECT_FLOAT_EQ(root.FindEntry("speechExTargetVolume")->GetFloat(), 0.8f);
  SoundScene loaded(system_.Get());
  // The temporary archive lives until the end of the full expression, and the tree it reads from
  // belongs to the save archive, which stays in scope.
  ASSERT_EQ(loaded.Serialize(*LoadFrom(root)), LSOK);
  EXPECT_FLOAT_EQ(loaded.GetSoundVolume(), 0.2f);
  EXPECT_FLOAT_EQ(loaded.GetRadioVolume(), 0.4f);
  EXPECT_FLOAT_EQ(loaded.GetMusicVolume(), 0.6f);
  EXPECT_FLOAT_EQ(loaded.GetVoipVolume(), 1.0f) << "the voice's volume is not saved";

  // This tree holds nothing but a version. Music then loads as 1 and not as the 0.5 of a new
  // scene, so loading differs from Reset() here.
  ParamFile none("none.sqf");
  none.AddInt("version", 1);
  ASSERT_EQ(scene_.Serialize(*LoadFrom(none)), LSOK);
  for (const float volume :
       {scene_.GetSoundVolume(), scene_.GetRadioVolume(), scene_.GetMusicVolume()})
    EXPECT_FLOAT_EQ(volume, 1.0f);
}

TEST_F(SoundSceneTest, WithoutFrameStepsTheAliveListLetsGoOfWavesNobodyHolds) {
  const Ref<AbstractWave> kept = At(10.0f);
  scene_.AddWave(kept.Get());
  for (int i = 0; i < SoundScene::kAliveCap + 10; ++i) {
    // The local reference ends with each pass of the loop, leaving the list as the holder of these
    // waves. The first wave is also held by the test and has to survive the trimming.
    const Ref<AbstractWave> wave = At(10.0f);
    scene_.AddWave(wave.Get());
  }
  EXPECT_LE(scene_.AliveCount(), SoundScene::kAliveCap);
  EXPECT_FALSE(kept->IsTerminated()) << "a wave someone holds stays";
  scene_.AddWave(kept.Get());
  scene_.RemoveWave(kept.Get());
  EXPECT_LE(scene_.Category(0).waves.Size(), SoundScene::kAliveCap + 1);
}

TEST_F(SoundSceneTest, AWaveAddedPastTheCapStaysAliveForItsOpener) {
  // Openers hold what they open by a plain pointer and hand it to the list
  // at once, as the sound sources do.
  for (int i = 0; i <= SoundScene::kAliveCap + 1; ++i) {
    AbstractWave* const wave = scene_.OpenWave3D("sounds\\source.wss", Vector3(0, 0, 10),
                                                 Vector3(0, 0, 0), 1.0f, 1.0f, 100.0f);
    ASSERT_NE(wave, nullptr);
    // The link does not keep the wave alive and turns null when it is destroyed. It is made before
    // AddWave(), so it shows whether trimming the list let go of the very wave being added, which
    // would leave the opener with a dangling pointer.
    const LLink<AbstractWave> opened(wave);
    scene_.AddWave(wave);
    ASSERT_FALSE(opened.IsNull()) << "wave " << i << " was let go of while being added";
  }
  EXPECT_LE(scene_.AliveCount(), SoundScene::kAliveCap);
}

TEST_F(SoundSceneTest, PreloadingTheAlternativeSoundsStartsTheirLoadsAndKeepsNoWave) {
  SoundParsArray sounds;
  for (const char* name : {"", "first", "second"}) {
    // The reference into the array is used only until the next Add(), which may move the elements.
    SoundProbab& sound = sounds[sounds.Add(SoundProbab())];
    if (*name != '\0') sound.name = MonoWav(std::string(name) + ".wav", 0.5, 8000).CStr();
    sound.probability = 0.5f;
  }
  EXPECT_TRUE(PreloadSounds(sounds)) << "the null scene opens nothing";
  SoundParsArray silent;
  silent.Add(SoundProbab());
  // The installed scene is a plain global pointer to a fixture member. Only EXPECT checks stand
  // between here and its removal, so a failed check cannot return early and leave it behind.
  InstallSoundScene(&scene_);
  EXPECT_TRUE(PreloadSounds(silent)) << "a record without a name is skipped";
  // Loading runs on the audio jobs: the first preload of a file reports
  // it is not loaded yet.
  EXPECT_FALSE(PreloadSounds(sounds));
  InstallSoundScene(nullptr);
  // The nameless record is skipped and the first file is not loaded yet, so the call returns false
  // before it reaches the second. One entry stays in the category's list, with a link that is
  // already null.
  EXPECT_EQ(scene_.Category(0).waves.Size(), 1) << "the first one opened, then the preload ended";
  for (const LLink<AbstractWave>& wave : scene_.Category(0).waves)
    EXPECT_TRUE(wave.IsNull()) << "every wave opened was let go of";
}

TEST_F(SoundSceneTest, MusicPlaysOnceAsMusicAndFollowsTheMusicVolume) {
  SoundPars track;
  track.name = "music\\theme.ogg";
  track.volume = 0.8f;
  track.frequency = 1.0f;
  scene_.PlayMusic(track, 0.0f);
  ASSERT_NE(scene_.Music(), nullptr);
  EXPECT_EQ(scene_.Music()->GetKind(), Sound::WaveMusic);
  scene_.AdvanceAll(0.02f, false, false, false);
  // The track's own volume is multiplied by the music volume, which starts at 0.5: 0.8 * 0.5 =
  // 0.4.
  EXPECT_FLOAT_EQ(scene_.Music()->GetVolume(), 0.8f * 0.5f);
  // Holding a reference keeps the wave valid after the scene lets go, so its state can be read. It
  // also shows that StopMusic() ends the wave itself, without waiting for the last holder.
  const Ref<AbstractWave> music = scene_.Music();
  scene_.StopMusic();
  EXPECT_EQ(scene_.Music(), nullptr);
  EXPECT_TRUE(music->IsTerminated()) << "clearing the music unloads it";
}

}  // namespace
