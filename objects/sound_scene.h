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

class Object;
class ParamArchive;
class SoundPars;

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

class SoundScene {
 public:
  virtual ~SoundScene() = default;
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
  virtual std::unique_ptr<SoundSubmix> CreateSubmix(int32_t channels, int32_t sampleRate) { return nullptr; }
  // A scene without output hears nothing on any channel and plays no
  // music.
  virtual float ChannelVolume(SoundChannel channel) const { return 0.0f; }
  // The channel's volume goes to `volume` over `seconds`.
  virtual void FadeChannel(SoundChannel channel, float volume, float seconds) {}
  // The music of the parameters from `fromSeconds` on, in place of any
  // playing.
  virtual void StartMusic(const SoundPars& pars, float fromSeconds) {}
  virtual void StopMusic() {}
  // A new or switched world: every sound let go of, the volumes back to
  // their defaults.
  virtual void Reset() {}
  // The scene's entries of a world save, both ways; a scene without
  // output keeps none.
  virtual LSError Serialize(ParamArchive& archive) { return LSOK; }
};

// The scene of a process without sound output: nothing is audible and no
// sound starts; the first question is told in the report log.
class NullSoundScene final : public SoundScene {
 public:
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
