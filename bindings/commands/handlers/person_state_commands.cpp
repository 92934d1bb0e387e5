/*
 * Reads and sets the state of persons for scripts: moves, stance, skill, captivity, identity and
 * face. A handler reaches its target through ManOf for fields of the man himself, through PersonOf
 * for persons in general, or through BrainOf for the unit an entity stands for. Life state,
 * captive count and skills are kept in the PersonBrain, while the stance is kept in the AIBrain
 * behind it, which a person may lack. A missing target gives a fixed answer or no change, and
 * numbers that are not finite are not stored.
 */
#include "bindings/commands/handlers/person_state_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/ai_names.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/person.h"
#include "bindings/commands/handlers/unit_brains.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/mission_description.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"
#include "unitai/unit_states.h"

namespace person_state_commands {
namespace {

// The brain keeps its life state as a plain integer, so the enum values are cast once here for the
// comparisons below.
constexpr int32_t kUnconscious = static_cast<int32_t>(LifeState::Unconscious);
constexpr int32_t kAlive = static_cast<int32_t>(LifeState::Alive);
constexpr float kStandingLegsDamage = 0.9f;
constexpr int32_t kUnitPosAuto = static_cast<int32_t>(UnitPosition::Auto);

// Used in both directions, text to number when a stance is set and number to text when it is read.
// The numbers go to and from the AIBrain unchanged, so they have to agree with UnitPosition. The
// entry with -1 and a null text ends the table.
const EnumName* UnitPositionNames() {
  static const EnumName names[] = {{0, "Up"}, {1, "Middle"}, {2, "Down"}, {3, "Auto"}, {-1, RString()}};
  return names;
}

// Either sign is enough: the flag alone already makes the commands treat the entity as dead.
bool IsDestroyed(const EntityAI& entity) { return entity.IsDestroyedFlag() || entity.IsDestroyed(); }

// The static cast checks nothing by itself, so the kind test has to come before it. A vehicle or a
// person that is no Man gives null.
Man* ManOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Man)) return nullptr;
  return static_cast<Man*>(entity);
}

// Wider than ManOf: the result may be a person that is no Man, so a caller that needs a Man has to
// test the kind again, as SetUnitPosRule does.
Person* PersonOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return static_cast<Person*>(entity);
}

// The brain of the unit a command acts on; null without one.
PersonBrain* BrainOf(EntityAI* entity) {
  // A person can exist without a brain, so null may mean either that there is no person or that
  // the person has no brain.
  Person* const person = CommandingPersonOf(entity);
  return person != nullptr ? person->Brain() : nullptr;
}

bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

// A configuration class name: letters, digits and underscores.
bool IsClassName(const RString& name) {
  const char* text = name.CStr();
  // The empty name is refused here, because the loop below would run zero times and accept it.
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    // The character functions are undefined for negative values, and a plain char above 127 can be
    // negative, hence the cast. "Face_01" passes; a backslash, a dot or a space fails.
    const unsigned char c = static_cast<unsigned char>(*text);
    if (std::isalnum(c) == 0 && c != '_') return false;
  }
  return true;
}

// The root is a parameter so that SetIdentity can run the same search on the mission's description
// and on the global configuration. A plain value with the wanted name does not count as an
// identity.
ParamEntryPtr IdentityClassIn(const ParamClass& root, const char* name) {
  const ParamEntryPtr identities = root.FindEntry("CfgIdentities");
  const ParamClass* const classes = identities.IsValid() ? identities->GetClassInterface() : nullptr;
  const ParamEntryPtr found = classes != nullptr ? classes->FindEntry(name) : ParamEntryPtr();
  return found.IsValid() && found->IsClass() ? found : ParamEntryPtr();
}

// A missing entry, or a class where a text is expected, gives the empty text, so an incomplete
// identity can still be applied.
RString IdentityText(const ParamClass& identity, const char* key) {
  const ParamEntryPtr entry = identity.FindEntry(key);
  if (!entry.IsValid() || entry->IsClass()) return RString("");
  return CleanIdentityText(entry->GetValueString());
}

// A missing pitch, a class in its place and a value that is not finite all fall back to 1.0.
float IdentityPitch(const ParamClass& identity) {
  const ParamEntryPtr entry = identity.FindEntry("pitch");
  if (!entry.IsValid() || entry->IsClass()) return 1.0f;
  const float pitch = entry->GetFloat();
  return std::isfinite(pitch) ? pitch : 1.0f;
}

// The name is looked up on the first call only, and the number is kept for later events.
int32_t OnSetCaptiveEvent() {
  static const int32_t event = EntityEventTypeFromName("OnSetCaptive");
  return event;
}

// Carries out both stance commands; `weak` only selects the setter. The target must be a Man with
// a brain and with an AIBrain behind it, otherwise nothing happens.
GameValue SetUnitPosRule(const GameValue& unit, const GameValue& position, bool weak) {
  Person* const person = PersonOf(unit);
  if (person == nullptr || person->Brain() == nullptr || !person->IsKindOf(NetworkObjectKind::Man)) return {};
  const int32_t value = EnumNameTable::GetValue(UnitPositionNames(), position.GetString().CStr());
  // A text that is not in the table leaves the stance as it was and raises no script error.
  if (value == EnumNameTable::kNotFound) return {};
  AIBrain* const brain = person->Brain()->Unit();
  if (brain == nullptr) return {};
  if (weak) {
    brain->SetUnitPosWeak(value);
  } else {
    brain->SetUnitPos(value);
  }
  return {};
}

// Shared by the two shake commands, which pass a pointer to the Man field to be written. The role
// and the type are checked first and can report an error; a number that is not finite is dropped
// without one.
GameValue SetShake(GameState* state, const GameValue& person, const GameValue& coefficient, const char* command,
                   float Man::*field) {
  if (!CheckServerRole(*state, command)) return {};
  if (!CheckType(*state, coefficient, GameScalar)) return {};
  const float value = coefficient.GetScalar();
  if (!std::isfinite(value)) return {};
  if (Man* const man = ManOf(person)) man->*field = value;
  return {};
}

}  // namespace
}  // namespace person_state_commands

namespace psc = person_state_commands;

GameValue AnimationState(GameState*, const GameValue& person) {
  const Man* const man = psc::ManOf(person);
  return GameValue(RString(man != nullptr ? man->GetCurrentMoveName() : ""));
}

// The time of the primary move only; a target that is no Man reads 0.
GameValue MoveTime(GameState*, const GameValue& person) {
  const Man* const man = psc::ManOf(person);
  return GameValue(man != nullptr ? man->ManState().movesState.primary.time : 0.0f);
}

GameValue IsForcedWalk(GameState*, const GameValue& person) {
  const Man* const man = psc::ManOf(person);
  return GameValue(man != nullptr && man->walkForced);
}

// This toggle is separate from the flag that ForceWalk sets: forcing a man to walk changes the
// answer of IsForcedWalk and not this one.
GameValue IsWalking(GameState*, const GameValue& person) {
  const Man* const man = psc::ManOf(person);
  return GameValue(man != nullptr && man->walkToggle);
}

GameValue IsStopped(GameState*, const GameValue& entity) {
  const EntityAI* const found = GameValueToWorldEntityAI(entity);
  return GameValue(found != nullptr && found->IsUserStopped());
}

// The value belongs to the type, so all entities of one type give the same answer.
GameValue PrecisionOf(GameState*, const GameValue& entity) {
  const EntityAI* const found = GameValueToWorldEntityAI(entity);
  const EntityAIType* const type = found != nullptr ? found->GetAIType() : nullptr;
  return GameValue(type != nullptr ? type->Values().precision : 0.0f);
}

GameValue HideBody(GameState*, const GameValue& person) {
  if (Person* const found = psc::PersonOf(person)) found->HideBody();
  return {};
}

// The limit itself no longer stands: leg damage 0.89 gives true and 0.9 gives false. A target that
// is no Man gives false too.
GameValue CanStand(GameState*, const GameValue& person) {
  const Man* const man = psc::ManOf(person);
  return GameValue(man != nullptr && man->GetHitPointDamage(man->Type().hitLegsIndex) < psc::kStandingLegsDamage);
}

// A target that is no Man reads 1.0 and not 0, so the answer then looks like fully damaged hands.
GameValue HandsHit(GameState*, const GameValue& person) {
  const Man* const man = psc::ManOf(person);
  return GameValue(man != nullptr ? man->GetHitPointDamage(man->Type().hitHandsIndex) : 1.0f);
}

GameValue IsUnconscious(GameState*, const GameValue& unit) {
  const PersonBrain* const brain = psc::BrainOf(GameValueToWorldEntityAI(unit));
  return GameValue(brain != nullptr && brain->lifeState == psc::kUnconscious);
}

// A number without a name in the table gives a null text, which is turned into an empty one, the
// same answer as for a missing brain.
GameValue LifeStateOf(GameState*, const GameValue& unit) {
  const PersonBrain* const brain = psc::BrainOf(GameValueToWorldEntityAI(unit));
  if (brain == nullptr) return GameValue(RString(""));
  const RString name = EnumNameTable::GetName(GetLifeStateNames(), brain->lifeState);
  return GameValue(name.IsNull() ? RString("") : name);
}

// A destroyed entity is never captive, whatever count its brain still holds. Otherwise any count
// above 0 is enough.
GameValue IsCaptive(GameState*, const GameValue& unit) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || psc::IsDestroyed(*entity)) return GameValue(false);
  const PersonBrain* const brain = psc::BrainOf(entity);
  return GameValue(brain != nullptr && brain->captive > 0);
}

// Gives the count itself, with 0 for a destroyed entity. Scripts get it as a float, which is exact
// up to 16,777,216; a count of 16,777,217 would come back one lower.
GameValue CaptiveNum(GameState*, const GameValue& unit) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || psc::IsDestroyed(*entity)) return GameValue(0.0f);
  const PersonBrain* const brain = psc::BrainOf(entity);
  return GameValue(static_cast<float>(brain != nullptr ? brain->captive : 0));
}

GameValue UnitPosOf(GameState*, const GameValue& unit) {
  Person* const person = psc::PersonOf(unit);
  // Auto is the starting value, so a missing person, brain or AIBrain reads as "Auto". The same
  // text answers for a number that is not in the table.
  int32_t position = psc::kUnitPosAuto;
  const AIBrain* const brain = person != nullptr && person->Brain() != nullptr ? person->Brain()->Unit() : nullptr;
  if (brain != nullptr) position = brain->GetUnitPos();
  const RString name = EnumNameTable::GetName(psc::UnitPositionNames(), position);
  return GameValue(name.IsNull() ? RString("Auto") : name);
}

// For a Man the eye point is worked out from the world transform of his current visual state.
// Other entities have no eyes here and answer with their own position, and a missing one gives the
// zero vector.
GameValue EyePosOf(GameState*, const GameValue& entity) {
  EntityAI* const found = GameValueToWorldEntityAI(entity);
  if (found == nullptr) return ScriptPosition(Vector3{});
  if (found->IsKindOf(NetworkObjectKind::Man)) {
    const Man& man = static_cast<const Man&>(*found);
    return ScriptPosition(man.EyePoint(man.GetWorldTransform(man.GetVisualState())));
  }
  return ScriptPosition(found->GetVisualState().Position());
}

// Unlike EyePosOf there is no fallback for other entities: a target that is no Man gives the zero
// vector, which has no length and cannot serve as a direction.
GameValue EyeDirectionOf(GameState*, const GameValue& entity) {
  const Man* const man = psc::ManOf(entity);
  return ScriptPosition(man != nullptr ? man->GetEyeDirection(man->ManState()) : Vector3{});
}

GameValue SkillOf(GameState*, const GameValue& unit) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || psc::IsDestroyed(*entity)) return GameValue(0.0f);
  Person* const person = CommandingPersonOf(entity);
  if (person == nullptr) return GameValue(0.0f);
  // The order of the sources matters. The AIBrain's skill comes first, so the fixed player skill
  // is used only for a player without an AIBrain, and the skill stored in the PersonBrain only for
  // the remaining persons.
  if (const AIBrain* const brain = UnitOfPerson(*person)) return GameValue(brain->GetSkill());
  return GameValue(person->IsPlayer() ? kPlayerSkill : person->Brain()->skill);
}

GameValue ForceWalk(GameState*, const GameValue& person, const GameValue& on) {
  if (Man* const man = psc::ManOf(person)) man->walkForced = on.GetBool();
  return {};
}

GameValue StopEntity(GameState*, const GameValue& entity, const GameValue& on) {
  if (EntityAI* const found = GameValueToWorldEntityAI(entity)) found->SetUserStopped(on.GetBool());
  return {};
}

GameValue SetFace(GameState*, const GameValue& person, const GameValue& face) {
  Man* const man = psc::ManOf(person);
  if (man == nullptr) return {};
  const RString name = face.GetString();
  // The name is later used as that of a face class, so anything but letters, digits and
  // underscores is refused and the present face stays. The log line prints at most 64 characters
  // of it, which keeps a long script text from filling the log.
  if (!psc::IsClassName(name)) {
    LstF("setFace: \"%.64s\" is no face class name; %s keeps its face", name.CStr(), man->GetDebugName());
    return {};
  }
  man->SetFace(name, RString(""));
  return {};
}

GameValue SetFaceAnimation(GameState*, const GameValue& person, const GameValue& phase) {
  Man* const man = psc::ManOf(person);
  const float value = phase.GetScalar();
  // Beyond this no phase is an integer of its own.
  constexpr float kLargestPhase = 2147483520.0f;
  // The limit is 2,147,483,648 minus 128, the largest float below the end of the 32-bit range, so
  // the rounding below cannot overflow. A larger phase, or one that is not finite, leaves the face
  // as it is.
  if (man == nullptr || !std::isfinite(value) || std::fabs(value) > kLargestPhase) return {};
  man->faceAnimation = RoundToInt(value);
  return {};
}

GameValue SetIdentity(GameState*, const GameValue& person, const GameValue& name) {
  Person* const found = psc::PersonOf(person);
  if (found == nullptr) return {};
  const RString className = name.GetString();
  // The mission's own identities are searched first, so a class there takes the place of one with
  // the same name in the global configuration.
  ParamEntryPtr identity = psc::IdentityClassIn(TheMissionDescription().Root(), className.CStr());
  if (!identity.IsValid()) identity = psc::IdentityClassIn(GlobalConfig(), className.CStr());
  const ParamClass* const entries = identity.IsValid() ? identity->GetClassInterface() : nullptr;
  if (entries == nullptr) return {};
  // The record is filled completely before anything is applied. Entries the class lacks become
  // empty texts and pitch 1.0, and do not keep the person's previous values.
  AIUnitInfo info;
  info._name = psc::IdentityText(*entries, "name");
  info._face = psc::IdentityText(*entries, "face");
  info._glasses = psc::IdentityText(*entries, "glasses");
  info._speaker = psc::IdentityText(*entries, "speaker");
  info._pitch = psc::IdentityPitch(*entries);
  // With an AIBrain the whole record is handed over and the work ends here. Without one the lines
  // below write the record to the person, where face and glasses need calls of their own besides
  // the stored Info.
  if (AIBrain* const brain = UnitOfPerson(*found)) {
    brain->ApplyIdentity(info);
    return {};
  }
  found->Info() = info;
  found->SetFace(info._face, RString(""));
  found->SetGlasses(info._glasses);
  return {};
}

// Takes a number or a boolean: true counts as 1 and false as 0. A number loses its fraction, so
// 2.9 becomes 2 and 0.5 becomes 0, which ends the captivity.
GameValue SetCaptive(GameState*, const GameValue& unit, const GameValue& captive) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || psc::IsDestroyed(*entity)) return {};
  PersonBrain* const brain = psc::BrainOf(entity);
  if (brain == nullptr) return {};
  int32_t number = 0;
  if (psc::IsNumber(captive)) {
    const float value = std::trunc(captive.GetScalar());
    // Out of the 32-bit range (or not a number) no count is meant.
    if (!(std::fabs(value) < 2147483648.0f)) return {};
    number = static_cast<int32_t>(value);
  } else {
    number = captive.GetBool() ? 1 : 0;
  }
  // Stored before the event is sent, so a handler that asks for the captive state already sees the
  // new count. The event itself carries only whether the count differs from 0.
  brain->captive = number;
  entity->OnEventWithBool(psc::OnSetCaptiveEvent(), number != 0);
  return {};
}

// Only two steps are possible, alive to unconscious and back, each with its own action. Repeating
// the same call finds the state already changed and does not play the action again, and any other
// life state is left alone.
GameValue SetUnconscious(GameState* state, const GameValue& unit, const GameValue& on) {
  if (!CheckServerRole(*state, "setUnconscious")) return {};
  Man* const man = psc::ManOf(unit);
  PersonBrain* const brain = man != nullptr ? man->Brain() : nullptr;
  if (brain == nullptr) return {};
  if (on.GetBool() && brain->lifeState == psc::kAlive) {
    brain->lifeState = psc::kUnconscious;
    man->PlayRequestedAction(RString("KnockDownStayB"));
  } else if (!on.GetBool() && brain->lifeState == psc::kUnconscious) {
    brain->lifeState = psc::kAlive;
    man->PlayRequestedAction(RString("KnockUp"));
  }
  return {};
}

GameValue SetBodyShaking(GameState* state, const GameValue& person, const GameValue& coefficient) {
  return psc::SetShake(state, person, coefficient, "SetBodyShaking", &Man::bodyShakeCoef);
}

// Follows the same rules as SetBodyShaking and differs only in the field it writes.
GameValue SetMuscleCramp(GameState* state, const GameValue& person, const GameValue& coefficient) {
  return psc::SetShake(state, person, coefficient, "SetMuscleCramp", &Man::handsShakeCoef);
}

GameValue SkillOfKind(GameState*, const GameValue& unit, const GameValue& kind) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || psc::IsDestroyed(*entity)) return GameValue(0.0f);
  const PersonBrain* const brain = psc::BrainOf(entity);
  const int32_t index = GetAISkillValue(kind.GetString().CStr());
  // An unknown kind answers 0, as a missing brain does, so 0 alone does not prove that the unit
  // has no skill of that kind.
  if (brain == nullptr || index == kAINameNotFound) return GameValue(0.0f);
  return GameValue(brain->SkillOfKind(index));
}

// A number sets every skill at once, while [kind, value] sets a single one. In both forms the
// value is held between 0 and 1: 1.5 is stored as 1 and -0.2 as 0.
GameValue SetSkill(GameState* state, const GameValue& unit, const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  if (entity == nullptr || psc::IsDestroyed(*entity)) return {};
  PersonBrain* const brain = psc::BrainOf(entity);
  if (brain == nullptr) return {};
  if (psc::IsNumber(value)) {
    const float skill = value.GetScalar();
    // The finite test must come before the clamp, because a NaN compares false with both limits
    // and would pass through std::clamp unchanged.
    if (std::isfinite(skill)) brain->SetEverySkill(std::clamp(skill, 0.0f, 1.0f));
    return {};
  }
  // Whatever is not a number is read as an array here, so this point relies on the operand being
  // one or the other.
  const GameArrayType& pair = value.GetArray();
  if (!CheckArraySize(*state, pair, 2) || !CheckType(*state, pair[0], GameString) ||
      !CheckType(*state, pair[1], GameScalar)) {
    return {};
  }
  const int32_t index = GetAISkillValue(pair[0].GetString().CStr());
  const float skill = pair[1].GetScalar();
  // An unknown kind or a number that is not finite ends the command without a script error; only a
  // wrong size or element type is reported above.
  if (index == kAINameNotFound || !std::isfinite(skill)) return {};
  brain->SetSkillOfKind(index, std::clamp(skill, 0.0f, 1.0f));
  return {};
}

GameValue SetUnitAbility(GameState*, const GameValue& unit, const GameValue& value) {
  PersonBrain* const brain = psc::BrainOf(GameValueToWorldEntityAI(unit));
  const float ability = value.GetScalar();
  if (brain != nullptr && std::isfinite(ability)) brain->SetEverySkill(ability);
  return {};
}

GameValue SetUnitPos(GameState*, const GameValue& unit, const GameValue& position) {
  return psc::SetUnitPosRule(unit, position, false);
}

GameValue SetUnitPosWeak(GameState*, const GameValue& unit, const GameValue& position) {
  return psc::SetUnitPosRule(unit, position, true);
}

GameValue SwitchAction(GameState*, const GameValue& person, const GameValue& action) {
  if (Man* const man = psc::ManOf(person)) man->SwitchAction(action.GetString());
  return {};
}

// The reference is set back to 0 when the switch is turned off as well as when it is turned on.
GameValue UseAudioTimeForMoves(GameState*, const GameValue& person, const GameValue& on) {
  if (Man* const man = psc::ManOf(person)) {
    man->useAudioTimeForMoves = on.GetBool();
    // The dedicated server has no audio clock: its time stays at 0.
    man->audioTimeReference = 0.0f;
  }
  return {};
}
