/*
 * Carries a character through getting into a vehicle, getting out of one and using gear, one step
 * per Simulate call. Getting in and gear keep the current step as a function pointer; Simulate
 * runs it and returns false once it is null. A get-in asks for its place until the vehicle agrees,
 * plays a move, then waits for animation events to lead it to the step that seats the person.
 * Getting out has no step table and works from the vehicle's answers and the person's
 * `getOutAllowed` flag. On load the links are handed to the archive in each pass, plain values in
 * the first.
 */
#include "game/characters/soldier/character_activities.h"

#include <array>
#include <cmath>

#include "config/param_archive_member.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/person_get_out.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man.h"

namespace character_activities {
namespace {

constexpr int32_t kVersion1 = 1;

const EnumName kPositionNames[] = {
    {0, RString("None")},        {1, RString("GetInDriver")}, {2, RString("GetInPilot")},
    {3, RString("GetInCargo")},  {4, RString("GetInTurret")}, {0, RString()},
};

Man* AsMan(Entity& entity) { return dynamic_cast<Man*>(&entity); }

IGetOutTransport* SeatsOf(Object* vehicle) { return dynamic_cast<IGetOutTransport*>(vehicle); }

bool FirstLoadPass(const ParamArchive& archive) { return archive.IsLoading() && archive.GetPass() == 1; }

// The steps a state subclass holds, checked against the tables: an index
// past its table is refused with a line naming the class, and the activity
// then has no step (it ends on its first step). A damaged save must never
// pick a step the table lacks.
template <typename T>
LSError SerializeCheckedState(ParamArchive& archive, const char* key, ActivityState<T>& state) {
  // An entry missing from the save leaves the activity without a step, which is no load error.
  // Clearing is kept to the first pass.
  if (archive.IsLoading() && !archive.Exists(key)) {
    if (archive.GetPass() == 1) state.Clear();
    return LSOK;
  }
  if (const LSError result = archive.SerializeObject(key, state, kVersion1); result != LSOK) return result;
  if (!FirstLoadPass(archive)) return LSOK;
  ParamArchiveMember member(archive, key);
  if (!member.IsOpen()) return LSOK;
  // The indices are read a second time as plain numbers, because the state holds function pointers
  // and those no longer show which index was saved.
  int32_t simulation = -1;
  int32_t draw = -1;
  // Both are there: the state itself read them.
  static_cast<void>(member.Child().SerializeInt("simulation", simulation, kVersion1));
  static_cast<void>(member.Child().SerializeInt("draw", draw, kVersion1));
  // -1 is valid and means no step. With the five get-in steps, 4 is the last index accepted and 5
  // drops the activity.
  const bool simulationBad = simulation < -1 || simulation >= static_cast<int32_t>(T::SimulationSteps().size());
  const bool drawBad = draw < -1 || draw >= static_cast<int32_t>(T::DrawSteps().size());
  if (simulationBad || drawBad) {
    LstF("%s: a saved state (%d, %d) outside the state tables, the activity is dropped", T::kClassName, simulation,
         draw);
    state.Clear();
  }
  return LSOK;
}

// Gives the first match, so a step listed twice is reported under its lower index: the gear's idle
// step comes back as 0, not 1. A null or unlisted step gives -1.
template <typename Step>
int32_t IndexIn(std::span<const Step> table, Step step) {
  if (step == nullptr) return -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == step) return static_cast<int32_t>(i);
  }
  return -1;
}

// An archive older than version 1 leaves the link as it was and still counts as a success.
LSError LinkEntry(ParamArchive& archive, const char* key, ObjectLink& link) {
  if (archive.GetArVersion() < kVersion1) return LSOK;
  return SerializeLink(archive, key, link);
}

}  // namespace
}  // namespace character_activities

// --- getting in ---

ActivityGetIn::ActivityGetIn(Man& character, Object* vehicle, GetInPosition position, Object* turret,
                             int32_t cargoIndex)
    : vehicle_(vehicle), position_(position), turret_(turret), cargoIndex_(cargoIndex) {
  IGetOutTransport* const seats = Seats();
  // The free seat is picked before the vehicle is asked, so that the request names a definite
  // seat. When every seat is taken the index stays -1 and is passed on like that.
  if (position_ == GetInPosition::kCargo && cargoIndex_ < 0 && seats != nullptr) {
    for (int32_t i = 0; i < seats->CargoSeatCount(); ++i) {
      if (seats->CargoSeat(i) == nullptr) {
        cargoIndex_ = i;
        break;
      }
    }
  }
  state_.simulation = &StartStep;
  state_.draw = &DrawIdle;
  // The answer is not used here, since StartStep asks again and acts on it.
  if (seats != nullptr) seats->TestGetIn(character, static_cast<int32_t>(position_), turret, cargoIndex_);
}

// Looked up afresh on each call, as the vehicle may be gone by a later step. The result is null
// then, and also when the object is no transport, so callers test it.
IGetOutTransport* ActivityGetIn::Seats() const { return character_activities::SeatsOf(vehicle_.Get()); }

// Saved games hold positions in this table, so reordering or removing an entry would make old
// saves resume in another step.
std::span<const ActivityGetIn::State::SimulationStep> ActivityGetIn::SimulationSteps() {
  static constexpr std::array<State::SimulationStep, 5> kSteps{&StartStep, &IdleStep, &WaitForAnimationStep,
                                                                &FadeStep, &FinishStep};
  return kSteps;
}

// Both entries are the same function, yet the second must stay: a save holding draw index 1 would
// otherwise fail the range check and lose its activity.
std::span<const ActivityGetIn::State::DrawStep> ActivityGetIn::DrawSteps() {
  static constexpr std::array<State::DrawStep, 2> kSteps{&DrawIdle, &DrawIdle};
  return kSteps;
}

int32_t ActivityGetIn::SimulationIndex() const {
  return character_activities::IndexIn(SimulationSteps(), state_.simulation);
}

// An index outside its table becomes null. A null simulation step ends the activity at the next
// Simulate, while a null draw step alone does not.
void ActivityGetIn::SetStateIndex(int32_t simulation, int32_t draw) {
  const auto steps = SimulationSteps();
  const auto draws = DrawSteps();
  state_.simulation = simulation >= 0 && static_cast<size_t>(simulation) < steps.size() ? steps[simulation] : nullptr;
  state_.draw = draw >= 0 && static_cast<size_t>(draw) < draws.size() ? draws[draw] : nullptr;
}

bool ActivityGetIn::Simulate(Entity& entity, float deltaT, int32_t listIndex) {
  if (state_.simulation != nullptr) state_.simulation(*this, entity, deltaT, listIndex);
  // Tested after the step has run, because the step may have cleared the state; the activity then
  // ends in this same call.
  return state_.simulation != nullptr;
}

// The current step is not consulted, so an event takes effect wherever the activity stands. Event
// 0 goes on to wait for the move to run out, 2 skips that wait, and 1 drops the activity without
// seating anyone.
void ActivityGetIn::OnAnimationEvent(int32_t event) {
  switch (event) {
    case 0:
      GoTo(&WaitForAnimationStep);
      break;
    case 1:
      state_.Clear();
      break;
    case 2:
      GoTo(&FadeStep);
      break;
    default:
      break;
  }
}

void ActivityGetIn::StartStep(ActivityGetIn& activity, Entity& entity, float, int32_t) {
  Man* const character = character_activities::AsMan(entity);
  Object* const vehicle = activity.vehicle_.Get();
  // The vehicle may have disappeared since the request, and without it there is nothing left to
  // wait for.
  if (character == nullptr || vehicle == nullptr) {
    activity.state_.Clear();
    return;
  }
  IGetOutTransport* const seats = activity.Seats();
  if (seats == nullptr || !seats->OffersSeating()) {
    LstF("%s: %s offers no seat to get in, the get-in is cancelled", character->GetDebugName(),
         vehicle->GetDebugName());
    activity.state_.Clear();
    return;
  }
  Object* const turret = activity.turret_.Get();
  const int32_t position = static_cast<int32_t>(activity.position_);
  if (!seats->TestGetIn(*character, position, turret, activity.cargoIndex_)) {
    // Tried again next step.
    character->SwitchActionNumber(ManAction::Stop, Ref<ActionContextBase>());
    return;
  }
  // Idle is set before the action is played, so that a step chosen by an event during the switch
  // is not overwritten. From here on StartStep no longer runs and the place is not asked for
  // again.
  activity.state_.simulation = &IdleStep;
  activity.state_.draw = &DrawIdle;
  RString action;
  bool precise = false;
  const TransportGetInKeys* const keys = seats->GetInKeys();
  switch (activity.position_) {
    case GetInPosition::kDriver:
    case GetInPosition::kPilot:
      if (keys != nullptr) {
        precise = keys->preciseGetInOut != 0;
        action = keys->getInAction;
      }
      break;
    case GetInPosition::kCargo:
      if (keys != nullptr) {
        const int32_t count = keys->cargoPreciseGetInOut.Size();
        if (count > 0) {
          // The index is held to the entries there are: with two entries, seat 5 reads entry 1 and
          // an unset index of -1 reads entry 0. The action list below has its own length and is
          // clamped separately.
          const int32_t index = std::min(std::max(activity.cargoIndex_, 0), count - 1);
          precise = keys->cargoPreciseGetInOut[index] != 0;
        }
        const int32_t actions = keys->cargoGetInAction.Size();
        if (!precise && actions > 0) action = keys->cargoGetInAction[std::min(std::max(activity.cargoIndex_, 0), actions - 1)];
      }
      break;
    case GetInPosition::kTurret:
      if (const TurretGetInKeys* const turretKeys = seats->TurretGetInKeysOf(turret)) {
        precise = turretKeys->preciseGetInOut != 0;
        action = turretKeys->gunnerGetInAction;
      }
      break;
    default:
      break;
  }
  // A precise get-in plays no move from here, so no event would arrive to end the idling. It goes
  // directly to FinishStep, which seats the person on the next Simulate, and the fade is passed
  // over.
  if (precise) {
    activity.GoTo(&FinishStep);
    return;
  }
  // The context carries this activity, which is how the events of the played move reach
  // OnAnimationEvent and lead out of IdleStep.
  Ref<ActionContextBase> context(new ActionContextAnimation(&activity, context_function::kActivity));
  character->SwitchActionWithContext(action, context, true);
}

// Moves on slightly before the move is over, once 0.25 or less of its time is left.
void ActivityGetIn::WaitForAnimationStep(ActivityGetIn& activity, Entity& entity, float, int32_t) {
  const Man* const character = character_activities::AsMan(entity);
  if (character != nullptr && character->GetTimeLeftInMove() <= 0.25f) activity.GoTo(&FadeStep);
}

void ActivityGetIn::FadeStep(ActivityGetIn& activity, Entity&, float, int32_t) {
  // No camera entity on the dedicated server: the fade is over at once.
  activity.fadeOut_ = 1.0f;
  activity.GoTo(&FinishStep);
}

void ActivityGetIn::FinishStep(ActivityGetIn& activity, Entity& entity, float, int32_t) {
  Man* const character = character_activities::AsMan(entity);
  IGetOutTransport* const seats = activity.Seats();
  // A character without a brain is not seated, but the activity ends all the same. The vehicle
  // hears that the get-in is finished after the person has been seated.
  if (character != nullptr && seats != nullptr && character->Brain() != nullptr) {
    seats->SeatPerson(*character, static_cast<int32_t>(activity.position_), activity.turret_.Get(),
                      activity.cargoIndex_);
    seats->GetInFinished(*character);
  }
  activity.state_.Clear();
}

LSError ActivityGetIn::Serialize(ParamArchive& archive) {
  using namespace character_activities;
  if (const LSError result = EntityActivity::Serialize(archive); result != LSOK) return result;
  if (const LSError result = LinkEntry(archive, "vehicle", vehicle_); result != LSOK) return result;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    int32_t position = static_cast<int32_t>(position_);
    // The place is saved by name, so the strings in kPositionNames are part of the save format. A
    // load without the entry keeps the current place.
    RString name = archive.IsSaving() ? EnumNameTable::GetName(kPositionNames, position) : RString();
    if (archive.IsSaving()) {
      if (const LSError result = archive.SerializeString("position", name, kVersion1); result != LSOK) return result;
    } else if (archive.Exists("position")) {
      if (const LSError result = archive.SerializeString("position", name, kVersion1); result != LSOK) return result;
      const int32_t found = EnumNameTable::GetValueByString(kPositionNames, name);
      // A name outside the table cannot be turned into a place, so the activity loses its step and
      // the load continues. The entries after it are not read in this pass.
      if (found == EnumNameTable::kNotFound) {
        LstF("%s: unknown saved position \"%s\", the activity is dropped", kClassName, name.CStr());
        position_ = GetInPosition::kNone;
        state_.Clear();
        return LSOK;
      }
      position_ = static_cast<GetInPosition>(found);
    }
  }
  if (const LSError result = LinkEntry(archive, "turret", turret_); result != LSOK) return result;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    if (const LSError result = SerializeWithDefault(archive, "cargoIndex", cargoIndex_, -1, kVersion1);
        result != LSOK) {
      return result;
    }
    // A plausibility bound for damaged saves; the vehicle's real number of seats is not looked at.
    if (cargoIndex_ < -1 || cargoIndex_ > kMaxArchiveRecords) {
      LstF("%s: the saved \"cargoIndex\" is out of range, the default is kept", kClassName);
      cargoIndex_ = -1;
    }
  }
  if (const LSError result = SerializeCheckedState(archive, "State", state_); result != LSOK) return result;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    if (const LSError result = SerializeWithDefault(archive, "fadeOut", fadeOut_, 0.0f, kVersion1); result != LSOK) {
      return result;
    }
    // The finite test is needed because NaN compares false against both bounds. A value such as
    // 1.5 is reset to 0, not clamped to 1.
    if (!std::isfinite(fadeOut_) || fadeOut_ < 0.0f || fadeOut_ > 1.0f) fadeOut_ = 0.0f;
  }
  return LSOK;
}

// --- getting out ---

ActivityGetOut::ActivityGetOut(Man& person, bool eject) : unit_(&person), eject_(eject) {
  // Cleared so that Simulate first looks for an exit action to play before it unseats the person.
  person.getOutAllowed = false;
}

Man* ActivityGetOut::Person() const { return dynamic_cast<Man*>(unit_.Get()); }

// Searches the vehicle's own list, where other kinds of activity fail the cast and are passed
// over. Keeping one activity per person means the person is not unseated twice.
void ActivityGetOut::Request(Entity& vehicle, Man& person, bool eject) {
  for (int32_t i = 0; i < vehicle.ActivityCount(); ++i) {
    auto* const existing = dynamic_cast<ActivityGetOut*>(vehicle.GetActivity(i));
    if (existing != nullptr && existing->Person() == &person) {
      existing->eject_ = eject;
      return;
    }
  }
  vehicle.AddActivity(Ref<EntityActivity>(new ActivityGetOut(person, eject)));
}

// Returning true keeps the activity waiting: first until the vehicle permits the exit, then until
// `getOutAllowed` is set. A person with no exit action is unseated at once.
bool ActivityGetOut::Simulate(Entity& entity, float deltaT, int32_t) {
  Man* const person = Person();
  IGetOutTransport* const seats = character_activities::SeatsOf(&entity);
  if (person != nullptr && seats != nullptr) {
    if (!seats->TestGetOut(*person)) return true;
    if (!person->getOutAllowed) {
      const RString action = seats->GetOutActionOf(*person);
      if (!action.IsEmpty()) {
        // Reached again on each later step for as long as `getOutAllowed` is still false.
        person->AllowGetOut(action);
        return true;
      }
    }
  }
  // No camera entity on the dedicated server: the fade is over at once.
  fadeOut_ = 1.0f;
  // The person may have been removed while waiting, which leaves nobody to unseat.
  if (person == nullptr) return false;
  if (seats != nullptr) seats->UnseatPerson(*person, eject_);
  // Cleared even when the entity offers no seats, so the person is not left marked as getting out.
  // It comes before GetOutFinished, which therefore sees the flag already down.
  person->ManState().gettingOut = false;
  if (seats != nullptr) seats->GetOutFinished(*person);
  return false;
}

LSError ActivityGetOut::Serialize(ParamArchive& archive) {
  using namespace character_activities;
  if (const LSError result = EntityActivity::Serialize(archive); result != LSOK) return result;
  if (const LSError result = LinkEntry(archive, "unit", unit_); result != LSOK) return result;
  // The link above takes part in later passes too; the plain values are complete after the first.
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  if (const LSError result = SerializeWithDefault(archive, "fadeOut", fadeOut_, 0.0f, kVersion1); result != LSOK) {
    return result;
  }
  if (!std::isfinite(fadeOut_) || fadeOut_ < 0.0f || fadeOut_ > 1.0f) fadeOut_ = 0.0f;
  return SerializeWithDefault(archive, "eject", eject_, false, 0);
}

// --- gear ---

ActivityGear::ActivityGear() = default;

ActivityGear::ActivityGear(Man& character, Object* target) : unit_(&character), target_(target) {
  state_.simulation = &IdleStep;
  state_.draw = &DrawIdle;
}

// Idle is listed twice to hold finish at index 2. Dropping the duplicate would shift it to 1 and
// change what saved indices mean.
std::span<const ActivityGear::State::SimulationStep> ActivityGear::SimulationSteps() {
  static constexpr std::array<State::SimulationStep, 3> kSteps{&IdleStep, &IdleStep, &FinishStep};
  return kSteps;
}

std::span<const ActivityGear::State::DrawStep> ActivityGear::DrawSteps() {
  static constexpr std::array<State::DrawStep, 1> kSteps{&DrawIdle};
  return kSteps;
}

int32_t ActivityGear::SimulationIndex() const {
  return character_activities::IndexIn(SimulationSteps(), state_.simulation);
}

bool ActivityGear::Simulate(Entity& entity, float deltaT, int32_t listIndex) {
  if (state_.simulation != nullptr) state_.simulation(*this, entity, deltaT, listIndex);
  return state_.simulation != nullptr;
}

// Event 1 ends the action at once, while 2 goes through FinishStep, which clears the state on the
// next Simulate. Event 0 changes nothing here.
void ActivityGear::OnAnimationEvent(int32_t event) {
  if (event == 1) {
    state_.Clear();
  } else if (event == 2) {
    state_.simulation = &FinishStep;
    state_.draw = &DrawIdle;
  }
}

// These keys differ in case from those of the get-in ("State" there, "state" here) and have to
// stay as they are for existing saves to load.
LSError ActivityGear::Serialize(ParamArchive& archive) {
  using namespace character_activities;
  if (const LSError result = EntityActivity::Serialize(archive); result != LSOK) return result;
  if (const LSError result = LinkEntry(archive, "Unit", unit_); result != LSOK) return result;
  if (const LSError result = LinkEntry(archive, "Target", target_); result != LSOK) return result;
  return SerializeCheckedState(archive, "state", state_);
}

void RegisterGettingInActivities(ActivityClassRegistry& registry) {
  registry.Register(ActivityGetIn::kClassName, &ActivityGetIn::Make);
  registry.Register(ActivityGetOut::kClassName, &ActivityGetOut::Make);
  registry.Register(ActivityGear::kClassName, &ActivityGear::Make);
}
