/*
 * Builds a unit's identity from configuration classes. Traits taken from the person's type filter
 * the faces, glasses and voices into candidate lists, and seeded draws then pick one entry from
 * each. Because a pick is an index into a list kept in configuration order, adding or moving a
 * class can change the identity that the same seeds give. Separately, a mutex-guarded set shared
 * by all callers remembers which types were already reported as having no speaker.
 */
#include "unitai/unit_identity.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_set>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/random/integer_hash.h"
#include "entities/entity_type.h"
#include "entities/person.h"

namespace unit_identity {
namespace {

// Salts of the draws, in the order they are taken.
constexpr int32_t kFirstNameSalt = 100;
constexpr int32_t kLastNameSalt = 101;

// A missing key, a class or an array all read as an empty string, so callers need no error path.
RString Text(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetValueString() : RString();
}

ParamEntryPtr Class(const ParamEntry& owner, const char* key) {
  ParamEntryPtr entry = owner.FindEntry(key);
  return entry && entry->IsClass() ? entry : ParamEntryPtr();
}

// Whether one of the class's "identityTypes" strings is accepted.
bool AnyAccepted(const ParamEntry& candidate, const IdentityTraits& traits) {
  const ParamEntryPtr types = candidate.FindEntry("identityTypes");
  if (!types || !types->IsArray()) return false;
  for (int i = 0; i < types->GetSize(); ++i) {
    if (traits.Accepts(types->GetItem(i).GetValue())) return true;
  }
  return false;
}

// The result is never empty, which ChooseIdentity relies on when it indexes without a check. An
// empty or unknown face type, or no accepted face, leads to "Default".
std::vector<RString> Faces(const ParamEntry& config, const IdentityTraits& traits) {
  std::vector<RString> faces;
  const ParamEntryPtr all = Class(config, "CfgFaces");
  const ParamEntryPtr kind = !traits.faceType.IsEmpty() && all ? Class(*all, traits.faceType.CStr()) : ParamEntryPtr();
  for (int i = 0; kind && i < kind->GetEntryCount(); ++i) {
    const ParamEntryPtr face = kind->GetEntryByIndex(i);
    if (face->IsClass() && AnyAccepted(*face, traits)) faces.push_back(face->GetName());
  }
  if (faces.empty()) faces.emplace_back("Default");
  return faces;
}

// Fills two parallel lists, one weight per name, so an index picked from the weights is valid for
// the names. Like the faces, they end up with at least one entry.
void Glasses(const ParamEntry& config, const IdentityTraits& traits, std::vector<RString>& names,
             std::vector<float>& weights) {
  const ParamEntryPtr all = Class(config, "CfgGlasses");
  for (int i = 0; all && i < all->GetEntryCount(); ++i) {
    const ParamEntryPtr glasses = all->GetEntryByIndex(i);
    if (!glasses->IsClass()) continue;
    const ParamEntryPtr pairs = glasses->FindEntry("identityTypes");
    if (!pairs || !pairs->IsArray()) continue;
    // With an odd count the names and weights cannot be paired reliably, so these glasses are
    // logged and skipped while the others still count.
    if (pairs->GetSize() % 2 != 0) {
      LstF("%s.identityTypes[] - even number of items expected (pairs [name, weight])", glasses->GetName().CStr());
      continue;
    }
    for (int j = 0; j + 1 < pairs->GetSize(); j += 2) {
      if (!traits.Accepts(pairs->GetItem(j).GetValue())) continue;
      const float weight = pairs->GetItem(j + 1).GetFloat();
      names.push_back(glasses->GetName());
      // A weight that is not a number, or below none, counts as none.
      weights.push_back(std::isfinite(weight) && weight > 0.0f ? weight : 0.0f);
      // The first accepted pair decides, so each pair of glasses is entered once even if several
      // of its types match. Later pairs in its list do not add to the weight.
      break;
    }
  }
  if (names.empty()) {
    names.emplace_back("None");
    weights.push_back(1.0f);
  }
}

// Offers voices that have a non-zero scope, are not disabled and match the traits. Unlike faces
// and glasses there is no fallback entry, so the list can be empty and the caller must check.
std::vector<RString> Voices(const ParamEntry& config, const IdentityTraits& traits) {
  std::vector<RString> voices;
  const ParamEntryPtr all = Class(config, "CfgVoice");
  for (int i = 0; all && i < all->GetEntryCount(); ++i) {
    const ParamEntryPtr voice = all->GetEntryByIndex(i);
    if (!voice->IsClass()) continue;
    const ParamEntryPtr scope = voice->FindEntry("scope");
    if (!scope || scope->GetInt() == 0) continue;
    const ParamEntryPtr disabled = voice->FindEntry("disabled");
    if (disabled && disabled->GetInt() != 0) continue;
    if (AnyAccepted(*voice, traits)) voices.push_back(voice->GetName());
  }
  return voices;
}

// The name list of a generic-names class; null without one.
ParamEntryPtr NameList(const ParamEntry& config, const RString& genericNames, const char* list) {
  const ParamEntryPtr worlds = Class(config, "CfgWorlds");
  const ParamEntryPtr generic = worlds ? Class(*worlds, "GenericNames") : ParamEntryPtr();
  const ParamEntryPtr names =
      generic && !genericNames.IsEmpty() ? Class(*generic, genericNames.CStr()) : ParamEntryPtr();
  return names ? Class(*names, list) : ParamEntryPtr();
}

// The index must lie below the entry count; ChooseIdentity makes sure the list has an entry before
// it picks one.
RString NameAt(const ParamEntry& list, int32_t index) { return list.GetEntryByIndex(index)->GetValueString(); }

}  // namespace
}  // namespace unit_identity

bool IdentityTraits::Accepts(const RString& name) const {
  if (identityTypes.Size() == 0) return true;
  for (const RString& type : identityTypes) {
    if (strcasecmp(type.CStr(), name.CStr()) == 0) return true;
  }
  return false;
}

// Without a type or configuration class the traits stay empty. That is still usable: every
// identity type is accepted, the face becomes "Default" and no name is drawn.
IdentityTraits IdentityTraits::Of(const Person& person) {
  IdentityTraits traits;
  const EntityType* const type = person.GetEntityType();
  if (type == nullptr || !type->GetConfigClass()) return traits;
  const ParamEntry& entry = *type->GetConfigClass();
  traits.faceType = unit_identity::Text(entry, "faceType");
  traits.genericNames = unit_identity::Text(entry, "genericNames");
  const ParamEntryPtr types = entry.FindEntry("identityTypes");
  for (int i = 0; types && types->IsArray() && i < types->GetSize(); ++i)
    traits.identityTypes.Add(types->GetItem(i).GetValue());
  return traits;
}

float SeededDraw(int32_t missionSeed, int32_t unitSeed, int32_t salt) {
  return RandomFromSeed(HashMix3(missionSeed, unitSeed, salt));
}

// For a count of 4, r = 0.5 gives 1.5, which rounds to 2; r = 1 gives 3.5, rounds to 4 and is held
// at 3. A count of zero or less also returns 0, so the caller must know that the list has entries.
int32_t PickIndex(int32_t count, float r) {
  if (count <= 0) return 0;
  const float scaled = std::nearbyint(r * static_cast<float>(count) - 0.5f);
  // Written as a negated test so that NaN ends up at 0 as well. The upper bound is likewise
  // checked before the cast, which keeps a large value from overflowing the integer.
  if (!(scaled >= 0.0f)) return 0;
  return scaled >= static_cast<float>(count - 1) ? count - 1 : static_cast<int32_t>(scaled);
}

// With weights 1 and 3 and r = 0.5, 2 of the total 4 is left to use up: the first weight leaves 1,
// the second -2, so index 1 is picked. At r = 0.25 the first weight leaves exactly 0 and index 0
// wins. If all weights are zero, the first entry is picked.
int32_t PickWeighted(const std::vector<float>& weights, float r) {
  if (weights.empty()) return -1;
  float total = 0.0f;
  for (const float weight : weights) total += weight;
  float left = r * total;
  for (size_t i = 0; i < weights.size(); ++i) {
    left -= weights[i];
    if (!(left > 0.0f)) return static_cast<int32_t>(i);
  }
  // Reached when rounding in the subtractions leaves a small positive rest after the last weight.
  return static_cast<int32_t>(weights.size()) - 1;
}

// The draws depend on the two seeds and the salt, so the order in which the salts are handed out
// is part of the result. Inserting a draw shifts those after it and changes the identities of
// existing seeds.
AIUnitInfo ChooseIdentity(const ParamEntry& config, const IdentityTraits& traits, int32_t unitSeed,
                          int32_t missionSeed) {
  using namespace unit_identity;
  AIUnitInfo identity;
  const auto draw = [&](int32_t salt) { return SeededDraw(missionSeed, unitSeed, salt); };
  const std::vector<RString> faces = Faces(config, traits);
  std::vector<RString> glasses;
  std::vector<float> weights;
  Glasses(config, traits, glasses, weights);
  const std::vector<RString> voices = Voices(config, traits);

  const ParamEntryPtr firstNames = NameList(config, traits.genericNames, "FirstNames");
  const ParamEntryPtr lastNames = NameList(config, traits.genericNames, "LastNames");
  const int32_t firstCount = firstNames ? firstNames->GetEntryCount() : 0;
  const int32_t lastCount = lastNames ? lastNames->GetEntryCount() : 0;
  // Salts move up only for draws that take place. With names and voices the face uses 102, the
  // glasses 103, the voice 104 and the pitch 105; with neither, the face uses 100, the glasses 101
  // and the pitch 102.
  int32_t salt = kFirstNameSalt;
  // A name needs both lists; if one is missing or empty, neither part is drawn and the name is
  // left as AIUnitInfo starts it.
  if (firstCount >= 1 && lastCount >= 1) {
    const RString first = NameAt(*firstNames, PickIndex(firstCount, draw(kFirstNameSalt)));
    const RString last = NameAt(*lastNames, PickIndex(lastCount, draw(kLastNameSalt)));
    identity._name = RString((std::string(first.CStr()) + " " + last.CStr()).c_str());
    salt = kLastNameSalt + 1;
  }
  identity._face = faces[static_cast<size_t>(PickIndex(static_cast<int32_t>(faces.size()), draw(salt)))];
  identity._glasses = glasses[static_cast<size_t>(PickWeighted(weights, draw(salt + 1)))];
  int32_t pitchSalt = salt + 2;
  if (!voices.empty()) {
    identity._speaker = voices[static_cast<size_t>(PickIndex(static_cast<int32_t>(voices.size()), draw(salt + 2)))];
    pitchSalt = salt + 3;
  }
  // Spreads the pitch from 0.95 to 1.05; a draw of 0.5 gives 1.0.
  identity._pitch = 0.95f + 0.1f * draw(pitchSalt);
  return identity;
}

namespace unit_identity {
namespace {

// The set is touched only while guard is held, as both functions below do.
struct SpeakerlessTypes {
  std::mutex guard;
  std::unordered_set<std::string> told;
};

// A local static is built on first use, and the language makes that safe when threads arrive
// together.
SpeakerlessTypes& Speakerless() {
  static SpeakerlessTypes types;
  return types;
}

}  // namespace
}  // namespace unit_identity

// Insertion reports whether the name was new, so test and mark are one step under the lock and two
// threads cannot both be told true. Names differing in case count as different types.
bool FirstSpeakerlessOfType(const RString& typeName) {
  unit_identity::SpeakerlessTypes& types = unit_identity::Speakerless();
  const std::lock_guard<std::mutex> lock(types.guard);
  return types.told.emplace(typeName.CStr()).second;
}

void ForgetSpeakerlessTypes() {
  unit_identity::SpeakerlessTypes& types = unit_identity::Speakerless();
  const std::lock_guard<std::mutex> lock(types.guard);
  types.told.clear();
}
