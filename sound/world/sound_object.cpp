/*
 * Plays one configured sound frame by frame: construction reads its parameters and titles, and
 * each Simulate call then shows at most one due title and advances either a real wave or a bare
 * countdown. A sound whose speaker is a person with a unit joins a list shared by the whole
 * process and waits while another sound of that person is already past its own wait. Its titles
 * are loaded when the wait ends, so their times count from that moment. Simulate returns false
 * when the object is gone or destroyed, or when the sound has finished and no title is left to
 * show.
 */
#include "sound/world/sound_object.h"

#include <limits>
#include <memory>
#include <utility>

#include "app/difficulty.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/math/vector3.h"
#include "entities/entity.h"
#include "game/characters/man/man.h"
#include "missions/mission_resources.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "network/messages/network_object.h"
#include "objects/object.h"
#include "objects/sound_scene.h"
#include "sound/system/sound_file.h"
#include "world/title_effect.h"
#include "world/world.h"

namespace sound_object {
namespace {

// The sounds that have a speaker; a dead sound reads null and is dropped
// when met.
std::vector<LLink<SoundObject>>& Speaking() {
  static std::vector<LLink<SoundObject>> speaking;
  return speaking;
}

// The users of the list call this first: IsSpeaking dereferences the links unchecked, and the
// sizes compared or reported must not count sounds that are gone.
void DropDead() {
  std::erase_if(Speaking(), [](const LLink<SoundObject>& link) { return link.IsNull(); });
}

bool IsPersonWithUnit(const Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Person) &&
         CurrentMissionPersons().HasAIUnit(object);
}

Vector3 SpeedOf(const Object& object) {
  return object.ScriptGetSpeed();
}

// Like the two readers below, treats a missing key, or a class under that key, as the zero value,
// so optional settings need no check by the caller.
bool BoolOf(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() && entry->GetInt() != 0;
}

float FloatOf(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetFloat() : 0.0f;
}

RString TextOf(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

RString Capped(const RString& text) {
  if (text.GetLength() <= static_cast<int>(SoundObject::kMaxTitleLength)) return text;
  return RString(std::string(text.CStr(), SoundObject::kMaxTitleLength).c_str());
}

// A pair's time: seconds, or [seconds, duration].
bool ReadTitleTime(const IParamArrayValue& time, float& seconds, float& duration) {
  // Stays negative when the pair gives no duration. A plain 2.5 yields 2.5 seconds and -1; [2.5,
  // 4] yields 2.5 and 4; an empty array is refused.
  duration = -1.0f;
  if (!time.IsArrayValue()) {
    seconds = time.GetFloat();
    return true;
  }
  if (time.GetItemCount() < 1) return false;
  seconds = time.GetItem(0)->GetFloat();
  if (time.GetItemCount() >= 2) duration = time.GetItem(1)->GetFloat();
  return true;
}

void AddConversation(Object* person, const RString& text, Object* speaker, Object* listener) {
  if (Identity* const identity = CurrentMissionPersons().IdentityOf(person))
    identity->GetDiary().AddConversation(text, speaker, listener);
}

}  // namespace
}  // namespace sound_object

SoundObject::SoundObject(const SoundOnVehicleStart& start, std::function<bool()> simulated)
    : name_(start.soundName),
      simulated_(std::move(simulated)),
      target_(start.target),
      titleDistance_(start.titleDistance),
      titleScale_(start.titleScale),
      looped_(start.looped),
      followsObject_(start.followsObject) {
  if (!name_.IsEmpty()) soundClass_ = GetSoundParsByName(name_, pars_);
  if (start.object != nullptr) SetSpeaker(start.object);
  // Title times are absolute, so a waiting sound leaves the loading to Simulate; loaded here, they
  // would fall due during the wait.
  if (!waitingForSpeaker_) LoadTitles();
}

SoundObject::~SoundObject() {
  wave_.Free();
}

void SoundObject::SetSpeaker(Object* object) {
  // Set for objects that are not persons too: from here on Simulate ends the sound when it is
  // passed no object.
  hasObject_ = true;
  if (!sound_object::IsPersonWithUnit(object)) return;
  waitingForSpeaker_ = true;
  speaker_ = ObjectLink(object);
  sound_object::DropDead();
  // A full list leaves the sound out: it cannot be waited for, but plays.
  if (sound_object::Speaking().size() < kMaxSpeaking) sound_object::Speaking().emplace_back(this);
}

// Sounds that still wait are not counted, or a waiting sound would find itself in the list and
// never start. Of two waiting sounds of one person, the first to be simulated clears its flag, and
// the second then waits until the first is destroyed.
bool SoundObject::IsSpeaking(const Object* person) {
  sound_object::DropDead();
  for (const LLink<SoundObject>& link : sound_object::Speaking()) {
    if (!link->waitingForSpeaker_ && link->speaker_.Get() == person) return true;
  }
  return false;
}

size_t SoundObject::SpeakingCount() {
  sound_object::DropDead();
  return sound_object::Speaking().size();
}

bool SoundObject::ShowsTitles() const {
  return forceTitles_ || TheDifficultySettings().ShowTitles();
}

void SoundObject::LoadTitles() {
  if (!soundClass_ || !soundClass_->IsClass()) return;
  const ParamEntry& owner = *soundClass_;
  // Read before the test below, which depends on it: a forced title is loaded even where the
  // difficulty hides titles.
  forceTitles_ = sound_object::BoolOf(owner, "forceTitles");
  if (!ShowsTitles()) return;
  titlesFont_ = sound_object::TextOf(owner, "titlesFont").CStr();
  titlesSize_ = sound_object::FloatOf(owner, "titlesSize");
  structuredTitles_ = sound_object::BoolOf(owner, "titlesStructured");
  const ParamEntryPtr pairs = owner.FindEntry("titles");
  if (!pairs || !pairs->IsArray()) return;
  const Time now = GlobalGameTime;
  // The array is flat: time, text, time, text. Started at game time 100, {0, "a", 3, "b"} gives
  // titles at 100 and 103. A last time without a text is ignored, and a pair with an unreadable
  // time is skipped.
  for (int i = 0; i + 1 < pairs->GetSize() && titles_.size() < kMaxTitles; i += 2) {
    float seconds = 0.0f;
    float duration = -1.0f;
    if (!sound_object::ReadTitleTime(pairs->GetItem(i), seconds, duration)) continue;
    titles_.push_back(Title{now.AddSeconds(seconds), duration,
                            sound_object::Capped(pairs->GetItem(i + 1).GetValue())});
  }
}

// A distance of 0 means no limit, and without an object or a camera there is nothing to measure,
// so the title is shown. Otherwise squares are compared: a limit of 10 m passes offsets up to 100
// squared.
bool SoundObject::TitleInRange(const Object* object) const {
  if (object == nullptr || titleDistance_ == 0.0f) return true;
  const World* const world = GetWorld();
  const Entity* const camera = world != nullptr ? world->GetCameraOn() : nullptr;
  if (camera == nullptr) return true;
  const Vector3 offset = camera->GetTransform().position - object->GetTransform().position;
  return offset.SquaredSize() <= titleDistance_ * titleDistance_;
}

void SoundObject::ShowTitle(const Title& title) const {
  if (ShowsTitles()) {
    if (World* const world = GetWorld()) {
      // A negative scale leaves the duration alone. At scale 0.5 a title of 4 s lasts 2 s, while
      // an unset -1 becomes -0.5, still negative and so still the default.
      const float duration = titleScale_ < 0.0f ? title.duration : title.duration * titleScale_;
      const Ref<TitleEffectBasic> effect = CreateTitleText(
          static_cast<int32_t>(TitleType::kPlainDown), title.text, duration, titlesFont_,
          titlesSize_, structuredTitles_, false, ReadTitleSettings(GlobalConfig()));
      if (effect != nullptr) world->Titles().SetTitleEffect(Ref<TitleEffect>(effect.Get()));
    }
  }
  Object* const speaker = speaker_.Get();
  Object* const target = target_.Get();
  // The conversation entries do not depend on the title being drawn, but they need both a speaker
  // and a target.
  if (speaker == nullptr || target == nullptr) return;
  sound_object::AddConversation(speaker, title.text, speaker, target);
  sound_object::AddConversation(target, title.text, speaker, target);
}

void SoundObject::StepTitles(const Object* object) {
  // Only the next title is looked at, so titles appear in array order: one listed after a later
  // time waits for it. Several overdue titles come out one per call.
  if (nextTitle_ >= titles_.size() || titles_[nextTitle_].show > GlobalGameTime) return;
  if (TitleInRange(object)) ShowTitle(titles_[nextTitle_]);
  // Advances even when the title was out of range: it is skipped for good, and its conversation
  // entries with it.
  ++nextTitle_;
}

void SoundObject::StartWave(Object* object) {
  SoundScene& scene = CurrentSoundScene();
  const char* const name = pars_.name.CStr();
  AbstractWave* wave = nullptr;
  // A sound that does not follow its object is opened without a position, even when an object is
  // given.
  if (object != nullptr && followsObject_) {
    const Vector3 at = object->GetTransform().position;
    const Vector3 speed = sound_object::SpeedOf(*object);
    wave = looped_ ? scene.OpenEntityWave(name, object, false, at, speed, pars_.volume,
                                          pars_.frequency, pars_.distance)
                   : scene.OpenEntityWaveOnce(name, object, false, at, speed, pars_.volume,
                                              pars_.frequency, pars_.distance);
  } else {
    wave = looped_ ? scene.OpenWave2D(name, pars_.volume, pars_.frequency, true)
                   : scene.OpenWave2DOnce(name, pars_.volume, pars_.frequency, true);
  }
  // A wave that cannot open (no device, missing file) leaves only the
  // titles.
  if (wave == nullptr) {
    finished_ = true;
    return;
  }
  wave_.Assign(wave);
  // The flag is read only here, so SetAccommodation has to be called before the wave opens to have
  // an effect.
  if (accommodation_) {
    wave->SetKind(Sound::WaveKind::WaveSpeechEx);
    wave->SetObstruction(1.0f, 1.0f, 0.0f);
  }
}

// Holds the wave back until it is preloaded and, for a Man, the lip data is ready too, so that
// voice and lips start together. Until then each frame stops the wave and tries again.
void SoundObject::StepLips(Object& object) {
  if (lipsStarted_) return;
  // The answer is kept for later calls, where the static_cast relies on it, so the same object
  // must be passed each time.
  if (!objectHasLips_) objectHasLips_ = dynamic_cast<Man*>(&object) != nullptr;
  Man* const man = *objectHasLips_ ? static_cast<Man*>(&object) : nullptr;
  const char* const name = pars_.name.CStr();
  if ((man == nullptr || man->IsLipSyncReady(name)) && wave_->Preload()) {
    if (man != nullptr) man->AttachLipSync(name, pars_.frequency);
    wave_->Play();
    lipsStarted_ = true;
  } else {
    wave_->Stop();
  }
}

void SoundObject::StepWave(Object* object) {
  if (wave_.IsNull()) {
    if (pars_.name.IsEmpty()) {
      finished_ = true;
      return;
    }
    StartWave(object);
    // StartWave has already marked the sound finished; the wave must not be touched below.
    if (wave_.IsNull()) return;
  }
  if (object != nullptr) {
    StepLips(*object);
    if (followsObject_)
      wave_->SetPosition(object->GetTransform().position, sound_object::SpeedOf(*object), false);
  }
  if (wave_->IsTerminated()) {
    wave_.Free();
    finished_ = true;
  }
}

void SoundObject::StepUnheard(const Object* object, float deltaT) {
  // The first call only sets the countdown and later calls subtract. A file of 2 s stepped by 0.5
  // s therefore finishes on the fifth call.
  if (!unheardLeft_) {
    if (pars_.name.IsEmpty()) {
      finished_ = true;
      return;
    }
    // A looped sound of an object plays while the object is there; a file
    // nobody can measure lasts a second.
    const std::shared_ptr<const SoundFile> file = TheMissionSoundFiles().Open(pars_.name);
    const float length = file != nullptr ? file->Duration() : 1.0f;
    unheardLeft_ = looped_ && hasObject_ ? std::numeric_limits<float>::infinity() : length;
  } else {
    *unheardLeft_ -= deltaT;
  }
  // Written as a negation so that a length that is not a number also ends the sound. An infinite
  // countdown stays infinite, so only the loss of the object ends it.
  if (!(*unheardLeft_ > 0.0f) || (hasObject_ && object == nullptr)) finished_ = true;
}

bool SoundObject::Simulate(Object* object, float deltaT) {
  if (hasObject_ && (object == nullptr || object->GetDamage() >= 1.0f)) {
    wave_.Free();
    return false;
  }
  if (waitingForSpeaker_) {
    // Returning true keeps the sound alive while it waits; neither titles nor wave advance.
    if (IsSpeaking(speaker_.Get())) return true;
    waitingForSpeaker_ = false;
    LoadTitles();
  }
  StepTitles(object);
  if (!finished_) {
    if (simulated_())
      StepWave(object);
    else
      StepUnheard(object, deltaT);
  }
  if (!finished_) return true;
  // Titles may outlast the sound, so it lives on until the last one has been passed, unless titles
  // are hidden.
  return ShowsTitles() && nextTitle_ < titles_.size();
}

WorldSoundOnVehicleSounds::WorldSoundOnVehicleSounds(std::function<bool()> simulated)
    : simulated_(std::move(simulated)) {}

// Each sound gets its own copy of the callback, so it does not depend on this factory staying
// alive.
Ref<SoundOnVehicleSound> WorldSoundOnVehicleSounds::Make(const SoundOnVehicleStart& start) {
  return Ref<SoundOnVehicleSound>(new SoundObject(start, simulated_));
}
