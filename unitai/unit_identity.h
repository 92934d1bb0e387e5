#pragma once
// How a new AI unit's identity (name, face, glasses, voice, pitch) is
// chosen from the configuration: the faces of the person type's face
// type, the glasses and voices whose identity types the person has, and
// a first and last name from the type's generic name lists. The draws are
// seeded by the mission's seed, the unit's seed and a salt per choice, so
// a choice never disturbs the game's random sequence.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class AIUnitInfo;
class ParamEntry;
class Person;

// What the person's type says about the identities it accepts.
struct IdentityTraits {
  RString faceType;      // a class of CfgFaces; empty for none
  RString genericNames;  // a class of CfgWorlds >> GenericNames
  AutoArray<RString> identityTypes;  // empty accepts every name

  // The name is one of the identity types (case ignored).
  bool Accepts(const RString& name) const;
  // "faceType", "genericNames" and "identityTypes" of the type's
  // configuration class; all empty without one.
  static IdentityTraits Of(const Person& person);
};

// A value in [0, 1] from the mission's seed, the unit's seed and the salt.
float SeededDraw(int32_t missionSeed, int32_t unitSeed, int32_t salt);
// r × n − 0.5 rounded to the nearest (ties to even), within 0 .. n − 1.
int32_t PickIndex(int32_t count, float r);
// The candidate after whose weight r × (sum of the weights) is no longer
// positive; the last when it stays positive; -1 without candidates.
int32_t PickWeighted(const std::vector<float>& weights, float r);

// The identity for the traits under the configuration root.
AIUnitInfo ChooseIdentity(const ParamEntry& config, const IdentityTraits& traits, int32_t unitSeed,
                          int32_t missionSeed = 0);

// Whether "No speaker given for %s" is due for a person of the type: the
// configuration offers no voice to every person of a type alike, so the
// line is told for the first such person of each type and the rest stay
// quiet (a sample without voices would write it for every person made).
bool FirstSpeakerlessOfType(const RString& typeName);
// Forgets which types were told (a configuration read again).
void ForgetSpeakerlessTypes();
