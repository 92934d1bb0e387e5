/*
 * Runs one sound stream through one source voice, from loading the header to termination. Play
 * only records a request; DoPlay does the work and returns false while the wave cannot start yet,
 * for instance while data loads, a delay runs or no voice slot is free. Progress lives in flag
 * bits and in position_, a byte offset into the sound data whose negative values stand for a
 * delay. Volume and frequency set without a voice are stored and handed over when StartsVoice has
 * one. Changes a running voice cannot take over, such as looping or radio, go through RestartAt,
 * which drops the voice and requests playback again.
 */
#include "sound/waves/output_wave.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_error_report.h"
#include "sound/definitions/sound_variables.h"
#include "sound/panning/emitter_curve.h"
#include "sound/panning/wave_output_matrix.h"
#include "sound/system/output_sound_system.h"
#include "sound/system/source_voice_cache.h"
#include "sound/system/voice_operations.h"

namespace Sound {

namespace {

constexpr float kLargestFloat = std::numeric_limits<float>::max();
// -100 dB and -80 dB as linear gains.
constexpr float kSilentVoiceVolume = 0.00001f;
constexpr float kInaudibleVolume = 0.0001f;

int32_t RoundToInt(double value) {
  return static_cast<int32_t>(std::lround(value));
}

// The LFE curve every 3D wave's matrix reads, wrapped once.
const EmitterCurve& LfeCurve() {
  return *SharedEmitterCurve(2);
}

}  // namespace

OutputWave::OutputWave(OutputSoundSystem& system, RString name)
    : AbstractWave(std::move(name)), system_(&system) {}

OutputWave::~OutputWave() {
  ProfilerScope scope("wavDsSound", "Sound::AbstractWaveXA2::~AbstractWaveXA2");
  if (voice_ != nullptr) DestroySourceVoice();
  if (!stream_.IsNull()) stream_->Reset();
  Terminate();
}

// Falls back to the performance clock once the sound system is gone, because the destructor still
// calls Terminate, which stamps stopMs_ with this time.
uint32_t OutputWave::NowMs() const {
  if (system_ != nullptr) return system_->NowMs();
  return static_cast<uint32_t>(GetPerformanceTime(1000.0));
}

// The voice goes while system_ is still set, since stopping it and returning its slot both use the
// system. Other methods rely on the result: where voice_ is not null, they use system_ without
// checking it.
void OutputWave::ForgetSoundSystem() {
  if (voice_ != nullptr) DestroySourceVoice();
  Terminate();
  system_ = nullptr;
}

Vector3 OutputWave::ListenerPosition() const {
  return system_ != nullptr ? system_->GetListenerPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

// This is the game clock, which stopLoopTime_ is compared with. Playback positions are derived
// from NowMs instead, so the two must not be mixed.
float OutputWave::GameSeconds() const {
  return static_cast<float>(GlobalGameTime.Milliseconds()) * 0.001f;
}

bool OutputWave::HasDevice() const {
  return system_ != nullptr && system_->GetOutputDevice() != nullptr;
}

// The stream's memory is split among its holders, so that adding up several waves does not count
// it repeatedly: 1000 bytes held by 2 references add (1000 + 24) / 2 = 512 to each.
double OutputWave::GetMemorySize() const {
  double size = sizeof(*this);
  if (!stream_.IsNull()) {
    const int32_t refs = std::max(stream_->RefCounter(), 1);
    size += (static_cast<double>(stream_->GetMemoryUsed()) + 24.0) / refs;
  }
  return size;
}

void OutputWave::Initialize() {
  priority_ = static_cast<int32_t>(NowMs());
  if (!stream_.IsNull()) stream_->SetLoadAtOnce(Has(kLoadAtOnce));
}

void OutputWave::SetLoadAtOnce(bool on) {
  SetFlag(kLoadAtOnce, on);
  if (!stream_.IsNull()) stream_->SetLoadAtOnce(on);
}

// With 1000 bytes of data, position 2300 becomes 300. A negative position is a delay and is left
// as it is, and so is the position of a wave that does not loop.
void OutputWave::WrapLoopingPosition() {
  const int32_t size = static_cast<int32_t>(header_.dataSize);
  if (Has(kLooping) && size > 0 && position_ >= size) position_ %= size;
}

// Only the change between one pass and looping counts; the number itself is not kept, so going
// from 2 to 5 does nothing. A playing voice received its loop settings with its buffer, hence the
// restart at the current position.
void OutputWave::SetRepeatCount(int32_t count) {
  const bool looping = count > 1;
  if (looping == Has(kLooping)) return;
  SetFlag(kLooping, looping);
  // A loop region or a skip may have left the position past the end.
  WrapLoopingPosition();
  if (Has(kPlaying) && voice_ != nullptr) {
    SyncPosition();
    RestartAt(position_);
  }
}

void OutputWave::Play() {
  if (!Has(kTerminated)) SetFlag(kPlayRequested, true);
}

void OutputWave::Stop() {
  if (!stream_.IsNull() && stream_->GetState() == Ready && Has(kVoiceStarted)) {
    // The order matters: SyncPosition does nothing unless kPlaying is set, so the flag is cleared
    // only after the position has been taken. The voice itself is kept, and a later start finds it
    // in CreateSourceVoice.
    StopSourceVoiceHelper();
    SyncPosition();
  }
  SetFlag(kPlaying, false);
}

bool OutputWave::Preload() {
  if (Has(kPlaying) || Has(kTerminated) || Has(kSilent)) return true;
  return Load();
}

// Both values are in sample frames, not bytes; they are multiplied by blockAlign wherever a byte
// position is needed.
void OutputWave::SetLoopRegion(int32_t begin, int32_t length) {
  loopBegin_ = begin;
  loopLength_ = length;
}

void OutputWave::SetStopLoopTime(float seconds) {
  stopLoopTime_ = seconds;
  // If the wave has already left its loop for the tail, a new stop time sends it back to the start
  // of the loop. Looping is switched on before RestartAt because the position is wrapped by that
  // flag.
  if (!Has(kPlayingTail)) return;
  SetFlag(kLooping, true);
  SetFlag(kPlayingTail, false);
  RestartAt(loopBegin_ * header_.blockAlign);
}

bool OutputWave::IsSilent() const {
  return appliedVolume_ <= kSilentVoiceVolume;
}

void OutputWave::SetVolumeAndFrequency(float volume, float frequency, bool) {
  SetFrequency(frequency);
  volume_ = volume;
  UpdateVolume();
}

void OutputWave::SetFrequency(float frequency) {
  // Written as a negation so that NaN is refused along with negative values.
  if (!(frequency >= 0.0f)) return;
  const float f = ClampFrequencyRatio(frequency);
  requestedFrequency_ = f;
  if (voice_ == nullptr) {
    appliedRatio_ = f;
    return;
  }
  // The comparison is with the last value sent, so small steps add up: from 1.0, a change to 1.005
  // is held back, and a following 1.012 goes through.
  if (std::fabs(f - appliedRatio_) > 0.01f) {
    appliedRatio_ = f;
    voice_->SetFrequencyRatio(f, system_->OperationSet());
  }
}

// Moves both factors toward their targets by at most 1.5 per second, so obstacles do not make the
// sound jump: with deltaT 0.1, a factor of 1.0 heading for 0.2 becomes 0.85. A deltaT of zero or
// less sets the targets at once. Nothing happens when both are within one percent of the smaller
// of old and new value.
void OutputWave::SetObstruction(float obstruction, float occlusion, float deltaT) {
  const auto close = [](float old, float target) {
    return std::fabs(old - target) < 0.01f * std::min(old, target);
  };
  if (close(obstruction_, obstruction) && close(occlusion_, occlusion)) return;
  if (deltaT > 0.0f) {
    const float step = 1.5f * deltaT;
    const auto toward = [step](float old, float target) {
      return old + std::clamp(target - old, -step, step);
    };
    obstruction_ = toward(obstruction_, obstruction);
    occlusion_ = toward(occlusion_, occlusion);
  } else {
    obstruction_ = obstruction;
    occlusion_ = occlusion;
  }
  UpdateVolume();
}

void OutputWave::SetLoudnessFactor(float factor) {
  // The negated comparison also drops a NaN factor. Differences under 0.01 are ignored, and a
  // factor below 0.01 is stored as exactly 0, which makes EstimateLoudness return 0 for a 3D wave.
  if (!Has(kLoudnessEnabled) || !(std::fabs(loudness_ - factor) >= 0.01f)) return;
  loudness_ = factor >= 0.01f ? factor : 0.0f;
  UpdateVolume();
}

void OutputWave::EnableLoudnessFactor(bool on) {
  SetFlag(kLoudnessEnabled, on);
  if (!on) loudness_ = 1.0f;
}

void OutputWave::SetFilterFlags(bool on, uint32_t mask) {
  filterFlags_ = on ? (filterFlags_ | mask) : (filterFlags_ & ~mask);
}

void OutputWave::SetKind(WaveKind kind) {
  kind_ = kind;
  UpdateVolume();
}

void OutputWave::RefreshMatrix() {
  if (Has(kMatrixEveryFrame)) SetOutputMatrix(false);
}

// The coordinates are not stored here; SetOutputMatrix reads them through GetPosition and
// GetVelocity. What this call leaves behind is kPositionSet, without which DoPlay holds a 3D wave
// back.
void OutputWave::SetPosition(const Vector3&, const Vector3&, bool force) {
  SetFlag(kPositionSet, true);
  if (Has(kPlaying)) SetOutputMatrix(force);
}

void OutputWave::Set3D(bool on) {
  if (on == Has(k3D)) return;
  // A wave switched to 3D has to wait for its next SetPosition before it can start, while a 2D
  // wave needs no position. Clearing lastMatrixMs_ makes the time since the last matrix count from
  // zero.
  SetFlag(kPositionSet, !on);
  SetFlag(k3D, on);
  lastMatrixMs_ = 0;
}

void OutputWave::SetRadio(bool on) {
  if (on == Has(kRadio)) return;
  SetFlag(kRadio, on);
  if (Has(kPlaying)) {
    SyncPosition();
    RestartAt(position_);
  }
}

void OutputWave::SetStartOffset(float fraction) {
  // Keeps the fractional part, for negative input too: 2.3 gives 0.3 and -0.25 gives 0.75. The
  // offset becomes bytes only in DoPlay, since that needs the data size from the header.
  startOffset_ = fraction - std::nearbyint(fraction - 0.5f);
  SetFlag(kStartOffsetPending, true);
}

void OutputWave::ExitLoop() {
  if (voice_ != nullptr) voice_->ExitLoop(system_->OperationSet());
}

void OutputWave::SetMaxDistance(float distance) {
  // A distance under 0.1, or NaN, is replaced by one derived from the volume: 0.5 gives 500. The
  // result is at least 0.1, so the curves are not given a zero range.
  maxDistance_ = distance >= 0.1f ? distance : std::max(volume_ * 1000.0f, 0.1f);
}

void OutputWave::SetCustomOutputList(std::span<OutputVoice* const> destinations) {
  // An unchanged list returns early, so repeated calls do not reroute a running voice.
  if (Has(kCustomOutput) && std::equal(destinations.begin(), destinations.end(),
                                       customOutputs_.begin(), customOutputs_.end()))
    return;
  SetFlag(kCustomOutput, true);
  customOutputs_.assign(destinations.begin(), destinations.end());
  customOutput_ = customOutputs_.empty() ? nullptr : customOutputs_.front();
  if (voice_ == nullptr) return;
  voice_->SetOutputVoiceList(customOutputs_, SourceVoiceRequest::kSendUseFilter);
  output_ = customOutput_;
}

void OutputWave::SetCustomOutput(OutputVoice* destination) {
  SetFlag(kCustomOutput, destination != nullptr);
  customOutput_ = destination;
  customOutputs_.assign(destination != nullptr ? 1 : 0, destination);
  if (voice_ == nullptr) return;
  // Back to the default sends: the output of the wave's kind.
  OutputVoice* output = destination;
  // kCustomOutput is already cleared here when the destination is null, so ChooseOutput goes by
  // radio or kind and not by the old destination.
  if (destination == nullptr && !ChooseOutput(output)) output = nullptr;
  voice_->SetOutputVoices(output, SourceVoiceRequest::kSendUseFilter);
  output_ = output;
}

// Data position and seconds not yet converted are added up: 88200 bytes at 44100 Hz with 4-byte
// frames are 0.5 seconds. A negative sum means the start is still delayed, which is what DoPlay
// tests.
float OutputWave::GetPositionSeconds() const {
  const double rate = static_cast<double>(header_.blockAlign) * header_.frequency;
  if (Has(kHeaderLoaded) && rate > 0.0)
    return static_cast<float>(position_ / rate) + pendingSeconds_;
  return pendingSeconds_;
}

bool OutputWave::ReadHeader() {
  AudioHeader header;
  if (!stream_.IsNull() && stream_->GetHeader(header) && header.IsValid()) {
    header_ = header;
    SetFlag(kHeaderLoaded, true);
    return true;
  }
  SoundErrorReportF("Invalid/unsupported sample format: %s", name_.CStr());
  Fail();
  return false;
}

// Turns the seconds skipped before the header was known into bytes: 0.5 seconds at 44100 Hz are
// 22050 frames, or 88200 bytes at 4 bytes each. Rounding happens on frames, before the
// multiplication, so the step is a whole number of blocks.
void OutputWave::ApplyPendingSeconds() {
  position_ += RoundToInt(header_.frequency * static_cast<double>(pendingSeconds_)) *
               static_cast<int32_t>(header_.blockAlign);
  const int32_t size = static_cast<int32_t>(header_.dataSize);
  if (position_ >= size && Has(kLooping) && size > 0) position_ %= size;
  pendingSeconds_ = 0.0f;
}

// True means there is nothing left to wait for, not that the header is there: a failed load also
// returns true, with kFailed set. Callers that need the header's values have to look at that flag
// as well.
bool OutputWave::LoadHeader() {
  ProfilerScope scope("sndLHSound", "Sound::AbstractWaveXA2::LoadHeader");
  if (Has(kHeaderLoaded) || header_.blockAlign != 0) return true;
  if (stream_.IsNull()) return false;
  switch (stream_->Load(true, false, 0)) {
    case HeaderReady:
    case LoadDone:
      if (!ReadHeader()) return false;
      ApplyPendingSeconds();
      return true;
    case LoadFailed:
      SetFlag(kFailed, true);
      SetFlag(kHeaderLoaded, false);
      return true;
    default:
      return false;
  }
}

bool OutputWave::Load() {
  ProfilerScope scope("wavLoSound", "Sound::AbstractWaveXA2::Load");
  if (Has(kFailed) || Has(kSilent)) return true;
  if (stream_.IsNull()) return false;
  if (Has(kHeaderLoaded) && stream_->GetState() == Ready) {
    ReadHeader();
    return true;
  }
  switch (stream_->Load(false, Has(kLooping), position_)) {
    case LoadDone:
      if (ReadHeader()) {
        // Freshly loaded data returns the wave to its idle state, with no stop time recorded. As
        // in LoadHeader, a failed load also returns true and shows only in kFailed.
        SetFlag(kTerminated | kPlaying | kPlayRequested, false);
        stopMs_ = UINT32_MAX;
      }
      return true;
    case LoadFailed:
      SetFlag(kFailed, true);
      SetFlag(kHeaderLoaded, false);
      return true;
    default:
      return false;
  }
}

bool OutputWave::StreamIsStreamed() const {
  return !stream_.IsNull() && stream_->IsStreamed();
}

float OutputWave::ListenerDistance() const {
  return ListenerPosition().Distance(GetPosition());
}

bool OutputWave::IsInRange() const {
  const Vector3 d = GetPosition() - ListenerPosition();
  return d.SquaredSize() < maxDistance_ * maxDistance_;
}

// Does whatever can be done toward starting and is meant to be called repeatedly. True covers more
// than a started sound: a terminated wave and a 3D wave out of range return it too. On a wave that
// already plays, the call feeds a streamed sound its next blocks.
bool OutputWave::DoPlay() {
  ProfilerScope scope("playSound", "Sound::AbstractWaveXA2::DoPlay");
  if (Has(kTerminated)) return true;
  // Without an output device the wave still loads its header and reports its start, but gets no
  // voice and does not enter kPlaying.
  if (!HasDevice()) {
    if (!Has(kHeaderLoaded) && !LoadHeader()) return false;
    FireOnStart();
    return true;
  }
  if (Has(kPlaying)) {
    if (StreamIsStreamed()) Pump();
    return true;
  }
  if (Has(k3D)) {
    if (!Has(kPositionSet)) return false;
    if (!IsInRange()) return true;
  }
  if (GetPositionSeconds() < 0.0f) return false;
  if (Has(kSilent)) {
    stopMs_ = UINT32_MAX;
    FireOnStart();
    return true;
  }
  if (Has(kStartOffsetPending)) {
    if (!LoadHeader()) return false;
    SetFlag(kStartOffsetPending, false);
    const int32_t align = std::max<int32_t>(header_.blockAlign, 1);
    // Rounded down to a whole block, so playback does not begin inside a frame: 1002 bytes at
    // offset 0.5 give 501, which becomes 500 for 4-byte frames.
    const int32_t bytes = static_cast<int32_t>(header_.dataSize * startOffset_) / align * align;
    AddToPosition(bytes);
    if (Update()) return true;
  }
  return StartsVoice();
}

// The load comes first because the voice is created from the header's format. A false result may
// leave the voice in place; the next attempt then reuses it.
bool OutputWave::StartsVoice() {
  if (!Load()) return false;
  if (!CreateSourceVoice()) return false;
  if (voice_ == nullptr) return false;
  voice_->SetVolume(appliedVolume_, system_->OperationSet());
  voice_->SetFrequencyRatio(appliedRatio_, system_->OperationSet());
  SetOutputMatrix(true);
  playStartMs_ = NowMs();
  if (position_ > 0 && header_.frequency > 0 && header_.blockAlign > 0) {
    // The start time is moved back by the part already skipped, so that time elapsed since then
    // matches the position: 88200 bytes of 4-byte frames at 44100 Hz and ratio 1 are 500 ms.
    // SyncPosition and GetPlayPosition depend on this.
    playStartMs_ -=
        static_cast<uint32_t>(RoundToInt(static_cast<double>(position_) / header_.blockAlign *
                                         1000.0 / (header_.frequency * appliedRatio_)));
  }
  {
    ProfilerScope submit("streamSound", "Sound::AbstractWaveXA2::DoPlay submission");
    if (StreamIsStreamed()) {
      SetFlag(kPlayRequested, true);
      // Blocks already loaded are queued first; only if there are none is the stream asked to
      // load. If that load is pending, the wave stays unstarted and keeps its voice for the next
      // call.
      if (!SubmitAvailable() && !Pump()) return false;
    } else {
      OutputBuffer buffer;
      if (!FillBuffer(buffer) || StartSubSourceVoice(buffer) != 0) {
        Fail();
        return false;
      }
    }
  }
  stopMs_ = UINT32_MAX;
  SetFlag(kPlaying, true);
  FireOnStart();
  return true;
}

// Describes a sound held entirely in memory as a single buffer, with begin and length in frames.
// It fails when the position is at or past the end of a sound that does not loop, or when the
// stream gives no data.
bool OutputWave::FillBuffer(OutputBuffer& buffer) {
  ProfilerScope scope("fillSound", "Sound::AbstractWaveXA2::FillXAudio2BufferHelper");
  const int32_t size = static_cast<int32_t>(header_.dataSize);
  if (Has(kLooping) && size > 0) position_ %= size;
  if (position_ >= size || stream_.IsNull()) return false;
  int32_t bytes = 0;
  const uint8_t* data = stream_->Lock(bytes);
  if (data == nullptr || bytes <= 0 || header_.blockAlign == 0) return false;
  buffer.flags = OutputBuffer::kEndOfStream;
  buffer.audioBytes = static_cast<uint32_t>(bytes);
  buffer.data = data;
  buffer.playBegin = static_cast<uint32_t>(std::max(position_, 0)) / header_.blockAlign;
  if (Has(kLooping)) {
    buffer.loopBegin = static_cast<uint32_t>(loopBegin_);
    buffer.loopLength = static_cast<uint32_t>(loopLength_);
    // A looping wave begins no later than its loop: with the loop at frame 500, a start at 800
    // moves back to 500, while a start at 200 stays and plays the lead-in first.
    if (buffer.playBegin >= buffer.loopBegin) buffer.playBegin = buffer.loopBegin;
    buffer.loopCount = OutputBuffer::kLoopForever;
  } else {
    buffer.loopCount = 0;
  }
  buffer.playLength = static_cast<uint32_t>(bytes) / header_.blockAlign - buffer.playBegin;
  return true;
}

// Queues block after block until Lock has no more to give. False means that not even one block was
// ready. submitted_ has to grow with each accepted block, since RetirePlayed works out from it how
// many have been played.
bool OutputWave::SubmitAvailable() {
  if (stream_.IsNull()) return false;
  int32_t bytes = 0;
  const uint8_t* data = stream_->Lock(bytes);
  if (data == nullptr) return false;
  while (data != nullptr) {
    OutputBuffer buffer;
    const bool more =
        Has(kLooping) || stream_->GetLoadPosition() < static_cast<int32_t>(header_.dataSize);
    // A looping stream has no last block, so its buffers do not carry the end mark. Otherwise it
    // is set once loading has reached the end of the data.
    buffer.flags = more ? 0 : OutputBuffer::kEndOfStream;
    buffer.audioBytes = static_cast<uint32_t>(std::max(bytes, 0));
    buffer.data = data;
    if (StartSubSourceVoice(buffer) != 0) {
      Fail();
      break;
    }
    ++submitted_;
    data = stream_->Lock(bytes);
  }
  return true;
}

bool OutputWave::Pump() {
  if (!StreamIsStreamed()) return false;
  // Played blocks are given back to the stream before it is asked for the next ones.
  RetirePlayed();
  switch (stream_->LoadNext(Has(kLooping))) {
    case LoadDone:
      SubmitAvailable();
      return true;
    case LoadPending:
      return false;
    default:
      SetFlag(kFailed, true);
      return false;
  }
}

void OutputWave::RetirePlayed() {
  if (!StreamIsStreamed() || submitted_ <= 0 || voice_ == nullptr) return;
  // With 5 blocks submitted and 3 still queued, 2 have been played: they are unlocked and
  // submitted_ becomes 3. For streams the position then comes from the stream and not from the
  // clock.
  const int32_t played = submitted_ - static_cast<int32_t>(voice_->QueuedBuffers());
  if (played <= 0) return;
  stream_->Unlock(played);
  submitted_ -= played;
  position_ = stream_->GetPlayedPosition();
  // A looping stream counts every round it has played.
  WrapLoopingPosition();
}

uint32_t OutputWave::StartSubSourceVoice(const OutputBuffer& buffer) {
  ProfilerScope scope("submitSound", "Sound::AbstractWaveXA2::StartSubSourceVoice");
  if (voice_ == nullptr) return kOutputCallFailed;
  const uint32_t result = voice_->SubmitSourceBuffer(buffer);
  // The voice starts only after it has accepted a buffer, and kVoiceStarted keeps later blocks
  // from starting it again. A result of 0 means success.
  if (result == 0 && !Has(kVoiceStarted)) {
    voice_->Start(system_->OperationSet());
    SetFlag(kVoiceStarted, true);
  }
  return result;
}

uint32_t OutputWave::StopSourceVoiceHelper() {
  ProfilerScope scope("stopVSound", "Sound::AbstractWaveXA2::StopSourceVoiceHelper");
  if (voice_ == nullptr) return kOutputCallFailed;
  if (!Has(kVoiceStarted)) return 0;
  const uint32_t result = voice_->Stop(system_->OperationSet());
  if (result == 0) {
    // The flush follows the stop because XAudio2 keeps the buffer being played when a running
    // voice is flushed. RetirePlayed then returns to the stream the blocks the voice no longer
    // holds.
    voice_->FlushSourceBuffers();
    RetirePlayed();
  }
  SetFlag(kVoiceStarted, false);
  return result;
}

void OutputWave::SyncPosition() {
  if (Has(kTerminated) || stream_.IsNull() || stream_->GetState() != Ready || !Has(kPlaying))
    return;
  // The unsigned subtraction stays right when the millisecond counter wraps around. At 44100 Hz
  // with 4-byte frames, 500 ms elapsed give position 88200.
  const uint32_t elapsed = NowMs() - playStartMs_;
  position_ = RoundToInt(header_.frequency * static_cast<double>(elapsed) * 0.001) *
              static_cast<int32_t>(header_.blockAlign);
  const int32_t size = static_cast<int32_t>(header_.dataSize);
  if (Has(kLooping) && size > 0) position_ %= size;
}

void OutputWave::AddToPosition(int32_t bytes) {
  // The sum is formed in 64 bits, so a large skip is clamped and does not overflow. It is also
  // taken before Stop, which may itself change position_. A negative result silences the wave and
  // is stored as a delay.
  const int64_t next = static_cast<int64_t>(position_) + bytes;
  if (next < 0) Stop();
  if (position_ < 0 && next > 0) {
    // A delay skipped past its end starts the sound at its beginning.
    position_ = 0;
  } else {
    position_ = static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
  }
}

void OutputWave::Skip(float seconds) {
  if (Has(kTerminated) || !std::isfinite(seconds)) return;
  // Until the header is known, seconds cannot be turned into bytes, so they collect in
  // pendingSeconds_; ApplyPendingSeconds converts them when the header arrives.
  if (!Has(kHeaderLoaded)) {
    pendingSeconds_ += seconds;
    LoadHeader();
    return;
  }
  SyncPosition();
  const int32_t bytes =
      RoundToInt(header_.frequency * static_cast<double>(seconds + pendingSeconds_)) *
      static_cast<int32_t>(header_.blockAlign);
  pendingSeconds_ = 0.0f;
  AddToPosition(bytes);
  // A looping wave skipped past its end goes round, as its voice would.
  WrapLoopingPosition();
  if (Update()) {
    Stop();
  } else if (Has(kPlaying) && bytes != 0) {
    if (StopSourceVoiceHelper() != 0) {
      Fail();
    } else {
      SetFlag(kPlayRequested, true);
    }
  }
}

bool OutputWave::Update() {
  return UpdateWave();
}

// Decides whether the wave has ended and returns true if so. An expired loop time is handled
// first, then a playing wave, then one that is not playing.
bool OutputWave::UpdateWave() {
  if (Has(kTerminated)) return true;
  if (stopLoopTime_ < GameSeconds()) {
    // Reset to the largest float so that the expiry is acted on once.
    stopLoopTime_ = kLargestFloat;
    SetFlag(kLooping, false);
    if (loopBegin_ > 0 && loopLength_ > 0 && Has(kPlaying)) {
      SetFlag(kPlaying, false);
      SetFlag(kPlayRequested | kPlayingTail, true);
      // A wave with a loop region goes on to play what follows the loop: begin 1000 and length
      // 4000 with 4-byte frames restart it at byte 20000. Looping is already off, so RestartAt
      // does not wrap that position.
      RestartAt((loopBegin_ + loopLength_) * header_.blockAlign);
    } else {
      Terminate();
    }
    return IsTerminated();
  }
  const int32_t size = static_cast<int32_t>(header_.dataSize);
  if (Has(kPlaying)) {
    if (Has(kLooping)) return false;
    if (voice_ != nullptr) {
      // The two kinds end differently. A stream's position_ advances as blocks are retired, so
      // reaching the size is the end; a sound in memory keeps its starting position while it
      // plays, and an empty queue shows that it is over.
      if (StreamIsStreamed() && position_ < size) return false;
      if (!StreamIsStreamed() && position_ < size && voice_->QueuedBuffers() > 0) return false;
      Terminate();
    }
    return IsTerminated();
  }
  if (Has(kHeaderLoaded) && !Has(kLooping) && position_ >= size) {
    Terminate();
  } else if (Has(kHeaderLoaded) || pendingSeconds_ <= 5.0f) {
    if (Has(kFailed)) Fail();
  } else {
    // More than 5 seconds skipped with no header: it is requested now, because the wave may
    // already be past its end. Loading it resets pendingSeconds_, so only a wave still without one
    // after 10 seconds is given up.
    LoadHeader();
    if (pendingSeconds_ > 10.0f) Terminate();
  }
  return IsTerminated();
}

// The position is put at the end of the data, matching a sound that has played out. The voice is
// not touched; releasing it is left to DestroySourceVoice.
void OutputWave::Terminate() {
  SetFlag(kPlaying | kPlayRequested, false);
  SetFlag(kTerminated, true);
  position_ = static_cast<int32_t>(header_.dataSize);
  stopMs_ = NowMs();
}

void OutputWave::Fail() {
  Terminate();
  SetFlag(kFailed, true);
}

// Brings back even a terminated wave. The voice goes before the stream is reset, since its queued
// buffers point into the stream's data. Callers set kLooping beforehand, as it decides whether the
// position is wrapped.
void OutputWave::RestartAt(int32_t bytes) {
  if (voice_ != nullptr) DestroySourceVoice();
  pendingSeconds_ = 0.0f;
  position_ = bytes;
  WrapLoopingPosition();
  if (!stream_.IsNull()) stream_->Reset();
  SetFlag(kTerminated | kPlaying, false);
  SetFlag(kPlayRequested, true);
}

void OutputWave::Unload() {
  ProfilerScope scope("wavULSound", "Sound::AbstractWaveXA2::Unload");
  if (voice_ != nullptr) DestroySourceVoice();
  submitted_ = 0;
  if (!stream_.IsNull()) stream_->Reset();
  Terminate();
}

// A custom destination comes before radio, and radio before the kind. False is returned only for
// an unknown kind; true may still come with a null output when the slot is empty, which callers
// have to handle.
bool OutputWave::ChooseOutput(OutputVoice*& output) const {
  if (Has(kCustomOutput) && customOutput_ != nullptr) {
    output = customOutput_;
    return true;
  }
  VoiceKind slot = Voice2D;
  if (Has(kRadio)) {
    slot = Voice2DRadio;
  } else {
    switch (kind_) {
      case WaveEffect:
        slot = Voice3DWithAtt;
        break;
      case WaveEffectEx:
        slot = Voice3D;
        break;
      case WaveSpeech:
      case WaveMusic:
      case WaveUI:
        slot = Voice2D;
        break;
      case WaveSpeechEx:
        slot = Voice2DEx;
        break;
      case WaveEnvironment:
        slot = VoiceEnvironment;
        break;
      default:
        SoundErrorReport("Unknown wave \"kind\", default mastering output selected");
        return false;
    }
  }
  output = system_->OutputVoices().slots[static_cast<size_t>(slot)];
  return true;
}

bool OutputWave::CreateSourceVoice() {
  ProfilerScope scope("BSound", "Sound::AbstractWaveXA2::CreateSourceVoice");
  if (Has(kFailed)) return false;
  if (voice_ != nullptr) return true;
  OutputVoice* output = nullptr;
  if (!ChooseOutput(output)) {
    Fail();
    return false;
  }
  // An output that was never made plays nothing; the wave waits for one
  // without failing.
  if (output == nullptr) return false;
  // Past the voice cap the wave waits, asking again at the next commit.
  if (!system_->TakeVoiceSlot()) return false;
  voice_ = Internal::GetSourceVoiceCache().CreateSourceVoice(output, system_->GetOutputDevice(),
                                                             header_);
  if (voice_ == nullptr) {
    // The slot was taken before the voice existed and DestroySourceVoice will not run for it, so
    // it is returned here to keep the count right.
    system_->ReturnVoiceSlot();
    SetFlag(kFailed, true);
    return false;
  }
  if (Has(kCustomOutput)) {
    if (customOutputs_.size() > 1 || customOutput_ == nullptr)
      voice_->SetOutputVoiceList(customOutputs_, SourceVoiceRequest::kSendUseFilter);
    else
      voice_->SetOutputVoices(customOutput_, SourceVoiceRequest::kSendUseFilter);
  }
  output_ = output;
  SetFlag(kHasVoice, true);
  return true;
}

// Call only with a voice present: each call returns a voice slot, so an extra one would upset the
// count against the cap.
void OutputWave::DestroySourceVoice() {
  ProfilerScope scope("dstrVSound", "Sound::AbstractWaveXA2::DestroySourceVoice");
  StopSourceVoiceHelper();
  if (header_.IsValid()) {
    OutputVoice* const back = Has(kCustomOutput) ? nullptr : output_;
    // The voice is handed to the cache along with its format. The stream goes with it as a counted
    // reference, so its memory lasts as long as the cache holds that reference. With an invalid
    // header the voice is simply released below.
    Internal::GetSourceVoiceCache().DestroySourceVoice(std::move(voice_), back, header_,
                                                       Ref<RefCount>(stream_.Get()));
  }
  voice_.reset();
  if (system_ != nullptr) system_->ReturnVoiceSlot();
  SetFlag(kHasVoice | kVoiceStarted, false);
  output_ = nullptr;
  submitted_ = 0;
  if (!stream_.IsNull()) stream_->Reset();
  stopMs_ = NowMs();
}

void OutputWave::UpdateVolume() {
  float gain = 0.0f;
  if (system_ == nullptr) {
    gain = 0.0f;
  } else if (kind_ == WaveSpeech || kind_ == WaveSpeechEx) {
    gain = system_->GetSpeechGain();
  } else if (kind_ == WaveMusic) {
    gain = system_->GetMusicGain();
  } else {
    gain = system_->GetFXGain();
  }
  float v = volume_ * gain;
  if (Has(k3D) && Has(kObstructed)) {
    // The stronger of the two dampings wins; they are not multiplied. At 0.5 each, obstruction
    // gives 0.65 and occlusion 0.52, so 0.52 applies. At 0 they leave 0.3 and 0.04.
    v *= std::min(1.0f - (1.0f - obstruction_) * 0.7f, 1.0f - (1.0f - occlusion_) * 0.96f);
  } else if (Has(k3D)) {
    v = gain;
  }
  if (voice_ == nullptr) {
    appliedVolume_ = v;
    return;
  }
  if (std::fabs(v - appliedVolume_) > 0.001f) {
    appliedVolume_ = v;
    voice_->SetVolume(v, system_->OperationSet());
  }
}

// Gives a figure for how loud the wave is at the listener, without needing a voice. A 3D wave with
// curve value 0.5, volume 0.8 and loudness 1 yields 0.4; one whose position was never set yields
// 0.
float OutputWave::EstimateLoudness() const {
  if (volume_ < kInaudibleVolume) return 0.0f;
  if (!Has(k3D)) return volume_;
  if (!Has(kPositionSet) || !(maxDistance_ > 0.0f)) return 0.0f;
  const EmitterCurve* const curve = GetDistanceCurve();
  const float distance = ListenerDistance();
  const float value = curve != nullptr ? curve->Value(distance, maxDistance_)
                                       : DefaultSoundCurve(0)->GetValue(distance, maxDistance_);
  return value * volume_ * loudness_;
}

float OutputWave::GetLength() {
  if (!Has(kHeaderLoaded)) {
    // The header job runs on an audio worker; the main thread waits for it
    // only so long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeaderWaitMs);
    bool loaded = LoadHeader();
    // Blocks the caller, polling every millisecond until the header arrives, loading fails or the
    // time limit passes. On failure the length is reported as 1 second, so callers get a non-zero
    // value.
    while (!loaded && !Has(kFailed) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      loaded = LoadHeader();
    }
    if (!loaded || Has(kFailed)) {
      SoundErrorReportF("Error: cannot load sound '%s', header cannot be loaded.", name_.CStr());
      return 1.0f;
    }
  }
  if (header_.blockAlign == 0) {
    SoundErrorReportF("%s: sSize %d", name_.CStr(), static_cast<int>(header_.blockAlign));
    return 1.0f;
  }
  if (header_.frequency == 0) {
    SoundErrorReportF("%s: frequency %d", name_.CStr(), static_cast<int>(header_.frequency));
    return 1.0f;
  }
  return static_cast<float>(header_.dataSize) / static_cast<float>(header_.frequency) /
         static_cast<float>(header_.blockAlign);
}

float OutputWave::GetPlayPosition() const {
  // Tested first because Fail also sets kTerminated, which would otherwise report a sound that
  // never played as finished.
  if (Has(kFailed)) return 0.0f;
  if (Has(kPlaying) && header_.dataSize > 0) {
    const int32_t elapsed = static_cast<int32_t>(NowMs() - playStartMs_);
    int64_t bytes = static_cast<int64_t>(std::llround(elapsed * header_.frequency * 0.001)) *
                    header_.blockAlign;
    if (Has(kLooping)) bytes %= header_.dataSize;
    return static_cast<float>(bytes) / static_cast<float>(header_.dataSize);
  }
  return Has(kTerminated) ? 1.0f : 0.0f;
}

int32_t OutputWave::GetChannelCount() {
  if (!Has(kHeaderLoaded) && !LoadHeader()) return 0;
  return header_.channels;
}

void OutputWave::SetOutputMatrix(bool force) {
  ProfilerScope scope("cal3DSound", "Sound::AbstractWaveXA2::SetOutputMatrix");
  if (voice_ == nullptr || (Has(kCustomOutput) && customOutput_ != nullptr)) return;
  const uint32_t now = NowMs();
  // Matrix updates are limited by elapsed time; force skips that check, as StartsVoice does for a
  // new voice.
  if (!force && !IsMatrixUpdateDue(now - lastMatrixMs_)) return;
  lastMatrixMs_ = now;
  OutputVoice* output = nullptr;
  if (!ChooseOutput(output)) return;
  // Radio or kind may have changed since the last pass. The voice is rerouted before the matrix is
  // built, because the matrix takes its number of columns from the destination.
  if (output != output_) {
    voice_->SetOutputVoices(output, SourceVoiceRequest::kSendUseFilter);
    output_ = output;
  }
  const OutputVoiceSet& outputs = system_->OutputVoices();
  // A null output stands for the mastering voice, so its input channels are used.
  const uint32_t destinations =
      output != nullptr ? output->InputChannels() : outputs.masteringDetails.inputChannels;

  SoundVariables variables;
  variables.Set(DistanceVariableName(), Has(k3D) ? ListenerDistance() : 0.0f);
  variables.Set(ChannelsVariableName(), static_cast<float>(header_.channels));
  variables.Set(SampleRateVariableName(), static_cast<float>(header_.frequency));

  WaveMatrixContext context;
  context.destinationChannels = static_cast<int32_t>(destinations);
  context.emitter.channelCount = header_.channels;
  GetOrientation(context.emitter.front, context.emitter.top);
  context.variables = &variables;
  context.panner = GetPanner();
  context.multiEmitter = GetEmitter();
  context.surroundPanner = GetSurroundPanner();
  if (const SpeakerGainSource* const source = GetExpressionEvaluator()) context.panning = *source;
  const EmitterCurve* const curve = GetDistanceCurve();
  if (Has(k3D)) {
    context.is3D = true;
    context.emitter.position = GetPosition();
    context.emitter.velocity = GetVelocity();
    if (curve != nullptr) {
      context.emitter.volumeCurve = &curve->Distance();
      context.volumeCurve = curve->Curve();
    }
    context.emitter.lfeCurve = &LfeCurve().Distance();
    // Distances are scaled by this value, so it is held at 1 or more even for a very small range.
    context.emitter.curveDistanceScaler = std::max(maxDistance_, 1.0f);
    context.emitter.innerRadius = GetInnerRadius();
    context.flags3D = Calc3DSettings::kMatrix | Calc3DSettings::kCenterSilent;
    if (Has(kDoppler)) context.flags3D |= Calc3DSettings::kDoppler;
  }
  const Listener3D listener = system_->ListenerView();
  WaveOutputMatrix matrix(context, listener, system_->OutputSpeakerLayout());
  matrix.Calculate();
  SetVoiceOutputMatrix(voice_.get(), output, static_cast<uint32_t>(matrix.Sources()),
                       static_cast<uint32_t>(matrix.Destinations()), matrix.Matrix(),
                       system_->OperationSet());
  if (Has(k3D) && Has(kDoppler)) {
    // The Doppler factor is applied on top of appliedRatio_ but not stored in it; otherwise each
    // pass would multiply the previous shift again.
    voice_->SetFrequencyRatio(ClampFrequencyRatio(matrix.DopplerRatio() * appliedRatio_),
                              system_->OperationSet());
  }
  const DistanceFilter* const filter = GetDistanceFilter();
  if (Has(k3D) && filter != nullptr && (filterFlags_ & kApplyDistanceFilter) != 0) {
    ApplyDistanceFilter(voice_.get(), *filter, variables, system_->OperationSet());
  } else {
    // Resetting removes a filter left on the voice by an earlier pass once the wave is no longer
    // 3D or the flag is off.
    ResetVoiceFilter(voice_.get(), system_->OperationSet());
  }
}

}  // namespace Sound
