// The server's sound system on the application's own start and shutdown
// steps: its two audio job threads run from the start to the shutdown, the
// sound options go back to the user profile once, and the missions and the
// loading progress reach it.

#include "server/sound_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/app_links.h"
#include "app/startup_options.h"
#include "missions/mission_resources.h"
#include "missions/progress.h"
#include "objects/sound_scene.h"
#include "sound/jobs/audio_job_manager.h"
#include "sound/radio/internet_radio_system.h"
#include "sound/system/output_sound_system.h"
#include "sound/system/sound_file.h"
#include "sound/waves/file_wave.h"
#include "tests/missions/user_profile_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/voice/support/sound_writer.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> ThreadNames() {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
    std::ifstream in(task.path() / "comm");
    std::string name;
    if (std::getline(in, name)) names.insert(name);
  }
  return names;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerSoundLinksTest : public testing::Test, public vorn::test::UserProfileFolder {
 protected:
  ServerSoundLinksTest() : previous_(Links()) { InstallServerSoundLinks(); }
  ~ServerSoundLinksTest() override {
    Links().sound->DeleteSoundSystem();
    InstallLinks(previous_);
    InstallMissionSoundFiles(nullptr);
    InstallProgressDrawing(nullptr);
  }

  AppLinks previous_;
};

TEST_F(ServerSoundLinksTest, TheAudioJobThreadsRunFromStartToShutdownAndTheOptionsAreSavedOnce) {
  UseProfile("Sound Options");
  WriteProfile("playerName=\"Sound Options\";\nvolumeMaster=4;\n");
  EXPECT_EQ(ThreadNames().count("AudioJob#2"), 0u);
  ASSERT_TRUE(Links().sound->CreateSoundSystem(true));
  AbstractSoundSystem* const system = GetSoundSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetMasterVolume(), 4.0f);
  const std::set<std::string> running = ThreadNames();
  EXPECT_EQ(running.count("AudioJob#2"), 1u);
  EXPECT_EQ(running.count("AudioJob#3"), 1u);
  system->SetFXVolume(6.0f);

  // The application's clean-up and its end both delete the sound system.
  Links().sound->DeleteSoundSystem();
  EXPECT_EQ(GetSoundSystem(), nullptr);
  const std::set<std::string> after = ThreadNames();
  EXPECT_EQ(after.count("AudioJob#2"), 0u);
  EXPECT_EQ(after.count("AudioJob#3"), 0u);
  const std::string saved = FileText(UserProfilePath());
  for (const char* key : {"playerName=\"Sound Options\"", "volumeMaster=4", "volumeCD=10",
                          "volumeFX=6", "volumeSpeech=10", "volumeVoN=10", "singleVoice=0",
                          "maxSamplesPlayed=96", "vonRecThreshold=0.0"})
    EXPECT_NE(saved.find(key), std::string::npos) << key << " in\n" << saved;
  WriteProfile("written=\"by hand\";\n");
  Links().sound->DeleteSoundSystem();
  EXPECT_EQ(FileText(UserProfilePath()), "written=\"by hand\";\n")
      << "the second shutdown step writes nothing";
}

TEST_F(ServerSoundLinksTest, MissionSoundFilesCarryTheirDuration) {
  ASSERT_TRUE(Links().sound->CreateSoundSystem(true));
  const std::string wav = dir_.File("two.wav").string();
  voice_test::WriteFile(
      wav, voice_test::WavFile(std::vector<uint8_t>(2 * 22050 * 2), WaveFormat::Pcm16(1, 22050)));
  const struct {
    std::string name;
    float seconds;
  } cases[] = {{"", 0.0f}, {wav, 2.0f}, {dir_.File("missing.wav").string(), 1.0f}};
  for (const auto& c : cases) {
    const std::shared_ptr<const SoundFile> file =
        TheMissionSoundFiles().Open(RString(c.name.c_str()));
    ASSERT_NE(file, nullptr) << c.name;
    EXPECT_FLOAT_EQ(file->Duration(), c.seconds) << c.name;
  }
}

TEST_F(ServerSoundLinksTest, AFileWaveLoadsItsHeaderWithinFramesAndOutlivesTheSystemSafely) {
  ASSERT_TRUE(Links().sound->CreateSoundSystem(true));
  auto* const system = static_cast<OutputSoundSystem*>(GetSoundSystem());
  // The sample's own voice, as the build writes it into the structures bank.
  const std::string wav = VORN_SAMPLE_VOICE;
  const Ref<AbstractWave> wave = system->CreateWave(wav.c_str(), true, false);
  ASSERT_NE(dynamic_cast<Sound::FileWave*>(wave.Get()), nullptr);
  auto& file = static_cast<Sound::FileWave&>(*wave);
  wave->Play();
  // The header job runs on an audio worker; a frame is a commit, and the
  // next look waits for the jobs it started.
  for (int frame = 0; frame < 2000 && wave->IsPlayRequested(); ++frame) {
    system->Commit();
    Sound::Internal::Threading::GetAudioJobManager().WaitUntilIdle();
  }
  EXPECT_TRUE(file.Has(Sound::OutputWave::kHeaderLoaded));
  EXPECT_FALSE(wave->IsTerminated());
  EXPECT_EQ(system->WaveListSize(), 1);

  Links().sound->DeleteSoundSystem();
  EXPECT_TRUE(wave->IsTerminated()) << "the sound system let go of its waves first";
  wave->Play();
  wave->Update();
}

TEST_F(ServerSoundLinksTest, TheSoundSceneComesWithTheSystemAndGoesBeforeIt) {
  EXPECT_FALSE(CurrentSoundScene().HasOutput());
  EXPECT_EQ(CurrentSoundScene().ChannelVolume(SoundChannel::kMusic), 0.0f) << "before start-up";
  ASSERT_TRUE(Links().sound->CreateSoundSystem(true));
  SoundScene& scene = CurrentSoundScene();
  EXPECT_EQ(scene.ChannelVolume(SoundChannel::kMusic), 0.5f);
  EXPECT_EQ(scene.ChannelVolume(SoundChannel::kEffects), 1.0f);
  scene.FadeChannel(SoundChannel::kMusic, 0.2f, 5.0f);
  EXPECT_EQ(scene.ChannelVolume(SoundChannel::kMusic), 0.2f) << "the target, at once";
  EXPECT_FALSE(scene.HasOutput());
  EXPECT_FALSE(scene.IsAudible(Vector3(1, 0, 0), 1.0f)) << "no output hears nothing";
  EXPECT_EQ(scene.Play(SoundStart{}), nullptr);
  Links().sound->DeleteSoundSystem();
  EXPECT_EQ(CurrentSoundScene().ChannelVolume(SoundChannel::kMusic), 0.0f);
}

TEST_F(ServerSoundLinksTest, TheLoadingProgressCommitsTheSoundSystem) {
  ASSERT_TRUE(Links().sound->CreateSoundSystem(true));
  auto* const system = dynamic_cast<OutputSoundSystem*>(GetSoundSystem());
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(system->IsCommitted());
  ProgressDrawing* const drawing = InstallProgressDrawing(nullptr);
  InstallProgressDrawing(drawing);
  ASSERT_NE(drawing, nullptr);
  drawing->UpdateSound();
  EXPECT_TRUE(system->IsCommitted());
}

TEST_F(ServerSoundLinksTest, TheRadioThreadRunsFromItsStepToTheStopAndReadsInternetMedia) {
  const vorn::test::TempDir dir;
  struct Case {
    const char* config;
    bool internetMedia;
  };
  const Case cases[] = {
      {"hostname=\"a\";\n", false}, {"internetMedia=1;\n", true}, {"internetMedia=2;\n", false}};
  for (const Case& c : cases) {
    const fs::path config = dir.File("server.cfg");
    std::ofstream(config) << c.config;
    TheLaunchSettings().serverConfigFile = config.string();
    Links().sound->CreateRadio();
    ASSERT_NE(Sound::InternetRadioSystem2::Instance(), nullptr);
    EXPECT_EQ(Sound::InternetRadioSystem2::Instance()->InternetMedia(), c.internetMedia)
        << c.config;
    EXPECT_EQ(ThreadNames().count("InternetRadioSy"), 1u);
    Links().sound->StopRadio();
    EXPECT_EQ(Sound::InternetRadioSystem2::Instance(), nullptr);
    EXPECT_EQ(ThreadNames().count("InternetRadioSy"), 0u) << "joined at the stop";
  }
}

}  // namespace
