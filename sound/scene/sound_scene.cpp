/*
 * Opens the scene's waves and decides each frame which of them are heard. New waves are filed by
 * mask into categories, whose links do not keep them alive; alive_ holds references for those the
 * scene itself must keep. AdvanceAll sets the output gains, sweeps ended waves, lets each category
 * play its loudest candidates up to its limit, and then moves the volume fades on. Waves from
 * OpenWave and the methods built on it are not added to alive_, so their opener has to hold them
 * or pass them to AddWave.
 */
#include "sound/scene/sound_scene.h"

#include <algorithm>
#include <cmath>

#include "app/frame_statistics.h"
#include "config/param_archive.h"
#include "config/readers/sound_pars.h"
#include "core/profiler/profiler.h"
#include "sound/definitions/abstract_sound_system.h"
#include "sound/definitions/sound_object.h"
#include "sound/definitions/sound_params.h"
#include "sound/system/output_sound_system.h"
#include "sound/waves/object_wave.h"
#include "sound/waves/output_wave.h"

namespace Sound {

namespace {

// Null until something is installed; Obstruct then uses 1 for both factors.
const SoundObstructions* installedObstructions = nullptr;

struct CategoryRow {
  int32_t mask;
  int32_t limit;
};
// Each row is a mask and the number of waves that may play at once. The first row, mask 2, is also
// where CategoryOf sends masks it does not know.
constexpr CategoryRow kCategories[SoundScene::kCategoryCount] = {
    {2, 32}, {1, 48}, {4, 128}, {8, 16}, {16, 48}, {32, 24}, {64, 24}, {128, 4}, {256, 4}};

// Nearer sounds start without delay. At 330 metres a second, 33 metres take 0.1 seconds, so that
// is about where delays begin.
constexpr float kNoDelayMetres = 33.0f;
constexpr float kSpeedOfSoundInverse = 1.0f / 330.0f;

bool IsFlatCategory(int32_t category) {
  return category == 1 || category == 64 || category == 128 || category == 256;
}

// Waves of this program are output waves; the maximum distance is theirs.
void SetMaxDistance(AbstractWave* wave, float distance) {
  if (auto* const output = dynamic_cast<OutputWave*>(wave)) output->SetMaxDistance(distance);
}

// Lives for one StepCategory call only, so the plain pointer takes no reference.
struct Candidate {
  AbstractWave* wave;
  float loudness;
  int32_t priority;
};

// A lead of kTieBand or more in loudness decides between two waves. Closer pairs go by the higher
// priority.
bool RanksBefore(const Candidate& a, const Candidate& b) {
  if (a.loudness >= b.loudness + SoundScene::kTieBand) return true;
  if (b.loudness >= a.loudness + SoundScene::kTieBand) return false;
  return a.priority > b.priority;
}

// A volume of 1 is left out when saving, and a missing entry is read back as 1, so the two agree.
// Any other value, such as the music's initial 0.5, is written.
LSError SerializeVolume(ParamArchive& archive, const char* name, float& value) {
  constexpr float kDefault = 1.0f;
  if (archive.IsSaving() && value == kDefault) return LSOK;
  const LSError error = archive.SerializeFloat(name, value, 1);
  if (error == LSNoEntry && archive.IsLoading()) {
    value = kDefault;
    // The missing entry is expected here, so the error it left behind is cleared before success is
    // reported.
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  return error;
}

}  // namespace

SoundScene::SoundScene(OutputSoundSystem* system) : system_(system) {
  for (const CategoryRow& row : kCategories) {
    SoundCategory& category = categories_[categories_.Emplace()];
    category.mask = row.mask;
    category.limit = row.limit;
  }
  categories_.Realloc(categories_.Size());
  // Reset gives the fades and the loudness factor their starting values, so a new scene and a
  // reset one begin alike.
  Reset();
}

SoundScene::~SoundScene() {
  categories_.Clear();
  music_.Free();
  alive_.Clear();
}

bool SoundScene::HasOutput() const {
  // Asks the scene's own system alone, not the program-wide one that System falls back to.
  return system_ != nullptr && system_->GetOutputDevice() != nullptr;
}

// Sounds of world objects start only where there is an output to hear them.
bool SoundScene::IsAudible(const Vector3& position, float volume) const {
  return HasOutput() && IsAudible(2, position, volume);
}

std::unique_ptr<PlayingSound> SoundScene::Play(const SoundStart&) {
  return nullptr;
}

// The result can still be null when neither system exists, so callers test it before use.
AbstractSoundSystem* SoundScene::System() const {
  if (system_ != nullptr) return system_;
  return GetSoundSystem();
}

// The mask is compared as a whole, not bit by bit. A combined value such as 3 matches no row and
// lands in the first category.
SoundCategory& SoundScene::CategoryOf(int32_t mask) {
  for (SoundCategory& category : categories_) {
    if (category.mask == mask) return category;
  }
  return categories_[0];
}

void SoundScene::File(AbstractWave* wave, int32_t mask) {
  CategoryOf(mask).waves.Add(LLink<AbstractWave>(wave));
}

void SoundScene::KeepAlive(AbstractWave* wave) {
  for (const Ref<AbstractWave>& held : alive_) {
    // A wave is listed once, so a single RemoveWave is enough to drop the scene's reference.
    if (held.Get() == wave) return;
  }
  alive_.Add(Ref<AbstractWave>(wave));
  if (alive_.Size() > kAliveCap) ReleaseUnheld(wave);
}

// Without a frame step no wave ever ends: the waves only this list holds
// are let go of, whatever their state, and the categories forget them.
// The wave being added is kept: its opener holds it by a plain pointer.
void SoundScene::ReleaseUnheld(const AbstractWave* adding) {
  int32_t kept = 0;
  for (int32_t i = 0; i < alive_.Size(); ++i) {
    // A count of 1 means that the reference in alive_ is the last one.
    if (alive_[i]->RefCounter() == 1 && alive_[i].Get() != adding) {
      alive_[i]->Unload();
      alive_[i] = nullptr;
      continue;
    }
    // Kept entries move down over the gaps in their old order. With entries 1 and 3 of five let
    // go, 0, 2 and 4 end up at 0, 1 and 2, and the list shrinks to three.
    if (kept != i) alive_[kept] = std::move(alive_[i]);
    ++kept;
  }
  alive_.Resize(kept);
  for (SoundCategory& category : categories_) DropDeadLinks(category);
}

// Opens a wave for a prepared sound object. Unlike OpenWave, it also puts the wave into alive_, so
// the plain pointer returned stays valid until the scene lets go of it.
AbstractWave* SoundScene::OpenObjectWave(SoundObject* object, SoundObjectBuilder* builder) {
  AbstractSoundSystem* const system = System();
  if (object == nullptr || system == nullptr) return nullptr;
  AbstractWave* const wave = system->CreateWave(object, nullptr);
  if (wave == nullptr) return nullptr;
  // Holds the new wave through the following steps, until alive_ has a reference of its own.
  const Ref<AbstractWave> hold(wave);
  // A repeating sound chooses its repetitions with the holder's builder.
  if (auto* const paused = dynamic_cast<LoopPauseWave*>(wave)) paused->UseBuilder(builder);
  if ((object->Parameters().flags & SoundSetParams::kSpatial) != 0) ApplyDistanceDelay(wave);
  File(wave, object->SceneCategory());
  KeepAlive(wave);
  return wave;
}

SoundObject* SoundScene::CreateSoundObject(SoundObjectBuilder* builder) {
  if (builder == nullptr || builder->Set() == nullptr) return nullptr;
  // Handed out without a reference taken, as the factories do.
  auto* const object = new SoundObject(builder->Set());
  if (builder->Prepare(*object)) return object;
  delete object;
  return nullptr;
}

// The common path of the named waves: create, file, set the range. A null result means there is no
// sound system or it made no wave, and nothing has been filed then.
AbstractWave* SoundScene::OpenWave(const char* name, int32_t category, bool threeD,
                                   float maxDistance) {
  AbstractSoundSystem* const system = System();
  if (system == nullptr) return nullptr;
  // Category 2 passes true and false here. Category 1 passes false and true when flat, but false
  // and false when threeD is set.
  AbstractWave* const wave =
      system->CreateWave(name, !IsFlatCategory(category), category == 1 && !threeD);
  if (wave == nullptr) return nullptr;
  File(wave, category);
  SetMaxDistance(wave, maxDistance);
  // Only 3D waves follow the scene's loudness factor; IsAudible uses the same factor for its
  // estimate.
  if (threeD) {
    wave->EnableLoudnessFactor(true);
    wave->SetLoudnessFactor(loudnessFactor_);
  }
  return wave;
}

AbstractWave* SoundScene::OpenWave3D(const char* name, const Vector3& position,
                                     const Vector3& velocity, float volume, float frequency,
                                     float maxDistance) {
  AbstractWave* const wave = OpenWave(name, 2, true, 0.0f);
  if (wave == nullptr) return nullptr;
  wave->SetVolumeAndFrequency(volume, frequency, false);
  SetMaxDistance(wave, maxDistance);
  wave->SetPosition(position, velocity, true);
  return wave;
}

// Only the pointer is kept, so the object must stay alive until another one, or null, is
// installed.
void InstallSoundObstructions(const SoundObstructions* obstructions) {
  installedObstructions = obstructions;
}

// Both factors start at 1 and are handed over by reference, so they stay 1 when no obstructions
// are installed.
void SoundScene::Obstruct(AbstractWave& wave, const Object* source, bool inside) const {
  float obstruction = 1.0f;
  float occlusion = 1.0f;
  if (installedObstructions != nullptr)
    installedObstructions->Get(source, inside, obstruction, occlusion);
  wave.SetObstruction(obstruction, occlusion, 0.0f);
}

AbstractWave* SoundScene::OpenEntityWave(const char* name, const Object* source, bool inside,
                                         const Vector3& position, const Vector3& velocity,
                                         float volume, float frequency, float maxDistance) {
  AbstractWave* const wave = OpenWave3D(name, position, velocity, volume, frequency, maxDistance);
  if (wave != nullptr) Obstruct(*wave, source, inside);
  return wave;
}

// The same wave as OpenEntityWave gives, but with the repeat count set to one.
AbstractWave* SoundScene::OpenEntityWaveOnce(const char* name, const Object* source, bool inside,
                                             const Vector3& position, const Vector3& velocity,
                                             float volume, float frequency, float maxDistance) {
  AbstractWave* const wave = OpenWave(name, 2, true, 0.0f);
  if (wave == nullptr) return nullptr;
  wave->SetVolumeAndFrequency(volume, frequency, false);
  wave->SetPosition(position, velocity, true);
  Obstruct(*wave, source, inside);
  SetMaxDistance(wave, maxDistance);
  wave->SetRepeatCount(1);
  return wave;
}

// Here the caller supplies obstruction and occlusion, so the installed obstructions are not asked.
AbstractWave* SoundScene::OpenPositionedWave(const char* name, int32_t category,
                                             const Vector3& position, const Vector3& velocity,
                                             float volume, float frequency, float maxDistance,
                                             float obstruction, float occlusion) {
  AbstractWave* const wave = OpenWave(name, category, true, 0.0f);
  if (wave == nullptr) return nullptr;
  wave->SetVolumeAndFrequency(volume, frequency, false);
  wave->SetPosition(position, velocity, true);
  wave->SetObstruction(obstruction, occlusion, 0.0f);
  SetMaxDistance(wave, maxDistance);
  wave->SetRepeatCount(1);
  return wave;
}

AbstractWave* SoundScene::OpenWaveWithVolume(const char* name, int32_t category, float volume,
                                             float frequency, bool threeD) {
  AbstractWave* const wave = OpenWave(name, category, threeD, 0.0f);
  if (wave != nullptr) wave->SetVolumeAndFrequency(volume, frequency, true);
  return wave;
}

AbstractWave* SoundScene::OpenWave2D(const char* name, float volume, float frequency, bool threeD) {
  return OpenWaveWithVolume(name, 1, volume, frequency, threeD);
}

AbstractWave* SoundScene::OpenWave2DOnce(const char* name, float volume, float frequency,
                                         bool threeD) {
  AbstractWave* const wave = OpenWave(name, 1, threeD, 0.0f);
  if (wave == nullptr) return nullptr;
  // A 3D wave opened here has no source object, so the obstructions are asked with null and
  // outside.
  if (threeD) Obstruct(*wave, nullptr, false);
  wave->SetVolumeAndFrequency(volume, frequency, true);
  wave->SetRepeatCount(1);
  return wave;
}

AbstractWave* SoundScene::OpenEmptyWave(float seconds) {
  AbstractSoundSystem* const system = System();
  if (system == nullptr) return nullptr;
  AbstractWave* const wave = system->CreateEmptyWave(seconds);
  if (wave != nullptr) File(wave, 4);
  return wave;
}

void SoundScene::ApplyDistanceDelay(AbstractWave* wave) {
  // Waves without travel delay start at once, wherever they are.
  if (wave == nullptr || !wave->HasTravelDelay()) return;
  const float delay = GetDistanceDelay(wave->GetPosition());
  if (delay < 0.0f) wave->Skip(delay);
}

// Returns zero or a negative number of seconds: half the average frame time less the time sound
// needs to arrive. At 330 metres with frames of 20 ms that is 0.01 - 1.0 = -0.99.
float SoundScene::GetDistanceDelay(const Vector3& position) const {
  AbstractSoundSystem* const system = System();
  if (system == nullptr) return 0.0f;
  const float distance = system->GetListenerPosition().Distance(position);
  // Written as a negated comparison so that a distance that is not a number also gives no delay.
  if (!(distance >= kNoDelayMetres)) return 0.0f;
  // The statistics keep microseconds.
  const float frameMs = TheFrameStatistics().AverageOfLastFrames(4) * 0.001f;
  const float delay = frameMs * 0.0005f - distance * kSpeedOfSoundInverse;
  // With very long frames half a frame can exceed the travel time, and the positive result is cut
  // to zero.
  return delay < 0.0f ? delay : 0.0f;
}

void SoundScene::AddWave(AbstractWave* wave) {
  if (wave != nullptr) KeepAlive(wave);
}

// Gives up the scene's reference without unloading the wave. If others still hold it, its category
// link stays and it goes on playing.
void SoundScene::RemoveWave(AbstractWave* wave) {
  if (wave == nullptr) return;
  for (int32_t i = 0; i < alive_.Size(); ++i) {
    if (alive_[i].Get() != wave) continue;
    alive_.Delete(i);
    return;
  }
}

bool SoundScene::IsSoundSetInRange(const Vector3& position, const SoundParams* set) const {
  if (set == nullptr || !set->HasShaders()) return false;
  float range = 0.0f;
  // The set counts as far as its farthest-reaching shader, since one shader in range is enough.
  for (const SoundShader& shader : set->Shaders()) range = std::max(range, shader.Range());
  return IsInRange(position, range);
}

bool SoundScene::IsInRange(const Vector3& position, float radius) const {
  AbstractSoundSystem* const system = System();
  if (system == nullptr) return false;
  // Squares are compared to save the root. The edge is outside: at distance 5 with radius 5, 25 <
  // 25 is false.
  return (position - system->GetListenerPosition()).SquaredSize() < radius * radius;
}

bool SoundScene::IsAudible(int32_t category, const Vector3& position, float volume) const {
  AbstractSoundSystem* const system = System();
  if (system == nullptr) return false;
  const float audibility =
      system->GetAudibility(static_cast<WaveKind>(category), position, volume, loudnessFactor_);
  // The same threshold that StepCategory hands to OfferToScene, so both judge by one limit.
  return audibility >= kMinAudibleGain;
}

void SoundScene::SweepAlive() {
  int32_t kept = 0;
  for (int32_t i = 0; i < alive_.Size(); ++i) {
    // Update returns true when the wave is done, and the scene's reference is then dropped. If it
    // was the last one, the wave's category link goes null for DropDeadLinks to clear.
    if (alive_[i].IsNull() || alive_[i]->Update()) {
      alive_[i] = nullptr;
      continue;
    }
    if (kept != i) alive_[kept] = std::move(alive_[i]);
    ++kept;
  }
  alive_.Resize(kept);
}

void SoundScene::AdvanceAll(float deltaT, bool holdTime, bool stopAll, bool systemFlag) {
  ProfilerScope scope("sound", "Sound::SoundScene::AdvanceAll");
  // Holding time stops only the scene clock; the waves and fades below still advance by deltaT.
  if (!holdTime) sceneTime_ = sceneTime_.AddSecondsRounded(deltaT);
  if (AbstractSoundSystem* const system = System()) {
    // The fades are stepped further down, so the outputs get the values reached in the previous
    // frame.
    system->SetSoundOutputGain(sound_.current);
    system->SetRadioOutputGain(radio_.current);
    system->SetSpeechOutputGain(speech_.current);
    system->UpdateOutputs(deltaT, systemFlag);
  }
  // Sweeping comes before the categories, so waves that have ended take no place among the
  // candidates.
  SweepAlive();
  // The wave callbacks run by StepCategory could release the music; this reference keeps it valid
  // until its volume is set below.
  const Ref<AbstractWave> music(music_.Get());
  for (SoundCategory& category : categories_) StepCategory(category, deltaT, stopAll);
  for (VolumeFade* fade : {&musicFade_, &sound_, &radio_, &speech_, &voip_})
    StepFade(*fade, deltaT);
  if (!music.IsNull())
    music->SetVolumeAndFrequency(trackVolume_ * musicFade_.current, trackFrequency_, false);
}

// Offers every wave of the category, ranks those that accept, plays the front of the list and
// silences the rest.
void SoundScene::StepCategory(SoundCategory& category, float deltaT, bool stopAll) {
  DropDeadLinks(category);
  // A paused category stops its waves and leaves their time where it is. With stopAll they are
  // stopped too, but their time moves on.
  if (stopAll || (category.flags & SoundCategory::kPaused) != 0) {
    for (const LLink<AbstractWave>& link : category.waves) {
      link->Stop();
      if (stopAll) link->Advance(deltaT);
    }
    return;
  }
  // A wave's callback may let go of a later wave or open a new one
  // meanwhile: a link gone is passed over, a wave added waits a frame.
  AutoArray<Candidate, MemAllocLocal<Candidate, kLocalCandidates>> candidates;
  const int32_t count = category.waves.Size();
  for (int32_t i = 0; i < count; ++i) {
    AbstractWave* const wave = category.waves[i].Get();
    if (wave == nullptr) continue;
    float loudness = 0.0f;
    int32_t priority = 0;
    // A wave that declines the offer is neither played nor silenced here, and does not use up the
    // limit.
    if (wave->OfferToScene(deltaT, kMinAudibleGain, loudness, priority))
      candidates.Add(Candidate{wave, loudness, priority});
  }
  std::sort(candidates.begin(), candidates.end(), RanksBefore);
  // With a limit of 4 and 6 candidates, 4 play and 2 are silenced; with a limit of 32 all 6 play.
  const int32_t playing = std::clamp(category.limit, 0, candidates.Size());
  for (int32_t i = 0; i < playing; ++i) candidates[i].wave->PlayForScene();
  for (int32_t i = playing; i < candidates.Size(); ++i) candidates[i].wave->SilenceForScene(deltaT);
}

// Closes the gaps left by freed waves and keeps the others in order. It has to run before code
// that follows the links without testing them.
void SoundScene::DropDeadLinks(SoundCategory& category) {
  int32_t links = 0;
  for (int32_t i = 0; i < category.waves.Size(); ++i) {
    if (category.waves[i].IsNull()) continue;
    if (links != i) category.waves[links] = category.waves[i];
    ++links;
  }
  category.waves.Resize(links);
}

void SoundScene::StepFade(VolumeFade& fade, float deltaT) const {
  if (GlobalGameTime < fade.end) {
    const float left = fade.end.DiffSeconds(GlobalGameTime);
    if (left > 0.0f) fade.current += (fade.target - fade.current) / left * deltaT;
    // A step longer than the time left overshoots. From 0.2 towards 0 with 0.1 seconds left, a
    // step of 0.2 would give -0.2, so the volume is held at zero.
    fade.current = std::max(fade.current, 0.0f);
  } else {
    fade.current = fade.target;
  }
}

// A longer fade leaves current alone, so one begun in the middle of another goes on from the
// volume reached and does not jump.
void SoundScene::Fade(VolumeFade& fade, float volume, float seconds) {
  fade.target = volume;
  fade.end = GlobalGameTime.AddSecondsRounded(seconds);
  if (seconds <= 0.01f) fade.current = volume;
}

void SoundScene::FadeSound(float volume, float seconds) {
  Fade(sound_, volume, seconds);
  if (seconds <= 0.01f) sound_.current = std::clamp(volume, 0.0f, 1.0f);
}

void SoundScene::Reset() {
  // Waves are unloaded while alive_ still holds them, because others may keep references after the
  // list is cleared.
  for (const Ref<AbstractWave>& wave : alive_) wave->Unload();
  if (!music_.IsNull()) music_->Unload();
  loudnessFactor_ = 1.0f;
  alive_.Clear();
  for (SoundCategory& category : categories_) {
    category.flags &= ~SoundCategory::kPaused;
    // Runs after alive_ has been cleared, so links to waves freed by that are removed as well.
    DropDeadLinks(category);
  }
  // An end time at the minimum is already past, so StepFade goes straight to the target.
  musicFade_ = VolumeFade{0.5f, 0.5f, Time(Time::kMin)};
  music_.Free();
  for (VolumeFade* fade : {&sound_, &radio_, &speech_, &voip_})
    *fade = VolumeFade{1.0f, 1.0f, Time(Time::kMin)};
}

// Only the targets are stored, not the current volumes or the end times. After loading, StepFade
// brings each current volume to its target. The first error ends the loop and is returned.
LSError SoundScene::Serialize(ParamArchive& archive) {
  const struct {
    const char* name;
    float* value;
  } keys[] = {{"soundTargetVolume", &sound_.target},
              {"speechTargetVolume", &radio_.target},
              {"musicTargetVolume", &musicFade_.target},
              {"speechExTargetVolume", &speech_.target}};
  for (const auto& key : keys) {
    if (const LSError error = SerializeVolume(archive, key.name, *key.value)) return error;
  }
  return LSOK;
}

void SoundScene::PlayMusic(const SoundPars& track, float startOffset) {
  AbstractWave* const wave =
      OpenWave2DOnce(track.name.CStr(), track.volume, track.frequency, false);
  // If the track cannot be opened, the music playing before and its stored volume stay as they
  // were.
  if (wave == nullptr) return;
  wave->SetKind(WaveMusic);
  music_.Assign(wave);
  // Kept unscaled, because AdvanceAll multiplies it by the fade again each frame.
  trackVolume_ = track.volume;
  trackFrequency_ = track.frequency;
  wave->Skip(startOffset);
}

void SoundScene::UnloadMusic() {
  if (music_.IsNull()) return;
  music_->Unload();
  music_.Free();
}

// Sets the state of all categories, not just the named ones. A mask of 3 enables those with masks
// 1 and 2 and pauses the others.
void SoundScene::EnableCategories(int32_t mask) {
  for (SoundCategory& category : categories_) {
    if ((category.mask & mask) != 0) {
      category.flags &= ~SoundCategory::kPaused;
    } else {
      category.flags |= SoundCategory::kPaused;
    }
  }
}

// Only the flags change here; the waves stop when StepCategory next runs.
void SoundScene::PauseAllCategories(bool pause) {
  for (SoundCategory& category : categories_) {
    if (pause) {
      category.flags |= SoundCategory::kPaused;
    } else {
      category.flags &= ~SoundCategory::kPaused;
    }
  }
}

}  // namespace Sound
