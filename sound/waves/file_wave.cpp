/*
 * Plays single sound files with their own 3D settings, and links them into queues that play one
 * after another. In a queue the unchained head receives the play and skip calls, and ChainStep
 * passes that role to the next wave when the head ends. The scene first calls OfferToScene, which
 * updates the wave and either reports it as a candidate for a voice or stops it and lets its time
 * run on. A candidate then gets PlayForScene or SilenceForScene, which build on that update.
 */
#include "sound/waves/file_wave.h"

#include <cmath>

#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_processors.h"
#include "sound/panning/emitter_curve.h"
#include "sound/streams/audio_stream.h"
#include "sound/system/output_sound_system.h"

namespace Sound {

namespace {

// Built-in curve 0, shared by every file wave.
EmitterCurve* DefaultFileCurve() {
  return SharedEmitterCurve(0);
}

bool IsFinite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

FileWave::FileWave(OutputSoundSystem& system, RString name)
    : OutputWave(system, std::move(name)), curve_(DefaultFileCurve()) {}

void FileWave::SetPosition(const Vector3& position, const Vector3& velocity, bool force) {
  position_ = position;
  if (IsFinite(velocity)) velocity_ = velocity;
  OutputWave::SetPosition(position, velocity, force);
}

// The wave starts on the shared curve and gets one of its own only here; null keeps the current
// curve, so there is a curve to fall back on.
void FileWave::SetDistanceCurve(const SoundCurve* curve) {
  if (curve != nullptr) curve_ = new EmitterCurve(curve);
}

void FileWave::SetDistanceFilter(DistanceFilter* filter) {
  filter_ = filter;
}
void FileWave::SetEmitter(MultiChannelEmitter* emitter) {
  emitter_ = emitter;
}
void FileWave::SetPanner(MultiChannelPanner* panner) {
  panner_ = panner;
}

void FileWave::GetOrientation(Vector3& front, Vector3& top) const {
  front = Vector3(0.0f, 0.0f, 1.0f);
  top = Vector3(0.0f, 1.0f, 0.0f);
}

bool FileWave::GetAuxPair(int32_t& first, int32_t& second) const {
  first = 0;
  second = 0;
  return true;
}

QueueWave::QueueWave(OutputSoundSystem& system, RString name, bool threeD)
    : FileWave(system, std::move(name)) {
  Set3D(threeD);
}

QueueWave::QueueWave(OutputSoundSystem& system, float seconds)
    : FileWave(system, RString(EmptyWaveName().CStr())) {
  SetFlag(kHeaderLoaded | kSilent, true);
  SetFlag(k3D | kLooping | kPositionSet, false);
  AudioHeader header;
  // An empty sound at 1000 Hz with one byte per block makes one sample last one millisecond. The
  // delay becomes a negative start position, so 2.5 seconds start at -2500; a duration that is not
  // finite counts as zero.
  header.dataSize = 0;
  header.frequency = 1000;
  header.blockAlign = 1;
  SetHeader(header);
  const float delay = std::isfinite(seconds) ? seconds : 0.0f;
  SetRawPosition(static_cast<int32_t>(std::lround(-static_cast<double>(delay) * 1000.0)));
}

QueueWave::~QueueWave() {
  // A long chain is let go of one wave at a time, not by recursion.
  Ref<QueueWave> next = std::move(next_);
  // A count of 1 means that only this link holds the wave; a wave held elsewhere stops the loop
  // and keeps its own tail. The link is moved out before the wave is released, so its destructor
  // finds nothing left to walk.
  while (!next.IsNull() && next->RefCounter() == 1) {
    Ref<QueueWave> after = std::move(next->next_);
    next = std::move(after);
  }
}

void QueueWave::Initialize() {
  if (!Has(kSilent))
    SetStream(Ref<AbstractAudioStream>(new AudioStream(InternedString(Name().CStr()))));
  OutputWave::Initialize();
}

void QueueWave::PreloadQueued() {
  if (!next_.IsNull()) next_->Preload();
}

// The head must itself be a QueueWave, since the cast is unchecked. When the chain already holds
// kMaxChain waves the call returns early, leaving this wave unchained and its repeat count
// untouched.
void QueueWave::AppendTo(AbstractWave* head, int32_t repeatCount) {
  auto* last = static_cast<QueueWave*>(head);
  if (last == nullptr || last == this) return;
  int32_t length = 1;
  while (!last->next_.IsNull()) {
    if (last == this) return;
    last = last->next_.Get();
    if (++length >= kMaxChain) return;
  }
  last->next_ = this;
  chained_ = true;
  SetRepeatCount(repeatCount);
}

bool QueueWave::IsQueueDone() const {
  for (const QueueWave* wave = this; wave != nullptr; wave = wave->next_.Get()) {
    if (!wave->IsTerminated()) return false;
  }
  return true;
}

// Moves the queue on by at most one wave, either when this one has ended or when its computed
// playing time is over.
void QueueWave::ChainStep() {
  if (next_.IsNull()) return;
  if (UpdateWave()) {
    // The next wave is unchained before it plays because chained waves ignore Play and Skip. This
    // wave then takes the chained mark, so later calls to it do nothing.
    next_->chained_ = false;
    next_->DoPlay();
    chained_ = true;
    FireOnDone();
    return;
  }
  if (!Has(kPlaying) || !next_->Preload()) return;
  const AudioHeader& header = Header();
  const double rate = static_cast<double>(header.frequency) * GetFrequency();
  if (header.blockAlign == 0 || !(rate > 0.0)) return;
  // Playing time in milliseconds: 88200 bytes in blocks of 2 at 44100 Hz and frequency factor 1
  // give 1000. A higher factor shortens it in proportion. The guard above keeps both divisors from
  // being zero.
  const auto length = static_cast<uint32_t>(
      std::lround(static_cast<double>(header.dataSize) / header.blockAlign * 1000.0 / rate));
  const uint32_t end = PlayStartMs() + length;
  if (static_cast<int32_t>(NowMs() - end) > 0 && !next_->Has(kPlaying)) next_->DoPlay();
}

void QueueWave::Play() {
  if (chained_) return;
  Update();
  PlayUpdated();
}

void QueueWave::PlayUpdated() {
  if (chained_) return;
  ChainStep();
  OutputWave::Play();
}

void QueueWave::Skip(float seconds) {
  if (chained_) return;
  Update();
  SkipUpdated(seconds);
}

void QueueWave::SkipUpdated(float seconds) {
  if (chained_) return;
  ChainStep();
  OutputWave::Skip(seconds);
}

// A wave that is not playing on a voice keeps its own time.
bool QueueWave::RunsOnWithoutVoice() const {
  // A wave that was asked to play, is not waiting and has a device is left out: it is about to get
  // a voice, and skipping would lose its beginning.
  return !Has(kPlaying) && (!Has(kPlayRequested) || IsWaiting() || !HasDevice());
}

void QueueWave::Advance(float deltaT) {
  if (RunsOnWithoutVoice()) Skip(deltaT);
}

// True means the wave wants a voice, and only then is priority filled in; loudness may be written
// even when the result is false.
bool QueueWave::OfferToScene(float deltaT, float minLoudness, float& loudness, int32_t& priority) {
  // A wave that has ended alone stays ended: of its update and advance
  // only the stop and the callback are left.
  if (IsTerminated() && next_.IsNull()) {
    FireOnDone();
    Stop();
    return false;
  }
  const bool waiting = IsWaiting();
  if (!waiting) {
    if (!Update()) {
      loudness = EstimateLoudness();
      if (loudness >= minLoudness) {
        priority = GetPriority();
        return true;
      }
    }
  }
  Stop();
  if (!RunsOnWithoutVoice()) return false;
  // A waiting wave has not been updated yet, so it goes through Skip, which does that first. The
  // other path has already run Update above.
  if (waiting) {
    Skip(deltaT);
  } else {
    SkipUpdated(deltaT);
  }
  return false;
}

void QueueWave::PlayForScene() {
  if (GetMatrixRefresh()) RefreshMatrix();
  PlayUpdated();
}

void QueueWave::SilenceForScene(float deltaT) {
  Stop();
  if (RunsOnWithoutVoice()) SkipUpdated(deltaT);
}

bool QueueWave::Update() {
  if (!UpdateWave()) return false;
  // Waves are updated in order up to the first unfinished one, so the callback waits for the whole
  // rest of the queue.
  for (QueueWave* wave = next_.Get(); wave != nullptr; wave = wave->next_.Get()) {
    if (!wave->UpdateWave()) return false;
  }
  FireOnDone();
  return true;
}

}  // namespace Sound
