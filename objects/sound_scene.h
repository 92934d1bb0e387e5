#pragma once
// The sound scene that world objects play their sounds through: whether a
// sound at a place would be heard, and the start of a looped or a one-shot
// sound. The caller holds what it started while it plays; letting go of it
// stops the sound. The dedicated server has no sound output: its scene
// hears nothing and starts nothing, and says so once in the report log.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "banks/streams/load_save_error.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/time.h"

class AbstractWave;
class Object;
class ParamArchive;
class SoundPars;
class SoundParsArray;
namespace Sound {
class SoundObject;
class SoundObjectBuilder;
class SoundParams;
}  // namespace Sound

enum class SoundPlayback : uint8_t { kOnce, kLooped };

inline constexpr int32_t kSoundModeInterior = 1;

// What a sound is started with.
struct SoundStart {
  std::string_view name;
  // The entity the sound belongs to; null for a sound of the world.
  const Object* owner = nullptr;
  Vector3 position;
  Vector3 velocity;
  float volume = 1.0f;
  float frequency = 1.0f;
  // How far the sound carries, in metres.
  float distance = 0.0f;
  SoundPlayback playback = SoundPlayback::kOnce;
};

// A sound the scene plays; destroying it stops it.
class PlayingSound {
 public:
  virtual ~PlayingSound() = default;
  // A one-shot sound that has played to its end, or one that was stopped.
  virtual bool IsFinished() const = 0;
  // The scene's playback mode of the sound (kSoundModeInterior: heard as
  // from inside a building).
  virtual void SetMode(int32_t mode) = 0;
  // The curve of the scene's curve bank its loudness fades by with
  // distance; a scene without curves ignores it.
  virtual void SetSoundCurve(int32_t curve) {}
  virtual void MoveTo(const Vector3& position, const Vector3& velocity) = 0;
  // The volume and frequency it plays on at; a scene that cannot change
  // them keeps the ones it started with.
  virtual void SetVolume(float volume, float frequency) {}
  // How much walls between it and the listener muffle the sound (1 none),
  // eased in over deltaT.
  virtual void SetObstruction(float obstruction, float occlusion, float deltaT) {}
  // How far it has played, as a share of its length (a scene that cannot
  // tell answers 1, played out), and a jump to such a share.
  virtual float PlayedShare() const { return 1.0f; }
  virtual void PlayFromShare(float share) {}
  // The band-limited, distorted sound of a radio set, on or off; a scene
  // without the effect plays the sound as it is.
  virtual void SetRadioEffect(bool enabled) {}
  // How loud it sounds where the listener is (0 silent); a scene that
  // cannot tell answers 0.
  virtual float LoudnessAtListener() const { return 0.0f; }
  virtual void Stop() = 0;
};

// A mix the scene hands an owner of many looped sounds (a vehicle's
// continuous sounds), placed and coned as one voice.
// A group of waves mixed and placed as one source; a scene that mixes
// nothing keeps no voice and places nothing.
class SoundSubmix {
 public:
  virtual ~SoundSubmix() = default;
  // The wave plays in the submix until taken out (or destroyed).
  virtual void AddWave(PlayingSound& wave) {}
  virtual void RemoveWave(PlayingSound& wave) {}
  // Whether any voice of the submix still sounds.
  virtual bool PlaysVoice() const { return false; }
  // The directional cone (inner and outer angle, outer volume and its
  // low-pass share), on or off, turned with the orientation.
  virtual void SetCone(bool enabled, const float (&cone)[4], const Matrix3& orientation) {}
  // Places the mix: heard up to the distance, muffled by the obstruction
  // and occlusion, at the position moving with the velocity, heard from
  // the listener's own vehicle and from outside or not. Answers the factor
  // its waves' frequencies are to be multiplied by (a Doppler shift; 1
  // without one).
  virtual float Place(float distance, float obstruction, float occlusion, const Vector3& position,
                      bool listenersVehicle, bool outside, const Vector3& velocity) {
    return 1.0f;
  }
};

// The channels whose volume scripts read and fade.
enum class SoundChannel : uint8_t { kMusic, kEffects, kSpeech, kRadio, kVoice };

// The scene's operations in their fixed slot order. Each answers here as
// the scene of a process without sound does: nothing opens (null), no
// position is in range or audible, every volume and the scene time read 0,
// a save succeeds and keeps nothing, the rest does nothing. The sound
// engine's scene overrides them all.
class SoundScene {
 public:
  virtual ~SoundScene() = default;
  // A wave of the sound object, the builder serving its repetitions; filed
  // in the object's category and kept alive while it plays.
  virtual AbstractWave* OpenObjectWave(Sound::SoundObject* object,
                                       Sound::SoundObjectBuilder* builder) {
    return nullptr;
  }
  // A new object the builder prepared, or null.
  virtual Sound::SoundObject* CreateSoundObject(Sound::SoundObjectBuilder* builder) {
    return nullptr;
  }
  // A wave of the file filed by the category mask (an unknown one in the
  // first category); a maxDistance below 0.1 scales with its volume.
  virtual AbstractWave* OpenWave(const char* name, int32_t category, bool threeD,
                                 float maxDistance) {
    return nullptr;
  }
  virtual AbstractWave* OpenWave3D(const char* name, const Vector3& position,
                                   const Vector3& velocity, float volume, float frequency,
                                   float maxDistance) {
    return nullptr;
  }
  // As OpenWave3D, muffled by what lies between the source and the
  // listener (inside: the source's own interior sound).
  virtual AbstractWave* OpenEntityWave(const char* name, const Object* source, bool inside,
                                       const Vector3& position, const Vector3& velocity,
                                       float volume, float frequency, float maxDistance) {
    return nullptr;
  }
  // The same, played once.
  virtual AbstractWave* OpenEntityWaveOnce(const char* name, const Object* source, bool inside,
                                           const Vector3& position, const Vector3& velocity,
                                           float volume, float frequency, float maxDistance) {
    return nullptr;
  }
  // Played once at the position.
  virtual AbstractWave* OpenPositionedWave(const char* name, int32_t category,
                                           const Vector3& position, const Vector3& velocity,
                                           float volume, float frequency, float maxDistance,
                                           float obstruction, float occlusion) {
    return nullptr;
  }
  virtual AbstractWave* OpenWaveWithVolume(const char* name, int32_t category, float volume,
                                           float frequency, bool threeD) {
    return nullptr;
  }
  virtual AbstractWave* OpenWave2D(const char* name, float volume, float frequency, bool threeD) {
    return nullptr;
  }
  virtual AbstractWave* OpenWave2DOnce(const char* name, float volume, float frequency,
                                       bool threeD) {
    return nullptr;
  }
  // A silent placeholder that waits out the seconds.
  virtual AbstractWave* OpenEmptyWave(float seconds) { return nullptr; }
  // Delays a travelling sound's start by its distance.
  virtual void ApplyDistanceDelay(AbstractWave* wave) {}
  // Seconds (negative) the sound at the position starts later; 0 within
  // 33 m.
  virtual float GetDistanceDelay(const Vector3& position) const { return 0.0f; }
  // Kept alive while it plays; null is ignored.
  virtual void AddWave(AbstractWave* wave) {}
  virtual void RemoveWave(AbstractWave* wave) {}
  // Whether the listener lies within the largest range of the set's
  // shaders.
  virtual bool IsSoundSetInRange(const Vector3& position, const Sound::SoundParams* set) const {
    return false;
  }
  virtual bool IsInRange(const Vector3& position, float radius) const { return false; }
  // Whether a sound of the category mask would be heard at the listener.
  virtual bool IsAudible(int32_t category, const Vector3& position, float volume) const {
    return false;
  }
  // The frame step.
  virtual void AdvanceAll(float deltaT, bool holdTime, bool stopAll, bool systemFlag) {}
  // A new or switched world: every sound let go of, the volumes back to
  // their defaults.
  virtual void Reset() {}
  virtual void NoOperation() {}
  virtual Time GetSceneTime() const { return Time(0); }
  // The scene's entries of a world save, both ways.
  virtual LSError Serialize(ParamArchive& archive) { return LSOK; }
  // The track's music from startOffset seconds on, in place of any playing.
  virtual void PlayMusic(const SoundPars& track, float startOffset) {}
  virtual void StopMusic() {}
  // The music wave's unload, then none.
  virtual void UnloadMusic() {}
  // The getters read the targets, speech its current volume; a fade of
  // at most 0.01 s is at once.
  virtual float GetRadioVolume() const { return 0.0f; }
  virtual void FadeRadio(float volume, float seconds) {}
  virtual float GetSpeechVolume() const { return 0.0f; }
  virtual void FadeSpeech(float volume, float seconds) {}
  virtual float GetMusicVolume() const { return 0.0f; }
  virtual void FadeMusic(float volume, float seconds) {}
  virtual float GetSoundVolume() const { return 0.0f; }
  virtual void FadeSound(float volume, float seconds) {}
  virtual float GetVoipVolume() const { return 0.0f; }
  virtual void FadeVoip(float volume, float seconds) {}
  // Categories in the mask play, the others pause.
  virtual void EnableCategories(int32_t mask) {}
  virtual void PauseAllCategories(bool pause) {}

  // What world objects ask beyond the scene's own operations.
  virtual bool IsAudible(const Vector3& position, float volume) const = 0;
  // Whether the scene has any output at all; what only feeds sound need
  // not be measured without one.
  virtual bool HasOutput() const { return true; }
  // Whether the output tells sounds inside buildings apart; a scene
  // without output does not.
  virtual bool HearsInteriors() const { return false; }
  // The sound option "singleVoice": speakers take the second folder of
  // their voice.
  virtual bool SingleVoice() const { return false; }
  // A speech sound started for the person (his own voice, not a radio's)
  // still plays; a scene without output plays none.
  virtual bool IsSpeaking(const Object& person) const { return false; }
  // The started sound, or null when there is none to play.
  virtual std::unique_ptr<PlayingSound> Play(const SoundStart& start) = 0;
  // A submix of the channels and sample rate; none from a scene that mixes
  // nothing.
  virtual std::unique_ptr<SoundSubmix> CreateSubmix(int32_t channels, int32_t sampleRate) {
    return nullptr;
  }

  // A channel's volume getter and fade, by channel.
  float ChannelVolume(SoundChannel channel) const;
  void FadeChannel(SoundChannel channel, float volume, float seconds);
};

// The scene of a process without sound output: nothing is audible and no
// sound starts; the first question is told in the report log.
class NullSoundScene final : public SoundScene {
 public:
  using SoundScene::IsAudible;
  bool IsAudible(const Vector3& position, float volume) const override;
  bool HasOutput() const override { return false; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override;

 private:
  void ReportFirstUse() const;

  mutable std::atomic<bool> reported_{false};
};

// The installed scene, or a null scene of its own when none is; never null.
SoundScene& CurrentSoundScene();
// Installing null goes back to the null scene.
void InstallSoundScene(SoundScene* scene);

// Opens each named sound of the array through the installed scene (as a
// placed sound of category 2) and preloads it, letting go of it after;
// false at the first whose data is not loaded yet. A scene that opens
// nothing preloads nothing: true.
bool PreloadSounds(const SoundParsArray& sounds);
