#pragma once
// The sounds a vehicle class configures: "Sounds" members play all the time
// with frequency and volume following expressions over the sound
// controllers, "SoundEvents" members start when their expression says so.
// Members of similar volume (within 2.5 dB) and the same cone are grouped;
// each group later feeds one submix of the vehicle's sound holders.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "exprscript/simple_expression.h"

// The directional cone of a sound, in the order of config items 2, 3, 0, 1.
struct SoundCone {
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct SoundParsEx {
  SoundPars pars;
  SimpleExpressionCode frequencyExpression;
  SimpleExpressionCode volumeExpression;
  SoundCone cone;
  bool hasCone = false;
};

struct SoundEventPars {
  SoundPars pars;
  SimpleExpressionCode expression;
  float limit = 0.0f;
  bool eventFlag = false;
  SoundCone cone;
  bool hasCone = false;
};

// The grouping key of one member: its volume (at least 0.00001) with the
// bounds 2.5 dB below and above, and its cone when it has one.
struct SubmixKey {
  float volume = 0.0f;
  float lower = 0.0f;
  float upper = 0.0f;
  bool hasCone = false;
  SoundCone cone;

  static SubmixKey Make(float volume, const SoundCone* cone);
  // Both without a cone or with cones within 0.05 of each other, and either
  // volume within the other's bounds.
  static bool Matches(const SubmixKey& a, const SubmixKey& b);
};

// "cone" of the member: an array of exactly four items is a cone; absent
// reads as all zero; anything else is no cone and leaves `cone` unwritten.
bool ReadCone(const ParamEntryPtr& member, SoundCone& cone);

// The members of the vehicle class's sound class `className` in groups, in
// the order of each group's first member. Members without a file or whose
// expressions do not compile are dropped (the latter with a report line).
// Only the first 64 members are read, and a member with an expression
// longer than 4096 characters is dropped: each cut is told once per class.
AutoArray<AutoArray<SoundParsEx>> LoadSoundGroups(const ParamEntryPtr& vehicleClass, const char* className);
// The same over "SoundEvents"; a member without a file stays.
AutoArray<AutoArray<SoundEventPars>> LoadSoundEventGroups(const ParamEntryPtr& vehicleClass);

// The frequency expression into `frequency` (1 when it fails) and the
// volume expression's value (0 when it fails), over the controller values.
float EvaluateSoundPars(const SoundParsEx& pars, float& frequency, const float* controllers);
// The event expression's value, 0 when it fails.
float EvaluateSoundEvent(const SoundEventPars& pars, const float* controllers);
