/*
 * Plays sound objects, whose items and parameter set supply the stream, volume, range and 3D
 * flags. One kind of wave plays the first item, another mixes the audible items into one stream,
 * and a third plays one item at a time with random pauses between. Each Initialize prepares its
 * stream before calling the shared one, which copies the flags and curve from the set and then
 * initializes the base wave. The mixing wave rebuilds its stream as it moves, since item volumes
 * depend on the distance to the listener.
 */
#include "sound/waves/object_wave.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "sound/definitions/sound_conversions.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/surround_panner.h"
#include "sound/panning/emitter_curve.h"
#include "sound/streams/audio_stream.h"
#include "sound/streams/multi_audio_stream.h"
#include "sound/system/output_sound_system.h"

namespace Sound {

namespace {

// Shared by the setters whose values this kind of wave reads from its parameter set; they log and
// change nothing.
void NotValidHere() {
  LogDebugF("Method not valid for this object !!!");
}

RString FirstSampleName(const SoundObject* object) {
  if (object == nullptr || object->ItemCount() == 0) return RString();
  return RString(object->Item(0).SampleName().CStr());
}

Ref<AbstractAudioStream> StreamOf(const InternedString& name) {
  return Ref<AbstractAudioStream>(new AudioStream(name));
}

}  // namespace

ObjectWave::ObjectWave(OutputSoundSystem& system, SoundObject* object, SoundParams* set)
    : OutputWave(system, FirstSampleName(object)), object_(object), set_(set) {
  speakerGains_.gain = &ObjectWave::SpeakerGain;
  speakerGains_.context = this;
}

void ObjectWave::AppendTo(AbstractWave*, int32_t) {
  NotValidHere();
}
void ObjectWave::SetDistanceFilter(DistanceFilter*) {
  NotValidHere();
}
void ObjectWave::SetEmitter(MultiChannelEmitter*) {
  NotValidHere();
}
void ObjectWave::SetPanner(MultiChannelPanner*) {
  NotValidHere();
}

const DistanceFilter* ObjectWave::GetDistanceFilter() const {
  return HasSet() ? set_->Parameters().distanceFilter.Get() : nullptr;
}
const MultiChannelEmitter* ObjectWave::GetEmitter() const {
  return HasSet() ? set_->Parameters().EmitterProcessor() : nullptr;
}
const MultiChannelPanner* ObjectWave::GetPanner() const {
  return HasSet() ? set_->Parameters().PannerProcessor() : nullptr;
}
const SurroundPanner* ObjectWave::GetSurroundPanner() const {
  return HasSet() ? set_->Parameters().SurroundPannerProcessor() : nullptr;
}
// Without a set, this radius and the angle below fall back to the same constants that file waves
// use.
float ObjectWave::GetInnerRadius() const {
  return HasSet() ? set_->Parameters().spatialityRange : 0.5f;
}
float ObjectWave::GetInnerRadiusAngle() const {
  return HasSet() ? set_->Parameters().spatialityRangeAngle : 0.7853f;
}

void ObjectWave::GetOrientation(Vector3& front, Vector3& top) const {
  front = object_->Front();
  top = object_->Up();
}

float ObjectWave::SpeakerGain(const void*, const SurroundPanner& panner, int32_t index,
                              const Vector3&) {
  return EvaluateSpeakerExpression(panner, index, nullptr, 0);
}

void ObjectWave::Initialize() {
  const int32_t flags = HasSet() ? set_->Parameters().flags : 0;
  Set3D((flags & SoundSetParams::kSpatial) != 0);
  SetFlag(kPositionSet, true);
  SetFlag(kDoppler, (flags & SoundSetParams::kDoppler) != 0);
  SetFlag(kObstructed, (flags & SoundSetParams::kObstruction) != 0);
  SetFlag(kTravelDelay, (flags & SoundSetParams::kSpeedOfSound) != 0);
  // The count is only ever 2 for a looping set or 1 for a single pass.
  SetRepeatCount((flags & SoundSetParams::kLoop) != 0 ? 2 : 1);
  SetLoadAtOnce(object_->LoadAtOnce());
  SetMatrixRefresh(object_->EveryFrame());
  SetKind(object_->GetWaveKind());
  SetObstruction(object_->Obstruction(), object_->Occlusion(), 0.0f);
  const SoundCurve* const volumeCurve = HasSet() ? set_->Parameters().volumeCurve.Get() : nullptr;
  // The wave builds its own emitter curve here, from the set's volume curve or else from default
  // curve 0. It precedes the base initialization, which then finds curve, flags and repeat count
  // in place.
  curve_ = new EmitterCurve(volumeCurve != nullptr ? volumeCurve : DefaultSoundCurve(0));
  OutputWave::Initialize();
}

void ObjectWave::ApplyItemVolumeAndFrequency() {
  if (object_->ItemCount() == 0) return;
  const SoundObjectItem& item = object_->Item(0);
  // Item and object values multiply: an item volume of 0.5 in an object at 0.8 plays at 0.4.
  SetVolumeAndFrequency(item.volume * object_->Volume(), item.frequency * object_->Frequency(),
                        false);
}

float ObjectWave::FirstItemRange() const {
  if (object_->ItemCount() == 0 || object_->Item(0).shader == nullptr) return 0.0f;
  return object_->Item(0).shader->Range();
}

void SingleStreamWave::Initialize() {
  if (Object().ItemCount() > 0) SetStream(StreamOf(Object().Item(0).SampleName()));
  ApplyItemVolumeAndFrequency();
  SetMaxDistance(FirstItemRange());
  ObjectWave::Initialize();
}

void MultiStreamWave::Initialize() {
  SetStream(Ref<AbstractAudioStream>(new MultiAudioStream()));
  ObjectWave::Initialize();
  // Only the object's own volume is set on the wave, because each item's volume goes into its
  // sub-stream; applying it here too would count it twice.
  SetVolumeAndFrequency(Object().Volume(), Object().Frequency(), false);
  // This comes after the shared Initialize because the mix depends on Is3D, which is set there
  // from the set's flags.
  if (!Is3D() || Has(kPositionSet)) RefreshParameters();
}

void MultiStreamWave::SetPosition(const Vector3& position, const Vector3& velocity, bool force) {
  ObjectWave::SetPosition(position, velocity, force);
  AbstractAudioStream* const stream = Stream();
  // The distance to the listener may have changed, so the mix is computed again, but only while
  // the stream says it can be rebuilt.
  if (stream != nullptr && stream->IsKindOf(AudioStreamType::kMulti) &&
      static_cast<MultiAudioStream*>(stream)->CanRebuild()) {
    RefreshParameters();
  }
}

// Rebuilds the mix from the object's items. Items without the limitation flag go in directly;
// flagged ones are collected first and compete for a limited number of places.
void MultiStreamWave::RefreshParameters() {
  AbstractAudioStream* const base = Stream();
  if (base == nullptr || !base->IsKindOf(AudioStreamType::kMulti)) return;
  auto& stream = static_cast<MultiAudioStream&>(*base);
  // The early return comes before this mark, so once rebuilding is switched on the code runs
  // through to the line that switches it off.
  stream.SetRebuilding(true);
  const SoundObject& object = Object();
  for (int32_t i = 0; i < object.ItemCount(); ++i) {
    const SoundShader* const shader = object.Item(i).shader;
    // The maximum distance only grows: item ranges of 20, 50 and 30 leave it at 50 or at a larger
    // earlier value.
    if (shader != nullptr && shader->Range() > MaxDistance()) SetMaxDistance(shader->Range());
  }
  const float distance = ListenerPosition().Distance(GetPosition());
  struct Candidate {
    int32_t item;
    float volume;
  };
  AutoArray<Candidate, MemAllocLocal<Candidate, kLocalCandidates>> candidates;
  for (int32_t i = 0; i < object.ItemCount(); ++i) {
    const SoundObjectItem& item = object.Item(i);
    if (item.shader == nullptr || item.shader->SampleCount() == 0) continue;
    float v = item.volume;
    if (Is3D()) {
      const float range = item.shader->Range();
      const SoundCurve* const curve = item.shader->RangeCurve();
      // An item is silent beyond its range, follows its curve within it, and keeps full volume
      // there if it has no curve. With volume 0.8 and a curve value of 0.5 the result is 0.4.
      const float f =
          distance > range ? 0.0f : (curve != nullptr ? curve->GetValue(distance, range) : 1.0f);
      v *= f;
    }
    // Silent items are dropped before the limit is applied, so they cannot take a place from an
    // audible one.
    if (v <= MultiAudioSubStream::kSilentGain) continue;
    if ((item.shader->Flags() & SoundShader::kLimitation) != 0) {
      candidates.Add(Candidate{i, v});
    } else {
      stream.AddSubStream(item.SampleName(), v);
    }
  }
  // Loudest first, with equal volumes kept in item order so that ties are settled the same way on
  // each rebuild.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.volume > b.volume; });
  // With five candidates and a limit of three, the three loudest are added. Items without the
  // limitation flag do not count towards the limit.
  const int32_t limit = std::min<int32_t>(candidates.Size(), Set()->Parameters().soundShadersLimit);
  for (int32_t i = 0; i < limit; ++i) {
    if (candidates[i].volume > MultiAudioSubStream::kSilentGain)
      stream.AddSubStream(object.Item(candidates[i].item).SampleName(), candidates[i].volume);
  }
  stream.SetRebuilding(false);
}

LoopPauseWave::LoopPauseWave(OutputSoundSystem& system, SoundObject* object, SoundParams* set)
    : ObjectWave(system, object, set), builder_(new SoundObjectBuilder(set)) {}

uint32_t LoopPauseWave::GameMs() const {
  return static_cast<uint32_t>(GlobalGameTime.Milliseconds());
}

float LoopPauseWave::RepeatDelay() const {
  const SoundSetParams& set = Set()->Parameters();
  RandomGenerator& random = GlobalRandomGenerator();
  // The offset lies between the two randomizer bounds, and a second draw decides whether it is
  // added or subtracted. With delay 5, bounds 1 and 3 and a first draw of 0.5, the offset is 2 and
  // the pause 7 or 3 seconds. An offset larger than the delay gives a negative result, which the
  // callers raise to zero.
  const float x = set.delayRandomizerMin +
                  random.RandomFloat() * (set.delayRandomizer - set.delayRandomizerMin);
  return random.RandomFloat() >= 0.5f ? set.delay + x : set.delay - x;
}

// Has the builder prepare the object again, then loads the wave with its first item and starts a
// pause. If there is no set or the builder fails, the wave is unloaded and no longer waits.
void LoopPauseWave::NextRepetition() {
  if (!HasSet() || !builder_->Prepare(Object())) {
    Unload();
    return;
  }
  SetHeader(AudioHeader{});
  // The old header and state flags are cleared before the new stream is set, so nothing from the
  // previous sound is taken for the new one.
  SetFlag(kTerminated | kHeaderLoaded | kPlaying, false);
  SetStream(StreamOf(Object().Item(0).SampleName()));
  SetMaxDistance(FirstItemRange());
  RefreshParameters();
  SetRawPosition(0);
  resumeMs_ = GameMs() + static_cast<uint32_t>(std::max(RepeatDelay(), 0.0f) * 1000.0f);
  waiting_ = true;
}

void LoopPauseWave::Initialize() {
  // Running this first gives the shared Initialize a stream to work with, and means that a pause
  // also precedes the first sound.
  NextRepetition();
  ObjectWave::Initialize();
}

void LoopPauseWave::Play() {
  if (!waiting_) {
    ObjectWave::Play();
    return;
  }
  if (static_cast<int32_t>(GameMs() - resumeMs_) >= 0) {
    NextRepetition();
    // NextRepetition has just set this flag again, so it must be cleared afterwards; the next Play
    // then starts the sound instead of waiting once more.
    waiting_ = false;
  }
}

void LoopPauseWave::Unload() {
  waiting_ = false;
  ObjectWave::Unload();
}

// Reports an end only when the wave is terminated or has failed. A sound that simply finishes
// leads into the next pause, and the result stays false.
bool LoopPauseWave::Update() {
  if (IsTerminated()) return true;
  if (waiting_) {
    if (static_cast<int32_t>(GameMs() - resumeMs_) > 0) Play();
    return false;
  }
  if (UpdateWave()) {
    if (IsFailed()) return true;
    ObjectWave::Unload();
    // The terminated flag is cleared because the check at the top would otherwise end the wave for
    // good. A delay of 2.5 seconds from game time 10000 then resumes after 12500.
    SetFlag(kTerminated, false);
    resumeMs_ = GameMs() + static_cast<uint32_t>(std::max(RepeatDelay(), 0.0f) * 1000.0f);
    waiting_ = true;
  }
  return false;
}

}  // namespace Sound
