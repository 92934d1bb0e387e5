#pragma once
// The scene the game opens its sounds through: each request becomes a wave
// of the sound system, filed in one of nine categories with a playing
// limit; once a frame every wave is advanced, only the loudest of each
// category play, and five master volumes fade towards their targets.
//
// Main thread only. Categories hold links, so a wave that dies costs a
// compaction; the alive list holds the waves the scene keeps alive while
// they play. Where sound is not simulated no frame step runs and no wave
// ends: past kAliveCap entries the waves nobody else holds are let go of.
//
// It is the world objects' scene too: their channels are its five volumes
// and their music its music; without an output device it hears and starts
// none of their sounds.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/time.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_wave.h"

class AbstractSoundSystem;
class Object;
class OutputSoundSystem;
class ParamArchive;
class SoundPars;

namespace Sound {

class SoundObject;
class SoundObjectBuilder;
class SoundParams;

// How much lies between a sound's source (null: none) and the listener,
// 1 for nothing: the world's answer, installed by the composition root.
class SoundObstructions {
 public:
  virtual ~SoundObstructions() = default;
  virtual void Get(const Object* source, bool inside, float& obstruction,
                   float& occlusion) const = 0;
};
// Null: nothing lies between any source and the listener. Not owned.
void InstallSoundObstructions(const SoundObstructions* obstructions);

struct SoundCategory {
  static constexpr uint32_t kPaused = 1;

  uint32_t flags = 0;
  int32_t limit = 0;
  int32_t mask = 0;
  AutoArray<LLink<AbstractWave>> waves;
};

struct VolumeFade {
  float current = 1.0f;
  float target = 1.0f;
  Time end{Time::kMin};
};

class SoundScene final : public ::SoundScene {
 public:
  static constexpr int32_t kCategoryCount = 9;
  // Candidates of one category ranked without allocating.
  static constexpr int32_t kLocalCandidates = 512;
  static constexpr int32_t kAliveCap = 1024;
  // -83 dB and -30 dB as linear gains.
  static constexpr float kMinAudibleGain = 0.0000707946f;
  static constexpr float kTieBand = 0.0316227766f;

  // Null: the program's sound system, asked at each open (without an
  // output of its own to hear with).
  explicit SoundScene(OutputSoundSystem* system = nullptr);
  SoundScene(const SoundScene&) = delete;
  SoundScene& operator=(const SoundScene&) = delete;
  ~SoundScene() override;

  AbstractWave* OpenObjectWave(SoundObject* object, SoundObjectBuilder* builder) override;
  SoundObject* CreateSoundObject(SoundObjectBuilder* builder) override;
  AbstractWave* OpenWave(const char* name, int32_t category, bool threeD,
                         float maxDistance) override;
  AbstractWave* OpenWave3D(const char* name, const Vector3& position, const Vector3& velocity,
                           float volume, float frequency, float maxDistance) override;
  AbstractWave* OpenEntityWave(const char* name, const Object* source, bool inside,
                               const Vector3& position, const Vector3& velocity, float volume,
                               float frequency, float maxDistance) override;
  AbstractWave* OpenEntityWaveOnce(const char* name, const Object* source, bool inside,
                                   const Vector3& position, const Vector3& velocity, float volume,
                                   float frequency, float maxDistance) override;
  AbstractWave* OpenPositionedWave(const char* name, int32_t category, const Vector3& position,
                                   const Vector3& velocity, float volume, float frequency,
                                   float maxDistance, float obstruction, float occlusion) override;
  AbstractWave* OpenWaveWithVolume(const char* name, int32_t category, float volume,
                                   float frequency, bool threeD) override;
  AbstractWave* OpenWave2D(const char* name, float volume, float frequency, bool threeD) override;
  AbstractWave* OpenWave2DOnce(const char* name, float volume, float frequency,
                               bool threeD) override;
  AbstractWave* OpenEmptyWave(float seconds) override;
  void ApplyDistanceDelay(AbstractWave* wave) override;
  float GetDistanceDelay(const Vector3& position) const override;
  void AddWave(AbstractWave* wave) override;
  void RemoveWave(AbstractWave* wave) override;
  bool IsSoundSetInRange(const Vector3& position, const SoundParams* set) const override;
  bool IsInRange(const Vector3& position, float radius) const override;
  bool IsAudible(int32_t category, const Vector3& position, float volume) const override;
  void AdvanceAll(float deltaT, bool holdTime, bool stopAll, bool systemFlag) override;
  void Reset() override;
  Time GetSceneTime() const override { return sceneTime_; }
  // The four target volumes other than the voice's, 1 when absent.
  LSError Serialize(ParamArchive& archive) override;
  void PlayMusic(const SoundPars& track, float startOffset) override;
  void StopMusic() override { music_.Free(); }
  void UnloadMusic() override;

  float GetRadioVolume() const override { return radio_.target; }
  void FadeRadio(float volume, float seconds) override { Fade(radio_, volume, seconds); }
  // The current value, not the target.
  float GetSpeechVolume() const override { return speech_.current; }
  void FadeSpeech(float volume, float seconds) override { Fade(speech_, volume, seconds); }
  float GetMusicVolume() const override { return musicFade_.target; }
  void FadeMusic(float volume, float seconds) override { Fade(musicFade_, volume, seconds); }
  float GetSoundVolume() const override { return sound_.target; }
  void FadeSound(float volume, float seconds) override;
  float GetVoipVolume() const override { return voip_.target; }
  void FadeVoip(float volume, float seconds) override { Fade(voip_, volume, seconds); }
  float CurrentMusicVolume() const { return musicFade_.current; }

  void EnableCategories(int32_t mask) override;
  void PauseAllCategories(bool pause) override;

  // The world objects' questions: without an output device nothing is
  // heard and none of their sounds starts.
  bool IsAudible(const Vector3& position, float volume) const override;
  bool HasOutput() const override;
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override;

  const SoundCategory& Category(int32_t index) const { return categories_[index]; }
  int32_t AliveCount() const { return alive_.Size(); }
  AbstractWave* Music() const { return music_.Get(); }

 private:
  AbstractSoundSystem* System() const;
  SoundCategory& CategoryOf(int32_t mask);
  void File(AbstractWave* wave, int32_t mask);
  void KeepAlive(AbstractWave* wave);
  void ReleaseUnheld(const AbstractWave* adding);
  void SweepAlive();
  void StepCategory(SoundCategory& category, float deltaT, bool stopAll);
  static void DropDeadLinks(SoundCategory& category);
  void StepFade(VolumeFade& fade, float deltaT) const;
  static void Fade(VolumeFade& fade, float volume, float seconds);
  void Obstruct(AbstractWave& wave, const Object* source, bool inside) const;

  OutputSoundSystem* system_;
  AutoArray<Ref<AbstractWave>> alive_;
  AutoArray<SoundCategory> categories_;
  WaveRef music_;
  float trackVolume_ = 1.0f;
  float trackFrequency_ = 1.0f;
  Time sceneTime_{0};
  VolumeFade musicFade_;
  VolumeFade sound_;
  VolumeFade radio_;
  VolumeFade speech_;
  VolumeFade voip_;
  float loudnessFactor_ = 1.0f;
};

}  // namespace Sound
