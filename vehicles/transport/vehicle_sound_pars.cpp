/*
 * Reads a vehicle class's continuous sounds and sound events, compiles their expressions and sorts
 * them into groups of similar volume and cone. Both loaders follow the same path: find the class,
 * admit a member, read its sound, compile, read the cone, then add it to a group. The evaluators
 * later run the compiled code over an array of controller values. Compilation and evaluation share
 * kSoundControllerCount, so the caller's array must hold at least that many floats.
 */
#include "vehicles/transport/vehicle_sound_pars.h"

#include <cmath>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/type_config_reads.h"
#include "vehicles/transport/sound_controllers.h"

namespace vehicle_sound_pars {
namespace {

// Keeps the logarithm in SubmixKey::Make finite for a volume of zero or less.
constexpr float kLeastVolume = 0.00001f;
constexpr float kGroupWindowDecibels = 2.5f;
constexpr float kConeTolerance = 0.05f;
// A class's sound members beyond these, and longer expression texts, are
// not read: configuration is outside input.
constexpr int32_t kMaxMembers = 64;
constexpr int32_t kMaxExpressionText = 4096;

// An input past the controllers would be read beyond the values a vehicle
// keeps: such code does not compile.
bool CompileOverControllers(SimpleExpressionCode& code, const RString& text) {
  if (!CompileSimpleExpression(code, text.CStr(), SoundControllerNames(), kSoundControllerCount)) return false;
  if (code.neededInputs <= kSoundControllerCount) return true;
  // Compilation has already filled the code by now, so it is reset to leave nothing runnable
  // behind a false result.
  code = SimpleExpressionCode{};
  return false;
}

// The members of one sound class as read, within the caps, each cut told
// once in the report log with the vehicle class.
class SoundMemberLimits {
 public:
  SoundMemberLimits(const ParamEntryPtr& vehicleClass, const char* className)
      : vehicleClass_(vehicleClass), className_(className) {}

  // False for the member past the cap (reported the first time).
  bool Admit() {
    // Once the count reaches 64 it stops growing, so the 65th class member is the first one
    // refused.
    if (admitted_ < kMaxMembers) {
      ++admitted_;
      return true;
    }
    if (!membersCut_) {
      ErrF("Error: %s of %s: only the first %d members are read", className_, vehicleClass_->GetName().CStr(),
           kMaxMembers);
      membersCut_ = true;
    }
    return false;
  }
  // False for a text too long to compile (reported the first time).
  bool Accepts(const RString& text) {
    if (text.GetLength() <= static_cast<size_t>(kMaxExpressionText)) return true;
    if (!textCut_) {
      ErrF("Error: %s of %s: a member whose expression is longer than %d characters is dropped", className_,
           vehicleClass_->GetName().CStr(), kMaxExpressionText);
      textCut_ = true;
    }
    return false;
  }

 private:
  // Held by reference, so the limits object must not outlive the loader's vehicleClass argument.
  const ParamEntryPtr& vehicleClass_;
  const char* className_;
  int32_t admitted_ = 0;
  bool membersCut_ = false;
  bool textCut_ = false;
};

// "sound": an array is read in place; a text names another member of the
// vehicle class (required) that holds the array.
void ReadSoundOfMember(const ParamEntryPtr& vehicleClass, const ParamEntryPtr& member, SoundPars& pars,
                       bool required) {
  // The two lookups differ in how absence shows: FindEntry can give an empty pointer, GetEntry an
  // error entry. The test below covers both, and then `pars` keeps its defaults.
  const ParamEntryPtr sound = required ? member.GetEntry("sound") : member->FindEntry("sound");
  if (!sound || sound->IsError()) return;
  if (sound->IsArray()) {
    pars.Load(*sound);
    return;
  }
  const ParamEntryPtr named = vehicleClass.GetEntry(sound->GetValueString().CStr());
  if (!named->IsError()) pars.Load(*named);
}

// Appends the entry to the first group whose key matches, or to a new one.
template <typename Entry>
void AddToGroup(AutoArray<SubmixKey>& keys, AutoArray<AutoArray<Entry>>& groups, Entry&& entry) {
  // The key must be made before the entry is moved into a group, since it reads the entry's volume
  // and cone.
  const SubmixKey key = SubmixKey::Make(entry.pars.volume, entry.hasCone ? &entry.cone : nullptr);
  // keys[i] belongs to groups[i] and stays that of the group's first member. Later members are
  // compared with that one, not with each other, so two members of a group can differ by more than
  // the window, and configuration order can change the grouping.
  for (int32_t i = 0; i < keys.Size(); ++i) {
    if (!SubmixKey::Matches(keys[i], key)) continue;
    groups[i].Add(std::move(entry));
    return;
  }
  keys.Add(key);
  groups[groups.Emplace()].Add(std::move(entry));
}

// A missing entry and one that isn't a class both become an empty pointer, which the loaders
// answer with no groups.
ParamEntryPtr SoundClass(const ParamEntryPtr& vehicleClass, const char* className) {
  const ParamEntryPtr cls = vehicleClass.GetEntry(className);
  return !cls->IsError() && cls->IsClass() ? cls : ParamEntryPtr();
}

}  // namespace
}  // namespace vehicle_sound_pars

SubmixKey SubmixKey::Make(float volume, const SoundCone* cone) {
  using namespace vehicle_sound_pars;
  SubmixKey key;
  key.volume = volume > kLeastVolume ? volume : kLeastVolume;
  const float decibels = 20.0f * std::log10(key.volume);
  // Multiplying by 0.05 undoes the factor 20 of the decibel formula. A volume of 1 is 0 dB, so the
  // bounds are 10^-0.125, about 0.75, and 10^0.125, about 1.33.
  key.lower = std::pow(10.0f, (decibels - kGroupWindowDecibels) * 0.05f);
  key.upper = std::pow(10.0f, (decibels + kGroupWindowDecibels) * 0.05f);
  key.hasCone = cone != nullptr;
  if (cone != nullptr) key.cone = *cone;
  return key;
}

bool SubmixKey::Matches(const SubmixKey& a, const SubmixKey& b) {
  using namespace vehicle_sound_pars;
  if (a.hasCone != b.hasCone) return false;
  if (a.hasCone) {
    for (int i = 0; i < 4; ++i) {
      // The negated comparison also rejects a NaN difference, which a plain >= test would let
      // through as a match.
      if (!(std::fabs(a.cone.values[i] - b.cone.values[i]) < kConeTolerance)) return false;
    }
  }
  const auto within = [](const SubmixKey& volumeOf, const SubmixKey& boundsOf) {
    return boundsOf.lower <= volumeOf.volume && volumeOf.volume <= boundsOf.upper;
  };
  // Testing both directions makes the result independent of argument order, even when rounding
  // puts a volume right at one bound.
  return within(a, b) || within(b, a);
}

bool ReadCone(const ParamEntryPtr& member, SoundCone& cone) {
  const ParamEntryPtr entry = member->FindEntry("cone");
  if (!entry) {
    cone = SoundCone{};
    return false;
  }
  if (!entry->IsArray() || entry->GetSize() != 4) return false;
  // values[i] takes the configured item kConfigItem[i], so an array {a, b, c, d} is stored as c,
  // d, a, b.
  constexpr int kConfigItem[4] = {2, 3, 0, 1};
  for (int i = 0; i < 4; ++i) cone.values[i] = entry->GetItem(kConfigItem[i]).GetFloat();
  return true;
}

AutoArray<AutoArray<SoundParsEx>> LoadSoundGroups(const ParamEntryPtr& vehicleClass, const char* className) {
  using namespace vehicle_sound_pars;
  AutoArray<AutoArray<SoundParsEx>> groups;
  const ParamEntryPtr sounds = SoundClass(vehicleClass, className);
  if (!sounds) return groups;
  AutoArray<SubmixKey> keys;
  SoundMemberLimits limits(vehicleClass, className);
  for (int i = 0; i < sounds->GetEntryCount(); ++i) {
    const ParamEntryPtr member = sounds->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    // The cap counts class members before their sound is read, so one dropped further down still
    // uses up a place. Members that aren't classes don't count.
    if (!limits.Admit()) break;
    SoundParsEx entry;
    ReadSoundOfMember(vehicleClass, member, entry.pars, false);
    // An optional sound that was absent or unreadable leaves the name empty. Checking here, before
    // the required texts are read, lets such a member drop out without its expressions being
    // looked at.
    if (entry.pars.name.IsEmpty()) continue;
    const RString frequency = RequiredText(member, "frequency");
    const RString volume = RequiredText(member, "volume");
    if (!limits.Accepts(frequency) || !limits.Accepts(volume)) continue;
    if (!CompileOverControllers(entry.frequencyExpression, frequency)) {
      ErrF("Error: Sound frequency expression: %s", frequency.CStr());
      continue;
    }
    if (!CompileOverControllers(entry.volumeExpression, volume)) {
      ErrF("Error: Sound volume expression: %s", volume.CStr());
      continue;
    }
    // The cone has to be read before grouping, because it is part of the key.
    entry.hasCone = ReadCone(member, entry.cone);
    AddToGroup(keys, groups, std::move(entry));
  }
  return groups;
}

AutoArray<AutoArray<SoundEventPars>> LoadSoundEventGroups(const ParamEntryPtr& vehicleClass) {
  using namespace vehicle_sound_pars;
  AutoArray<AutoArray<SoundEventPars>> groups;
  const ParamEntryPtr events = SoundClass(vehicleClass, "SoundEvents");
  if (!events) return groups;
  AutoArray<SubmixKey> keys;
  SoundMemberLimits limits(vehicleClass, "SoundEvents");
  for (int i = 0; i < events->GetEntryCount(); ++i) {
    const ParamEntryPtr member = events->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    if (!limits.Admit()) break;
    SoundEventPars entry;
    // The sound is looked up as required here, yet an empty name does not drop the event: its
    // expression and limit are kept, and its default volume takes part in the grouping.
    ReadSoundOfMember(vehicleClass, member, entry.pars, true);
    entry.limit = RequiredFloat(member, "limit");
    entry.eventFlag = false;
    const RString expression = RequiredText(member, "expression");
    if (!limits.Accepts(expression)) continue;
    if (!CompileOverControllers(entry.expression, expression)) {
      ErrF("Error: Sound event expression: %s", expression.CStr());
      continue;
    }
    entry.hasCone = ReadCone(member, entry.cone);
    AddToGroup(keys, groups, std::move(entry));
  }
  return groups;
}

float EvaluateSoundPars(const SoundParsEx& pars, float& frequency, const float* controllers) {
  // The failures are handled separately: a failed frequency falls back to 1 and the volume is
  // still evaluated, while a failed volume gives silence.
  if (!EvaluateSimpleExpression(pars.frequencyExpression, frequency, controllers, kSoundControllerCount)) {
    frequency = 1.0f;
  }
  float volume = 0.0f;
  if (!EvaluateSimpleExpression(pars.volumeExpression, volume, controllers, kSoundControllerCount)) return 0.0f;
  return volume;
}

float EvaluateSoundEvent(const SoundEventPars& pars, const float* controllers) {
  float value = 0.0f;
  if (!EvaluateSimpleExpression(pars.expression, value, controllers, kSoundControllerCount)) return 0.0f;
  return value;
}
