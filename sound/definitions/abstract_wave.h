#pragma once
// A playable sound as every sound user holds it: its play state, position,
// volume, frequency, 3D placement and the callbacks fired when it starts
// and when it is done. Counted, and tracked by links that read null once it
// dies; the sound system's commit starts the waves that asked to play.
//
// The slot order is fixed: implementations override in place.

#include <cstdint>

#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "sound/definitions/sound_enums.h"

class AbstractWave;
namespace Sound {
class SoundCurve;
}

// Called once with the wave and the context it was stored with.
using WaveCallback = void (*)(AbstractWave* wave, RefCount* context);

class AbstractWave : public RemoveLLinks {
 public:
  explicit AbstractWave(RString name = RString()) : name_(std::move(name)) {}
  AbstractWave(const AbstractWave&) = delete;
  AbstractWave& operator=(const AbstractWave&) = delete;
  ~AbstractWave() override = default;

  virtual double GetMemorySize() const { return 0.0; }
  virtual void SetLoadAtOnce(bool on) {}
  // Preloads the wave that plays after this one.
  virtual void PreloadQueued() {}
  // Plays this wave after the last one of the head's chain.
  virtual void AppendTo(AbstractWave* head, int32_t repeatCount) = 0;
  virtual bool IsQueueDone() const { return false; }
  // More than 1 loops.
  virtual void SetRepeatCount(int32_t count) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // Loads what the wave needs to start; false while still loading.
  virtual bool Preload() = 0;
  virtual void Unload() {}
  // Sample frames.
  virtual void SetLoopRegion(int32_t begin, int32_t length) {}
  // Game time in seconds after which the loop ends.
  virtual void SetStopLoopTime(float seconds) = 0;
  virtual void WaveNoOp1() = 0;
  // Still in the delay before its start.
  virtual bool IsWaiting() const = 0;
  virtual void Skip(float seconds) = 0;
  virtual void Advance(float deltaT) = 0;
  // Seconds.
  virtual float GetLength() = 0;
  virtual bool IsStopped() const = 0;
  virtual bool IsTerminated() const = 0;
  virtual void WaveNoOp2() {}
  virtual void Restart() = 0;
  virtual bool IsSilent() const = 0;
  virtual float GetVolume() const = 0;
  virtual float GetFrequency() const = 0;
  virtual void SetVolumeAndFrequency(float volume, float frequency, bool flag) = 0;
  virtual void SetFrequency(float frequency) = 0;
  virtual float GetScale1() const = 0;
  virtual float GetScale2() const = 0;
  // 1 = nothing in the way; moves towards the targets over deltaT.
  virtual void SetObstruction(float obstruction, float occlusion, float deltaT) = 0;
  virtual float GetObstruction() const = 0;
  virtual float GetOcclusion() const = 0;
  virtual void SetLoudnessFactor(float factor) = 0;
  virtual float GetLoudnessFactor() const = 0;
  virtual void EnableLoudnessFactor(bool on) = 0;
  virtual bool IsLoudnessFactorEnabled() const = 0;
  virtual void SetFilterFlags(bool on, uint32_t mask) {}
  virtual int32_t GetIndex1() const { return -1; }
  virtual int32_t GetIndex2() const { return -1; }
  virtual void SetKind(Sound::WaveKind kind) = 0;
  virtual Sound::WaveKind GetKind() const = 0;
  virtual void SetMatrixRefresh(bool on) {}
  virtual bool GetMatrixRefresh() const { return false; }
  virtual void RefreshMatrix() {}
  virtual void SetPosition(const Vector3& position, const Vector3& velocity, bool force) = 0;
  virtual Vector3 GetPosition() const = 0;
  // How loud the listener hears it, to rank waves by.
  virtual float EstimateLoudness() const { return 1.0f; }
  virtual float GetScale3() const { return 1.0f; }
  virtual RString GetExtraText() const { return RString(); }
  virtual void Set3D(bool on) = 0;
  virtual bool Is3D() const = 0;
  virtual void SetRadio(bool on) = 0;
  // A share of the length to start from.
  virtual void SetStartOffset(float fraction) {}
  // How far it has played, 0 .. 1.
  virtual float GetPlayPosition() const { return 0.0f; }
  virtual void SetDistanceCurve(const Sound::SoundCurve* curve) {}
  virtual int32_t GetPriority() const { return 0; }
  // The sound scene delays its start by the distance.
  virtual bool HasTravelDelay() const { return true; }
  virtual void RefreshParameters() {}
  virtual void ExitLoop() {}
  virtual bool IsFailed() const { return false; }
  // Once a frame; whether it has terminated.
  virtual bool Update() = 0;

  // What the sound system's volume changes and commit ask of every wave.
  virtual void UpdateVolume() = 0;
  virtual bool IsPlayRequested() const = 0;
  // Starts the play asked for; false when it cannot start yet.
  virtual bool DoPlay() = 0;
  virtual void ClearPlayRequest() = 0;
  // The sound system goes: the wave lets go of its voice, terminates and
  // asks nothing of the system again.
  virtual void ForgetSoundSystem() {}

  // The sound scene's frame step, a wave of a category at a time: a final
  // implementation answers it without a dispatch per question above.
  // A wave that is waiting, has terminated or is heard below minLoudness
  // is stopped, its time runs on by deltaT, and false is answered; any
  // other answers its loudness and priority to be ranked by.
  virtual bool OfferToScene(float deltaT, float minLoudness, float& loudness, int32_t& priority);
  // After a true offer in the same step: played (its matrix refreshed
  // first when asked for), or stopped with its time running on.
  virtual void PlayForScene();
  virtual void SilenceForScene(float deltaT);

  const RString& Name() const { return name_; }
  float MaxDistance() const { return maxDistance_; }
  float StopLoopTime() const { return stopLoopTime_; }

  // Each replaces (and releases) the context stored before.
  void SetOnStart(WaveCallback callback, RefCount* context);
  void SetOnDone(WaveCallback callback, RefCount* context);
  // Invoke the stored callback once, then forget it; nothing when none.
  void FireOnStart();
  void FireOnDone();

 protected:
  struct Callback {
    WaveCallback function = nullptr;
    Ref<RefCount> context;
  };
  static void Fire(AbstractWave* wave, Callback& callback);

  RString name_;
  Callback onDone_;
  Callback onStart_;
  float maxDistance_ = 0.0f;
  float stopLoopTime_ = 3.4028235e38f;
};

// Holds a wave; replacing or clearing it unloads the wave it held.
class WaveRef {
 public:
  WaveRef() = default;
  explicit WaveRef(AbstractWave* wave) : wave_(wave) {}
  WaveRef(const WaveRef&) = delete;
  WaveRef& operator=(const WaveRef&) = delete;
  ~WaveRef() { Free(); }

  void Assign(AbstractWave* wave);
  void Free();
  AbstractWave* Get() const { return wave_.Get(); }
  AbstractWave* operator->() const { return wave_.Get(); }
  bool IsNull() const { return wave_.IsNull(); }

 private:
  Ref<AbstractWave> wave_;
};
