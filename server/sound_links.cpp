#include "server/sound_links.h"

#include <memory>

#include "app/app_links.h"
#include "app/startup_options.h"
#include "config/param_file.h"
#include "core/ref_count.h"
#include "missions/mission_resources.h"
#include "missions/progress.h"
#include "objects/sound_scene.h"
#include "sound/radio/internet_radio_system.h"
#include "sound/scene/sound_scene.h"
#include "sound/system/output_sound_system.h"
#include "sound/system/sound_file.h"
#include "sound/waves/video_sound_track.h"
#include "textures/video/video_seams.h"
#include "world/radio_stream_step.h"

namespace {

// The server configuration's "internetMedia": internet radio and URL
// textures download nothing unless it is 1.
bool InternetMediaAllowed() {
  const std::string& fileName = TheLaunchSettings().serverConfigFile;
  if (fileName.empty()) return false;
  ParamFile config;
  std::string syntaxError;
  config.ReturnSyntaxErrorsTo(&syntaxError);
  // An unreadable file stops the start-up elsewhere; the media stay off.
  if (config.Parse(fileName.c_str()) != LSOK) return false;
  const ParamEntryPtr entry = config.FindEntry("internetMedia");
  return entry && entry->GetInt() == 1;
}

class OutputSoundLink final : public SoundLink {
 public:
  // The radio thread runs (idle on the server) until the main loop ends.
  void CreateRadio() override {
    Sound::InternetRadioSetup setup;
    setup.internetMedia = InternetMediaAllowed();
    Sound::InternetRadioSystem2::Create(std::move(setup));
  }
  void StopRadio() override { Sound::InternetRadioSystem2::Shutdown(); }
  bool CreateSoundSystem(bool) override {
    if (!system_.IsNull()) return true;
    system_ = new OutputSoundSystem();
    SetSoundSystem(system_.Get());
    // The scene the game opens its sounds through comes right after.
    scene_ = std::make_unique<Sound::SoundScene>(system_.Get());
    InstallSoundScene(scene_.get());
    // Videos' sound tracks play through its decoder waves (none open
    // without a device).
    tracks_ = std::make_unique<Sound::VideoSoundTracks>(*system_);
    InstallVideoAudioFactory(tracks_.get());
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    system_->SetListener(origin, origin, Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    return true;
  }
  // Both shutdown paths ask; the first one deletes.
  void DeleteSoundSystem() override {
    if (system_.IsNull()) return;
    InstallVideoAudioFactory(nullptr);
    tracks_.reset();
    InstallSoundScene(nullptr);
    scene_.reset();
    SetSoundSystem(nullptr);
    system_ = nullptr;
  }

 private:
  Ref<OutputSoundSystem> system_;
  std::unique_ptr<Sound::SoundScene> scene_;
  std::unique_ptr<Sound::VideoSoundTracks> tracks_;
};

class SystemSoundFiles final : public MissionSoundFiles {
 public:
  std::shared_ptr<const SoundFile> Open(const RString& fileName) override {
    if (fileName.IsEmpty()) return std::make_shared<const SoundFile>(fileName, 0.0f);
    AbstractSoundSystem* const system = GetSoundSystem();
    const float seconds = system != nullptr ? system->GetWaveDuration(fileName.CStr()) : 1.0f;
    return std::make_shared<const SoundFile>(fileName, seconds);
  }
};

// Nothing plays without a device: the commit only starts what asked to.
class SoundCommittingProgress final : public ProgressDrawing {
 public:
  void UpdateSound() override {
    if (AbstractSoundSystem* const system = GetSoundSystem()) system->Commit();
  }
};

}  // namespace

void InstallServerSoundLinks() {
  static OutputSoundLink link;
  AppLinks links = Links();
  links.sound = &link;
  InstallLinks(links);
  static SystemSoundFiles files;
  InstallMissionSoundFiles(&files);
  static SoundCommittingProgress progress;
  InstallProgressDrawing(&progress);
  // Every frame of the World steps the radio's streams: a stream nobody
  // hears is dropped after its idle time.
  InstallRadioStreamStep([](bool audible) {
    if (Sound::InternetRadioSystem2* const radio = Sound::InternetRadioSystem2::Instance())
      radio->Update(audible);
  });
}
