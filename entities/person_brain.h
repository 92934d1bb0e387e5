#pragma once
// The AI unit a person keeps for life, as the entity layer knows it: the
// values the wire and the person's own rules read (life state, captive,
// skill, voice), and the saved state "Brain". The units' AI layer derives
// its full unit from it and makes one for every person through the factory
// installed by the composition root; without a factory a person gets this
// plain record.

#include <array>
#include <cstdint>
#include <memory>

#include "banks/streams/load_save_error.h"
#include "core/strings/rstring.h"

class AIBrain;
class ParamArchive;
class Person;

class PersonBrain {
 public:
  PersonBrain() = default;
  PersonBrain(const PersonBrain&) = default;
  PersonBrain& operator=(const PersonBrain&) = default;
  virtual ~PersonBrain();

  // The AI layer's unit behind this record; null for the plain record.
  virtual AIBrain* Unit() { return nullptr; }
  virtual const AIBrain* Unit() const { return nullptr; }
  // The saved state, the members of "Brain".
  virtual LSError Serialize(ParamArchive& archive);
  // A loaded "Brain" the person must not keep (of a kind this server does
  // not make).
  virtual bool RefusedOnLoad() const { return false; }
  // The person's step of its direct speaking channel.
  virtual void SimulateRadio(float deltaT) {}
  // The saved state of that channel, the members of the person's
  // "directSpeaking"; the plain record has no channel and keeps nothing.
  virtual LSError SerializeRadio(ParamArchive& archive) { return LSOK; }
  // The person's step of its unit's state machines.
  virtual void SimulateStateMachines() {}
  // A new life state; the full unit also lets a dead unit forget what it
  // was told.
  virtual void SetLifeState(int32_t state) { lifeState = state; }

  // The skill of a kind, 0 "AimingSpeed" to 9 "General"; "General" is
  // `skill`, the value saved and the one the abilities follow. 0 for a
  // kind out of range, which changes nothing.
  static constexpr int32_t kSkillKinds = 10;
  static constexpr int32_t kGeneralSkill = kSkillKinds - 1;
  float SkillOfKind(int32_t kind) const;
  void SetSkillOfKind(int32_t kind, float value);
  void SetEverySkill(float value);

  int32_t lifeState = 0;  // LifeState, ALIVE
  int32_t captive = 0;
  float skill = 1.0f;
  // The kinds before "General", kept for scripts only: a saved game keeps
  // the one value above.
  std::array<float, kGeneralSkill> otherSkills{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  RString speaker;  // the resolved voice class, empty for none
  float pitch = 1.0f;
};

// Makes the brain of a person being constructed: only its entity-layer
// parts exist yet, so the factory must not rely on a derived person's
// overrides.
using PersonBrainFactory = std::unique_ptr<PersonBrain> (*)(Person& person);
// Installs one (null: the plain record again) and returns the previous.
PersonBrainFactory InstallPersonBrainFactory(PersonBrainFactory factory);
// The installed factory's brain for the person, or the plain record.
std::unique_ptr<PersonBrain> MakePersonBrain(Person& person);
