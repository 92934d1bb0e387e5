#pragma once
// A wave played through the sound system's output device: its data from an
// audio stream, one source voice from the voice cache sent to the output of
// its kind (or a submix), its matrix from the wave output matrix.
//
// Without a device (the server) a wave never gets a voice: asking it to play
// loads its header and fires its start callback, and it keeps its state and
// position as data. Everything runs on the main thread; loading happens on
// the audio job workers behind the stream.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/streams/abstract_audio_stream.h"
#include "sound/streams/audio_header.h"
#include "sound/system/output_device.h"

class OutputSoundSystem;
class SoundVariables;

namespace Sound {

class DistanceFilter;
class EffectChain;
class EmitterCurve;
class MultiChannelEmitter;
class MultiChannelPanner;
class SurroundPanner;
struct SpeakerGainSource;

// What a submix and a wave share: a source voice and its channels.
class AbstractEffectVoice {
 public:
  virtual ~AbstractEffectVoice() = default;
  virtual OutputVoice* GetSourceVoice() const = 0;
  // Loads the header when needed; 0 while it is not known.
  virtual int32_t GetChannelCount() = 0;
  virtual void SetEffectFrequency(float frequency) = 0;
  // No effect chain is built here: effects never reach a voice.
  virtual const EffectChain* GetEffectChain() const { return nullptr; }
};

class OutputWave : public AbstractWave, public AbstractEffectVoice {
 public:
  enum Flag : uint32_t {
    kFailed = 1u << 0,
    kTerminated = 1u << 1,
    kHeaderLoaded = 1u << 3,
    kPlaying = 1u << 4,
    kPlayRequested = 1u << 5,
    k3D = 1u << 6,
    kLooping = 1u << 7,
    kHasVoice = 1u << 8,
    kSilent = 1u << 9,
    kPositionSet = 1u << 10,
    kRadio = 1u << 11,
    kLoudnessEnabled = 1u << 12,
    kStartOffsetPending = 1u << 13,
    kMatrixEveryFrame = 1u << 14,
    kLoadAtOnce = 1u << 15,
    kVoiceStarted = 1u << 16,
    kCustomOutput = 1u << 17,
    kPlayingTail = 1u << 18,
    kDoppler = 1u << 26,
    kObstructed = 1u << 27,
    kTravelDelay = 1u << 28,
  };
  static constexpr uint32_t kInitialFlags = kLooping | kDoppler | kObstructed | kTravelDelay;
  static constexpr uint32_t kApplyDistanceFilter = 1;
  // How long GetLength waits for a header on the main thread.
  static constexpr uint32_t kHeaderWaitMs = 500;

  OutputWave(OutputSoundSystem& system, RString name);
  ~OutputWave() override;

  double GetMemorySize() const override;
  void SetLoadAtOnce(bool on) override;
  void AppendTo(AbstractWave* head, int32_t repeatCount) override = 0;
  void SetRepeatCount(int32_t count) override;
  void Play() override;
  void Stop() override;
  bool Preload() override;
  void Unload() override;
  void SetLoopRegion(int32_t begin, int32_t length) override;
  void SetStopLoopTime(float seconds) override;
  void WaveNoOp1() override {}
  bool IsWaiting() const override { return GetPositionSeconds() < 0.0f; }
  void Skip(float seconds) override;
  void Advance(float deltaT) override { Skip(deltaT); }
  float GetLength() override;
  bool IsStopped() const override { return !Has(kPlaying) && !Has(kPlayRequested); }
  bool IsTerminated() const override { return Has(kTerminated); }
  void Restart() override { RestartAt(0); }
  bool IsSilent() const override;
  float GetVolume() const override { return volume_; }
  float GetFrequency() const override { return appliedRatio_; }
  void SetVolumeAndFrequency(float volume, float frequency, bool flag) override;
  void SetFrequency(float frequency) override;
  float GetScale1() const override { return 1.0f; }
  float GetScale2() const override { return 1.0f; }
  void SetObstruction(float obstruction, float occlusion, float deltaT) override;
  float GetObstruction() const override { return obstruction_; }
  float GetOcclusion() const override { return occlusion_; }
  void SetLoudnessFactor(float factor) override;
  float GetLoudnessFactor() const override { return loudness_; }
  void EnableLoudnessFactor(bool on) override;
  bool IsLoudnessFactorEnabled() const override { return Has(kLoudnessEnabled); }
  void SetFilterFlags(bool on, uint32_t mask) override;
  int32_t GetIndex1() const override { return 0; }
  int32_t GetIndex2() const override { return 0; }
  void SetKind(WaveKind kind) override;
  WaveKind GetKind() const override { return kind_; }
  void SetMatrixRefresh(bool on) override { SetFlag(kMatrixEveryFrame, on); }
  bool GetMatrixRefresh() const override { return Has(kMatrixEveryFrame); }
  void RefreshMatrix() override;
  void SetPosition(const Vector3& position, const Vector3& velocity, bool force) override;
  float EstimateLoudness() const override;
  void Set3D(bool on) override;
  bool Is3D() const override { return Has(k3D); }
  void SetRadio(bool on) override;
  void SetStartOffset(float fraction) override;
  float GetPlayPosition() const override;
  int32_t GetPriority() const override { return priority_; }
  bool HasTravelDelay() const override { return Has(kTravelDelay); }
  void ExitLoop() override;
  bool IsFailed() const override { return Has(kFailed); }
  bool Update() override;

  void UpdateVolume() override;
  bool IsPlayRequested() const override { return Has(kPlayRequested); }
  bool DoPlay() override;
  void ClearPlayRequest() override { SetFlag(kPlayRequested, false); }
  void ForgetSoundSystem() override;

  OutputVoice* GetSourceVoice() const override { return voice_.get(); }
  int32_t GetChannelCount() override;
  void SetEffectFrequency(float frequency) override { SetFrequency(frequency); }

  // The variants' own: where the stream, the 3D parameters and the panning
  // come from.
  virtual void Initialize();
  virtual void SetDistanceFilter(DistanceFilter* filter) = 0;
  virtual void SetEmitter(MultiChannelEmitter* emitter) = 0;
  virtual void SetPanner(MultiChannelPanner* panner) = 0;
  virtual const DistanceFilter* GetDistanceFilter() const = 0;
  virtual const MultiChannelEmitter* GetEmitter() const = 0;
  virtual const MultiChannelPanner* GetPanner() const = 0;
  virtual Vector3 GetVelocity() const = 0;
  virtual const EmitterCurve* GetDistanceCurve() const = 0;
  virtual float GetInnerRadius() const = 0;
  virtual float GetInnerRadiusAngle() const = 0;
  virtual void GetOrientation(Vector3& front, Vector3& top) const = 0;
  virtual bool GetAuxPair(int32_t& first, int32_t& second) const = 0;
  virtual const SurroundPanner* GetSurroundPanner() const = 0;
  // Null: a non-constant surround panner gives no matrix.
  virtual const SpeakerGainSource* GetExpressionEvaluator() const = 0;

  // At least 0.1 m; a smaller value is the volume times 1000 instead.
  void SetMaxDistance(float distance);
  // The voice the wave plays into (null: the output of its kind again).
  void SetCustomOutput(OutputVoice* destination);
  // The voices the wave plays into together (none: nowhere); a radio's
  // wave heard through several submixes.
  void SetCustomOutputList(std::span<OutputVoice* const> destinations);
  void SetOutputMatrix(bool force);
  bool LoadHeader();
  bool Load();

  uint32_t Flags() const { return flags_; }
  bool Has(uint32_t flag) const { return (flags_ & flag) != 0; }
  const AudioHeader& Header() const { return header_; }
  int32_t Position() const { return position_; }
  float PendingSeconds() const { return pendingSeconds_; }
  float GetPositionSeconds() const;
  float AppliedVoiceVolume() const { return appliedVolume_; }
  float RequestedFrequency() const { return requestedFrequency_; }
  int32_t SubmittedParts() const { return submitted_; }
  AbstractAudioStream* Stream() const { return stream_.Get(); }
  OutputVoice* CurrentOutput() const { return output_; }
  uint32_t PlayStartMs() const { return playStartMs_; }

 protected:
  void SetFlag(uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
  void SetStream(Ref<AbstractAudioStream> stream) { stream_ = std::move(stream); }
  Vector3 ListenerPosition() const;
  bool HasDevice() const;
  void Terminate();
  void Fail();
  void RestartAt(int32_t bytes);
  void AddToPosition(int32_t bytes);
  // A looping wave's position goes round its data.
  void WrapLoopingPosition();
  void SyncPosition();
  // The header read from the stream; false (the wave failed) when it is
  // not valid sound data.
  bool ReadHeader();
  // Header fields a variant sets itself (the silent placeholder).
  void SetHeader(const AudioHeader& header) { header_ = header; }
  void SetRawPosition(int32_t bytes) { position_ = bytes; }
  // The base's own step of Update, without a variant's chain.
  bool UpdateWave();
  bool IsInRange() const;
  uint32_t NowMs() const;
  float GameSeconds() const;

 private:
  bool CreateSourceVoice();
  void DestroySourceVoice();
  // Whether the output voice for the wave's kind could be chosen.
  bool ChooseOutput(OutputVoice*& output) const;
  void ApplyPendingSeconds();
  bool FillBuffer(OutputBuffer& buffer);
  bool SubmitAvailable();
  bool Pump();
  void RetirePlayed();
  uint32_t StartSubSourceVoice(const OutputBuffer& buffer);
  uint32_t StopSourceVoiceHelper();
  bool StreamIsStreamed() const;
  bool StartsVoice();
  float ListenerDistance() const;

  // Null once the sound system has gone.
  OutputSoundSystem* system_;
  uint32_t flags_ = kInitialFlags;
  uint32_t filterFlags_ = kApplyDistanceFilter;
  AudioHeader header_;
  uint32_t playStartMs_ = 0;
  uint32_t stopMs_ = UINT32_MAX;
  int32_t priority_ = 0;
  int32_t position_ = 0;
  int32_t submitted_ = 0;
  Ref<AbstractAudioStream> stream_;
  float pendingSeconds_ = 0.0f;
  float startOffset_ = 0.0f;
  int32_t loopBegin_ = 0;
  int32_t loopLength_ = 0;
  float loudness_ = 1.0f;
  float occlusion_ = 1.0f;
  float obstruction_ = 1.0f;
  float requestedFrequency_ = 1.0f;
  float appliedRatio_ = 1.0f;
  float volume_ = 1.0f;
  float appliedVolume_ = 1.0f;
  WaveKind kind_ = WaveEffect;
  uint32_t lastMatrixMs_ = 0;
  std::unique_ptr<OutputVoice> voice_;
  OutputVoice* output_ = nullptr;
  OutputVoice* customOutput_ = nullptr;
  // Beyond customOutput_, for a wave sent to several voices.
  std::vector<OutputVoice*> customOutputs_;
};

}  // namespace Sound
