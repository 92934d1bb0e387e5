#pragma once
// The playing of one sound of "CfgSounds" on an object: its wave, its
// titles (shown near the camera, written into the speaker's and the
// listener's conversation pages), the speaker's lips, and the list of
// persons speaking. Not the sound engine's own sound objects.
//
// Where sound is not simulated (the dedicated server) no wave opens: the
// sound lives for its file's length (a looped one while its object lives)
// and its titles, so that the entity carrying it ends there as it does
// where the sound plays.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/time.h"
#include "entities/sound_on_vehicle.h"
#include "objects/object_link.h"
#include "sound/definitions/abstract_wave.h"

class SoundObject final : public SoundOnVehicleSound {
 public:
  // Caps on what a sound class may ask for.
  static constexpr size_t kMaxTitles = 64;
  static constexpr size_t kMaxTitleLength = 1024;
  static constexpr size_t kMaxSpeaking = 256;

  struct Title {
    Time show;
    // Seconds; negative: the title's default.
    float duration = -1.0f;
    RString text;
  };

  // simulated: whether this process plays sound at all.
  SoundObject(const SoundOnVehicleStart& start, std::function<bool()> simulated);
  ~SoundObject() override;
  SoundObject(const SoundObject&) = delete;
  SoundObject& operator=(const SoundObject&) = delete;

  bool Simulate(Object* object, float deltaT) override;
  void SetSpeaker(Object* object) override;
  void SetAccommodation(bool on) override { accommodation_ = on; }

  // A sound of the list has the person as its speaker and no longer waits.
  static bool IsSpeaking(const Object* person);
  static size_t SpeakingCount();

  const std::vector<Title>& Titles() const { return titles_; }
  size_t NextTitle() const { return nextTitle_; }
  bool WaitsForSpeaker() const { return waitingForSpeaker_; }
  AbstractWave* Wave() const { return wave_.Get(); }
  bool Finished() const { return finished_; }

 private:
  void LoadTitles();
  bool ShowsTitles() const;
  bool TitleInRange(const Object* object) const;
  void ShowTitle(const Title& title) const;
  void StepTitles(const Object* object);
  void StartWave(Object* object);
  void StepWave(Object* object);
  void StepUnheard(const Object* object, float deltaT);
  void StepLips(Object& object);

  RString name_;
  SoundPars pars_;
  ParamEntryPtr soundClass_;
  std::function<bool()> simulated_;
  WaveRef wave_;
  ObjectLink speaker_;
  ObjectLink target_;
  std::vector<Title> titles_;
  size_t nextTitle_ = 0;
  std::string titlesFont_;
  float titlesSize_ = 0.0f;
  float titleDistance_ = 0.0f;
  float titleScale_ = 1.0f;
  // Seconds the unheard sound still plays; unset until it starts.
  std::optional<float> unheardLeft_;
  // Whether the object is a person with lips; asked once.
  std::optional<bool> objectHasLips_;
  bool hasObject_ = false;
  bool looped_ = false;
  bool finished_ = false;
  bool waitingForSpeaker_ = false;
  bool forceTitles_ = false;
  bool structuredTitles_ = false;
  bool followsObject_ = false;
  bool accommodation_ = false;
  bool lipsStarted_ = false;
};

class WorldSoundOnVehicleSounds final : public SoundOnVehicleSounds {
 public:
  explicit WorldSoundOnVehicleSounds(std::function<bool()> simulated);
  Ref<SoundOnVehicleSound> Make(const SoundOnVehicleStart& start) override;

 private:
  std::function<bool()> simulated_;
};
