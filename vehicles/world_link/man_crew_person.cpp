/*
 * Carries out what a vehicle asks of a seated person by passing it to the human character's own
 * methods. Each call first narrows the person to a Man. Where that fails, it falls back to the
 * CrewPerson answer, does nothing, or returns false. No state is kept here: a call works on the
 * Man it is given, and a get-out goes on as a request to ActivityGetOut.
 */
#include "vehicles/world_link/man_crew_person.h"

#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"
#include "game/characters/man/man_visual_state.h"
#include "game/characters/soldier/character_activities.h"
#include "objects/object_damage.h"
#include "vehicles/transport/transport.h"

namespace man_crew_person {
namespace {

// The kind test is what makes the static cast valid. Any other person gives null, so the result
// must be checked before use.
Man* ManOf(Person& person) {
  return person.IsKindOf(NetworkObjectKind::Man) ? static_cast<Man*>(&person) : nullptr;
}

const Man* ManOf(const Person& person) {
  return person.IsKindOf(NetworkObjectKind::Man) ? static_cast<const Man*>(&person) : nullptr;
}

}  // namespace
}  // namespace man_crew_person

void ManCrewPerson::SwitchAction(Person& person, const RString& action) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return CrewPerson::SwitchAction(person, action);
  man->SwitchAction(action);
}

void ManCrewPerson::PlayGetInAction(Person& person, Transport& vehicle, const RString& getInAction,
                                    const RString& seatAction, int32_t door) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr)
    return CrewPerson::PlayGetInAction(person, vehicle, getInAction, seatAction, door);
  man->CloseVehicleDoor(getInAction, seatAction, door);
}

void ManCrewPerson::SwitchMove(Person& person, const RString& move) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return CrewPerson::SwitchMove(person, move);
  man->SwitchMoveByName(move);
}

bool ManCrewPerson::KnowsMove(const Person& person, const RString& move) const {
  const Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return CrewPerson::KnowsMove(person, move);
  // The vehicles name their seats' moves by the actions that play them.
  const MovesTypeMan* const moves = man->Type().moveType.Get();
  // An empty name counts as unknown, and a character without a moves type knows no move. The null
  // test must come before the lookup below.
  if (moves == nullptr || move.IsEmpty()) return false;
  // The name is tried first as a move, where id 0 is already a hit, and then as an action, where a
  // move of -1 means none. An action name that is no move itself still counts as known if its
  // entry holds, say, move 12.
  return moves->GetMoveId(move.CStr()) >= 0 || man->GetActionEntryByName(move.CStr()).move != -1;
}

bool ManCrewPerson::IsPlayingGetInOut(const Person& person) const {
  const Man* const man = man_crew_person::ManOf(person);
  // Only the gettingOut flag is read, and a person who is not a Man counts as not playing.
  return man != nullptr && man->ManState().gettingOut;
}

void ManCrewPerson::OnVehicleEntered(Person& person, Transport& vehicle) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return CrewPerson::OnVehicleEntered(person, vehicle);
  man->ResetGestureLayer();
  man->OnEnterVehicle();
}

void ManCrewPerson::AfterGetIn(Person& person, Transport&) {
  Man* const man = man_crew_person::ManOf(person);
  // There is no base call here, so another person's state is left as it was.
  if (man == nullptr) return;
  man->walkSpeedWanted = 0.0f;
  man->sideSpeedWanted = 0.0f;
  man->turnSpeedWanted = 0.0f;
}

void ManCrewPerson::StartGetOut(Person& person, Transport& vehicle, bool eject) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return CrewPerson::StartGetOut(person, vehicle, eject);
  // The kind test comes first, so a person who is not a Man gets the base answer whether or not he
  // is in the crew.
  if (!vehicle.IsCrewMember(person)) return;
  ActivityGetOut::Request(vehicle, *man, eject);
}

void ManCrewPerson::SimulateAsCrew(Person& person, float deltaT, int32_t importance,
                                   float animSpeed) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return;
  // The ride step runs before the AI step, and only it takes the animation speed.
  man->SimulateInVehicle(deltaT, importance, animSpeed);
  // His own AI step: his unit's pilot and his activities. A player's
  // character reads no walking input while it is carried.
  man->SimulateAI(deltaT, importance);
}

void ManCrewPerson::ApplyVehicleAcceleration(Person& person, const Vector3& acceleration,
                                             float deltaT) {
  if (Man* const man = man_crew_person::ManOf(person))
    man->ApplyVehicleInertia(acceleration, deltaT);
}

void ManCrewPerson::ApplyCrewHit(Person& person, Object* source, float amount,
                                 const RString& ammo) {
  Man* const man = man_crew_person::ManOf(person);
  if (man == nullptr) return CrewPerson::ApplyCrewHit(person, source, amount, ammo);
  // Leaving here means no damage result is built or applied, so a character who allows no damage
  // is untouched by the vehicle's hit.
  if (!man->AllowsDamage()) return;
  // The share is the hit's amount, landing at his own damage point; his
  // damage, its events and his death follow from it.
  DoDamageResult result;
  // The amount goes in unscaled: a share of 0.3 is applied as 0.3. The ammo name serves only the
  // base answer; for a Man the hit context carries an empty type.
  result.damage = amount;
  man->ApplyDoDamage(result, source, nullptr,
                     HitContext{man->GetCommonDamagePosition(), Ref<ObjectType>()});
}

void ManCrewPerson::KilledInVehicle(Person& person, Object* source) {
  // The death is reported once: a unit already dead of the hit's own
  // destruction is not reported again.
  if (Man* const man = man_crew_person::ManOf(person)) man->ReportKilled(source);
}
