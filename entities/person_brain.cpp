/*
 * Saves and loads a person's brain values, maps skill kinds to their storage, and makes the brain
 * for a new person. Creation goes through one factory pointer shared by the whole process, so
 * installing a factory affects only brains made afterwards. Loading replaces unusable values with
 * defaults instead of failing.
 */
#include "entities/person_brain.h"

#include <atomic>
#include <cmath>

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"

namespace person_brain {
namespace {

std::atomic<PersonBrainFactory> gFactory{nullptr};

}  // namespace
}  // namespace person_brain

PersonBrain::~PersonBrain() = default;

LSError PersonBrain::Serialize(ParamArchive& archive) {
  // The first error ends the call, so later members stay untouched and the load checks below are
  // skipped.
  if (const LSError e = SerializeWithDefault(archive, "lifeState", lifeState, 0); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "captive", captive, 0); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "skill", skill, 1.0f); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "speaker", speaker); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "pitch", pitch, 1.0f); e != LSOK) return e;
  if (archive.IsLoading()) {
    // A saved game is outside input.
    if (lifeState < 0 || lifeState > static_cast<int32_t>(LifeState::Unconscious))
      lifeState = static_cast<int32_t>(LifeState::Alive);
    // NaN or infinity becomes 1.0; finite values pass at any size.
    if (!std::isfinite(skill)) skill = 1.0f;
    if (!std::isfinite(pitch)) pitch = 1.0f;
    speaker = CleanIdentityText(speaker);
  }
  return LSOK;
}

float PersonBrain::SkillOfKind(int32_t kind) const {
  if (kind == kGeneralSkill) return skill;
  // Kind 8 reads the last array element; -1 and 10 give 0. The range test must precede the
  // unsigned cast.
  return kind >= 0 && kind < kGeneralSkill ? otherSkills[static_cast<size_t>(kind)] : 0.0f;
}

void PersonBrain::SetSkillOfKind(int32_t kind, float value) {
  if (kind == kGeneralSkill) {
    skill = value;
  } else if (kind >= 0 && kind < kGeneralSkill) {
    otherSkills[static_cast<size_t>(kind)] = value;
  }
}

void PersonBrain::SetEverySkill(float value) {
  skill = value;
  otherSkills.fill(value);
}

PersonBrainFactory InstallPersonBrainFactory(PersonBrainFactory factory) {
  return person_brain::gFactory.exchange(factory);
}

std::unique_ptr<PersonBrain> MakePersonBrain(Person& person) {
  // Loaded once, so the null test and the call use the same pointer even if another thread
  // installs a factory between them.
  const PersonBrainFactory factory = person_brain::gFactory.load();
  if (factory == nullptr) return std::make_unique<PersonBrain>();
  std::unique_ptr<PersonBrain> brain = factory(person);
  // A factory may return null; the caller still gets a plain record.
  return brain ? std::move(brain) : std::make_unique<PersonBrain>();
}
