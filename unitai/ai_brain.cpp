/*
 * Carries out what vehicles, scripts and saves ask of a unit by acting on its person and on the
 * vehicle it is linked to. The unit state ties the parts together: boarding and leaving set it
 * through SetState, which also hands it to the crew while a vehicle link is live. Formation
 * machines and parachutes come from two process-wide makers, so a unit made before its machine
 * maker is installed has no formation machine until SetPerson runs again. Loading goes over the
 * same keys twice: enums and the identity are read in the first pass, object links and the
 * formation machine's state in the second.
 */
#include "unitai/ai_brain.h"

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/difficulty.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "entities/archive_defaults.h"
#include "entities/entity_type.h"
#include "entities/person.h"
#include "entities/turret_context.h"
#include "objects/object_landscape.h"
#include "game/characters/man/man.h"
#include "unitai/ai_team_member.h"
#include "unitai/unit_identity.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"

namespace ai_brain {
namespace {

// Atomic, so a maker can be swapped while another thread reads it. Each reader loads it once into
// a local and tests that copy; testing and then calling the global itself could call null after a
// swap.
std::atomic<BrainFSMMaker> gFSMMaker{nullptr};
std::atomic<ParachuteMaker> gParachuteMaker{nullptr};

// The difficulty flag that gives every AI unit the best skill.
constexpr int kUltraAIFlag = 14;
// The first key, in the configuration of the person's type, gives the machine's name; the second,
// in a save, holds that machine's running state.
constexpr const char* kFormationFSMKey = "fsmFormation";
constexpr const char* kFormationFSMSave = "FSMFormation";

// The person as a character, which has the unit positions; null for none.
Man* CharacterOf(Person* person) {
  // The cast is static and checks nothing itself, so the kind test has to come first.
  return person != nullptr && person->IsKindOf(NetworkObjectKind::Man) ? static_cast<Man*>(person) : nullptr;
}

// Null both for an empty seat and for a person whose brain is missing or has no unit, so callers
// test one pointer.
AIBrain* UnitOf(Person* person) {
  PersonBrain* const brain = person != nullptr ? person->Brain() : nullptr;
  return brain != nullptr ? brain->Unit() : nullptr;
}

// The units of the vehicle's gunners (the turrets' crew, not the driver).
class GunnerUnitsFunc final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    // A context without a turret adds nothing, even if it names a gunner, which keeps the list to
    // turret crew.
    if (context.turret == nullptr) return false;
    if (AIBrain* const gunner = UnitOf(context.gunner)) units.push_back(gunner);
    return false;
  }
  // Filled during the walk over the turrets and used by PassStateToCrew once it is over. The
  // pointers are borrowed.
  std::vector<AIBrain*> units;
};

// An enum saved by name and left out at its default. A loaded name the
// table does not know keeps the default: a saved game is outside input.
LSError SerializeEnumWithDefault(ParamArchive& archive, const char* key, int32_t& value, int32_t defaultValue,
                                 const EnumName* names) {
  // A value left out here comes back as whatever default the loading call passes, so saving and
  // loading must use the same default.
  if (archive.IsSaving()) return value == defaultValue ? LSOK : archive.SerializeEnum(key, value, 1, names);
  // The second pass must leave the value alone. Reading again would undo changes made after the
  // first pass, such as SerializeBrain turning a loaded Planning state into Init.
  if (archive.GetPass() != 1) return LSOK;
  value = defaultValue;
  if (!archive.Exists(key)) return LSOK;
  // Read into a local first, so a failed read cannot leave a half-accepted number in the caller's
  // value.
  int32_t read = defaultValue;
  if (archive.SerializeEnum(key, read, 1, names) != LSOK) {
    // The failure is turned into success, so the error context it left behind has to go too.
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  value = read;
  return LSOK;
}

// Goes through an int32_t copy and writes it back in every case; on the second pass that is the
// unchanged value.
template <class E>
LSError SerializeEnumWithDefault(ParamArchive& archive, const char* key, E& value, E defaultValue,
                                 const EnumName* names) {
  int32_t number = static_cast<int32_t>(value);
  const LSError error = SerializeEnumWithDefault(archive, key, number, static_cast<int32_t>(defaultValue), names);
  value = static_cast<E>(number);
  return error;
}

// A link written only while live and read on the second pass.
LSError SerializeLiveLink(ParamArchive& archive, const char* key, ObjectLink& link) {
  if (archive.IsSaving() && link.Get() == nullptr) return LSOK;
  // A missing key leaves the link as it was; it does not clear it.
  if (archive.IsLoading() && (archive.GetPass() != 2 || !archive.Exists(key))) return LSOK;
  return SerializeLink(archive, key, link);
}

// An exact comparison: negative zero counts as zero, a component that is not a number does not.
bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace
}  // namespace ai_brain

// Answers the maker that was installed before, which lets a caller put it back. Units that already
// have a formation machine keep it.
BrainFSMMaker InstallBrainFSMMaker(BrainFSMMaker maker) { return ai_brain::gFSMMaker.exchange(maker); }
ParachuteMaker InstallParachuteMaker(ParachuteMaker maker) { return ai_brain::gParachuteMaker.exchange(maker); }

// West is also the answer for every side not listed, so the result is never null.
const char* ParachuteClassForSide(UnitSide side) {
  switch (side) {
    case UnitSide::East: return "ParachuteEast";
    case UnitSide::Guer: return "ParachuteG";
    case UnitSide::Civ: return "ParachuteC";
    default: return "ParachuteWest";
  }
}

float SkillToCurveInput(float skill) {
  // Written as a negated test so that a value that is not a number ends here too and gives 0.
  if (!(skill >= 0.0f)) return 0.0f;
  // The lowest fifth of the skill range covers the first 0.6 of the input: 0.1 gives 0.1 × 5 × 0.6
  // = 0.3. At 0.2 this piece and the next meet at 0.6, so there is no jump.
  if (skill < 0.2f) return skill * 5.0f * 0.6f;
  // The other four fifths share the remaining 0.4: a skill of 0.6 gives 0.6 + 0.4 × 1.25 × 0.4 =
  // 0.8.
  if (skill <= 1.0f) return 0.6f + (skill - 0.2f) * 1.25f * 0.4f;
  return 1.0f;
}

float AbilityFromCurve(int32_t skillKind, float input) {
  float result = input;
  if (skillKind >= 0 && skillKind < kAISkillCount) {
    const AISkillMapping& curve = TheDifficultySettings().SkillMapping(skillKind);
    // With lists of unequal length the surplus entries are ignored; if either is empty, the input
    // itself is the result.
    const size_t count = std::min(curve.inputs.size(), curve.outputs.size());
    if (count > 0) {
      // Ends as the index of the first point not below the input, which needs the inputs in rising
      // order. With inputs 0, 0.5, 1 and outputs 0.2, 0.6, 1, an input of 0.75 stops at index 2, t
      // is 0.5 and the result is 0.8.
      size_t point = 0;
      while (point < count && curve.inputs[point] < input) ++point;
      // Inputs outside the curve take the nearest end's output; nothing is extrapolated.
      if (point == 0) {
        result = curve.outputs[0];
      } else if (point == count) {
        result = curve.outputs[count - 1];
      } else {
        const float x0 = curve.inputs[point - 1];
        const float x1 = curve.inputs[point];
        // The scan leaves x0 below the input and x1 at or above it, so x1 exceeds x0 for ordinary
        // numbers. The other arm is taken when x1 is not a number.
        const float t = x1 > x0 ? (input - x0) / (x1 - x0) : 1.0f;
        result = curve.outputs[point - 1] + (curve.outputs[point] - curve.outputs[point - 1]) * t;
      }
    }
  }
  // A result that is not finite drops to the floor as well. The floor lets GetInvAbility divide: 1
  // / 1.1754944e-38 is about 8.5e37, which still fits in a float.
  return std::isfinite(result) && result > kSmallestAbility ? result : kSmallestAbility;
}

// --- creation and links ----------------------------------------------------------------------------

AIBrain::AIBrain(Person* person) : person_(person) {
  SetSpeaker(RString(), 1.0f);
  // Runs before the derived kind is built: a maker called from here may keep the reference to the
  // brain, but cannot rely on overrides or derived members yet.
  MakeFormationFSM();
}

AIBrain::~AIBrain() = default;

RString AIBrain::GetDebugName() const {
  // A 64-bit address takes at most 16 hex digits and a terminator, so nothing is cut off.
  char text[32];
  std::snprintf(text, sizeof(text), "%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
  return RString(text);
}

void AIBrain::SetPerson(Person* person) {
  // Linked first, because MakeFormationFSM reads the type from person_. A null person leaves the
  // unit without a formation machine; the reaction and conversation machines are not touched.
  person_ = person;
  MakeFormationFSM();
}

void AIBrain::MakeFormationFSM() {
  // Released ahead of all the early returns, so a unit whose new person has no configured machine
  // does not go on running the old one.
  formationMachine_.Reset();
  if (person_ == nullptr) return;
  const EntityType* const type = person_->GetEntityType();
  if (type == nullptr || !type->GetConfigClass()) return;
  const ParamEntryPtr entry = type->GetConfigClass()->FindEntry(ai_brain::kFormationFSMKey);
  if (!entry) return;
  const RString name = entry->GetValueString();
  const BrainFSMMaker maker = ai_brain::gFSMMaker.load();
  if (name.IsEmpty() || maker == nullptr) return;
  formationMachine_.Reset(maker(name, *this));
}

void AIBrain::SimulateStateMachines() {
  if (person_ == nullptr || !CanAct() || IsAnyPlayer() || (disabledAI_ & kDisabledFSM) != 0) return;
  if (formationMachine_) formationMachine_.Step(*person_);
  if (reactionMachine_ && reactionMachine_.Step(*person_)) reactionMachine_.Reset();
  if (conversationMachine_ && conversationMachine_.Step(*person_)) {
    // Releasing the machine here means the listener is taken off once. It balances the one that
    // SerializeOwnedFSMs adds for a loaded conversation machine.
    conversationMachine_.Reset();
    conversation_.ChangeListenerCount(-1);
  }
  // The machines' code may have killed the unit.
  if (!CanAct()) return;
  if (AITeamMember* const member = GetTeamMember()) member->SimulateTasks();
}

// The unchecked cast rests on a rule kept elsewhere: SetVehicleIn accepts a Transport alone, and
// SerializeBrain drops a loaded link to any other kind of object.
Transport* AIBrain::GetVehicleIn() const { return static_cast<Transport*>(vehicle_.Get()); }

Object* AIBrain::GetVehicleOrPerson() const {
  if (Transport* const vehicle = GetVehicleIn()) return vehicle;
  return person_;
}

void AIBrain::SetVehicleIn(Transport* vehicle) {
  // Set before the person is tested, so a unit without a person still changes its vehicle link.
  vehicle_ = ObjectLink(vehicle);
  if (person_ == nullptr) return;
  // The movement recorded before the change would blend the old place into
  // the next position updates: the one whose movement a player steers
  // starts afresh.
  if (vehicle == nullptr) {
    person_->ResetStateHistory();
    return;
  }
  const IPersonPlayers* const players = CurrentPersonPlayers();
  const bool session = players != nullptr && (players->HasServer() || players->HasClient());
  if (session) {
    const Person* const driver = vehicle->Driver();
    // In a session exactly one history is cleared: the vehicle's if its driver belongs to the same
    // player as this person, else the person's, as for a passenger of another driver or in a
    // vehicle with none. Outside a session, a person who is no real player clears neither on
    // boarding.
    const bool playerDrives =
        driver != nullptr && driver->HasPlayerId() && driver->RemotePlayer() == person_->RemotePlayer();
    if (playerDrives) {
      vehicle->ResetStateHistory();
    } else {
      person_->ResetStateHistory();
    }
  } else if (person_->IsRealPlayer()) {
    vehicle->ResetStateHistory();
  }
}

bool AIBrain::IsVehicleDriver() const {
  const Transport* const vehicle = GetVehicleIn();
  // GetDriverBrain answers a person, not a brain: it is compared with person_ here and handed to
  // UnitOf in PassStateToCrew.
  return vehicle != nullptr && person_ != nullptr && vehicle->GetDriverBrain() == person_;
}

// --- players ---------------------------------------------------------------------------------------

bool AIBrain::IsLocalPlayer() const {
  if (person_ == nullptr) return false;
  const IPersonPlayers* const players = CurrentPersonPlayers();
  const bool session = players != nullptr && (players->HasServer() || players->HasClient());
  // Within a session holding a player id is enough, whichever player's it is, so "local" does not
  // mean steered from this machine.
  return session ? person_->HasPlayerId() : person_->IsRealPlayer();
}

bool AIBrain::IsAnyPlayer() const { return IsLocalPlayer() || (person_ != nullptr && person_->IsPlayer()); }

// --- states ----------------------------------------------------------------------------------------

bool AIBrain::CanAct() const {
  // A number outside the known range, not just Dead, makes the unit unable to act.
  return lifeState >= 0 && lifeState <= static_cast<int32_t>(LifeState::Unconscious) &&
         lifeState != static_cast<int32_t>(LifeState::Dead);
}

bool AIBrain::SetState(UnitState state, bool force) {
  // True from this branch's early return means the request is dealt with, not that anything
  // changed: state_ stays as it was. A first report from a planning unit goes on below like any
  // other state.
  if (state == UnitState::Ok) {
    // Only a planning unit reports its plan done, and only once.
    if (planningMode_ == PlanningMode::DoNotPlan || planningMode_ == PlanningMode::DoNotPlanFormation ||
        completedReceived_) {
      return true;
    }
    completedReceived_ = true;
  } else if (state == UnitState::Cargo || state == UnitState::Planning) {
    // These two concern this unit alone: they are stored without reaching the crew, even when it
    // sits in a vehicle.
    state_ = state;
    return true;
  }
  // Comes before the Cargo rule below, so a rider leaves Cargo without force. With a live vehicle
  // link, SetState(Wait, false) on a unit in Cargo succeeds and reaches the crew; without one the
  // same call answers false and the unit stays in Cargo.
  if (Transport* const vehicle = GetVehicleIn()) {
    PassStateToCrew(*vehicle, state);
    state_ = state;
    return true;
  }
  if (!force && state_ == UnitState::Cargo) return false;
  state_ = state;
  return true;
}

void AIBrain::PassStateToCrew(Transport& vehicle, UnitState state) {
  // A driver stopping or stopped keeps it: nothing releases it from here.
  AIBrain* const driver = ai_brain::UnitOf(vehicle.GetDriverBrain());
  if (driver != nullptr && driver != this && driver->state_ != UnitState::Stopping &&
      driver->state_ != UnitState::Stopped) {
    // Written straight to the member: going through SetState would pass the state round the crew
    // again.
    driver->state_ = state;
  }
  // The gunners take the state as it is, without passing it on again.
  ai_brain::GunnerUnitsFunc gunners;
  vehicle.ForEachTurret(gunners);
  // Gunners get no exception for Stopping or Stopped. The list may hold this unit itself; SetState
  // then stores the same state once more.
  for (AIBrain* const gunner : gunners.units) gunner->state_ = state;
}

bool AIBrain::SetDisabledAIByName(const char* section, bool disabled) {
  const int32_t bit = EnumNameTable::GetValue(GetDisabledAIFlagNames(), section);
  if (bit == EnumNameTable::kNotFound) return false;
  // The other bits are kept: with 66 set (2 and 64), clearing 64 leaves 2. While 64 is set,
  // SimulateStateMachines returns early, which holds back the team member's tasks as well as the
  // machines.
  disabledAI_ = disabled ? (disabledAI_ | bit) : (disabledAI_ & ~bit);
  return true;
}

int32_t AIBrain::GetUnitPos() const {
  constexpr int32_t kAuto = 3;
  const Man* const man = ai_brain::CharacterOf(person_);
  return man != nullptr ? man->GetUnitPosition() : kAuto;
}

void AIBrain::SetUnitPos(int32_t position) {
  if (Man* const man = ai_brain::CharacterOf(person_)) man->SetUnitPosScripted(position);
}

void AIBrain::SetUnitPosWeak(int32_t position) {
  if (Man* const man = ai_brain::CharacterOf(person_)) man->SetUnitPosFSM(position);
}

// --- skill and ability -----------------------------------------------------------------------------

float AIBrain::GetAbility(int32_t skillKind) const {
  // A player's stored skill is passed over in favour of the full input, but the difficulty's curve
  // still applies, so a player's ability can differ from 1.
  const float input = IsAnyPlayer() ? 1.0f : SkillToCurveInput(skill);
  return AbilityFromCurve(skillKind, input);
}

float AIBrain::GetSkill() const {
  // The flag changes this answer alone: the stored skill stays as it is for saving, and GetAbility
  // does not consult the flag.
  if (IsAnyPlayer() || TheDifficultySettings().GetDifficultyFlag(ai_brain::kUltraAIFlag)) return kPlayerSkill;
  return skill;
}

// Finite values outside 0 to 1 are kept as given; SkillToCurveInput limits them when an ability is
// asked for.
void AIBrain::SetSkill(float value) { skill = std::isfinite(value) ? value : 1.0f; }

// --- vehicles --------------------------------------------------------------------------------------

bool AIBrain::GetInVehicle(Transport* vehicle, int32_t kind, Turret* turret, int32_t cargoIndex) {
  if (vehicle == nullptr || person_ == nullptr || !CanAct()) return false;
  constexpr int32_t kTurretKind = 4;
  if (kind == 1 || kind == 2) {
    if (!vehicle->CanGetInDriver(*person_) || !vehicle->GetInDriver(*person_)) return false;
    // Set once the vehicle has taken the person, so a refused attempt leaves the state alone. Crew
    // seats use Stopped and cargo seats Cargo, the state an agent's IsInCargo looks for.
    SetState(UnitState::Stopped, false);
    return true;
  }
  if (kind == kTurretKind) {
    if (turret == nullptr || !vehicle->CanGetInTurret(*turret, *person_) ||
        !vehicle->GetInTurret(*turret, *person_)) {
      return false;
    }
    SetState(UnitState::Stopped, false);
    return true;
  }
  // CanGetInCargo answers a seat index, and just the seat asked for will do: if seat 2 is wanted
  // and 3 is offered, the unit stays out.
  if (cargoIndex < 0 || vehicle->CanGetInCargo(*person_, cargoIndex) != cargoIndex) return false;
  if (!vehicle->GetInCargo(*person_, cargoIndex)) return false;
  SetState(UnitState::Cargo, false);
  return true;
}

void AIBrain::PlanGetIn(Transport& vehicle, const Vector3& moveOffset,
                        const GetInTransform& entry) {
  const Matrix4 standing = entry.StandingTransform();
  // The move carries the person by its offset: the approach ends that far
  // short of the entry, in the standing frame.
  getInPlan_.vehicle = ObjectLink(&vehicle);
  // With the entry at (10, 0, 5), an unrotated frame and an offset of (0, 0, 1), the walk ends at
  // (10, 0, 4).
  getInPlan_.position = standing.position - standing.orientation * moveOffset;
  getInPlan_.direction = standing.orientation.Direction();
}

bool AIBrain::LeaveVehicle(bool driverFlag, bool parachute) {
  Transport* const vehicle = GetVehicleIn();
  if (vehicle == nullptr || !CanAct()) return false;
  GetOutOfVehicle(*vehicle, driverFlag, parachute, Vector3(0.0f, 0.0f, 0.0f));
  return true;
}

void AIBrain::GetOutOfVehicle(Transport& vehicle, bool driverFlag, bool parachute, const Vector3& offset) {
  if (person_ == nullptr) return;
  // Read before the person is moved out of the seat, since EnterParachute wants the speed it had
  // on board.
  const Vector3 personSpeed = person_->CurrentState().Speed();
  // No landing damage while the person finds its feet.
  constexpr float kLandingGrace = 5.0f;
  Time grace = GlobalGameTime;
  grace += kLandingGrace;
  person_->SetTimeStamp(grace);
  GetOutOfSeat(vehicle, driverFlag, offset);
  // Comes after the seat is left: with the vehicle link still live, SetState would hand Wait to
  // the crew that stays aboard.
  if (state_ == UnitState::Stopping || state_ == UnitState::Stopped) SetState(UnitState::Wait, false);
  if (parachute) {
    EnterParachute(vehicle, personSpeed);
  } else {
    // Fully simulated while it finds its feet.
    constexpr float kFindsItsFeet = 1.0f;
    person_->KeepActive(kFindsItsFeet);
  }
}

void AIBrain::GetOutOfSeat(Transport& vehicle, bool driverFlag, const Vector3& offset) {
  // Standing at the exit point, facing away from the exit direction; the
  // offset is in that frame (x to the side, y up, z ahead).
  Matrix4 placement = vehicle.GetGetOutPointForUnit(*person_).StandingTransform();
  if (!ai_brain::IsZero(offset)) placement.position += placement.TransformDirection(offset);
  // The vehicle takes the person out of whichever seat it holds; the
  // driver keeps the engine as every other way out does.
  static_cast<void>(driverFlag);
  // Asked before the person is taken out; afterwards there is no seat left to find.
  const bool cargo = vehicle.CargoSeatOf(*person_) >= 0;
  // A person from a crew seat has no cargo state to drop, and one the vehicle did not let out
  // keeps it.
  if (!vehicle.GetOutOfPosition(*person_, placement, true) || !cargo) return;
  if (local_) SetInCargo(false);
}

AIBrain* AIBrain::PlacePersonAt(const Vector3& localPoint, const Vector3& framePosition,
                                const Vector3& frameDirection) {
  if (person_ == nullptr) return nullptr;
  Matrix4 placement;
  placement.orientation.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f), frameDirection);
  constexpr float kBelowThePoint = 0.4f;
  constexpr float kSurfaceSearchAbove = 0.5f;
  // For an upright frame at height 0, a local height of 1.0 becomes 0.6 and the surface search
  // starts at 1.1.
  placement.position =
      framePosition + placement.orientation * Vector3(localPoint.x, localPoint.y - kBelowThePoint, localPoint.z);
  const Vector3 above(placement.position.x, placement.position.y + kSurfaceSearchAbove, placement.position.z);
  // The height found replaces the computed one outright, so the lowering above affects just where
  // the search starts. The sideways position is kept.
  placement.position.y = CurrentObjectLandscape().RoadSurfaceYBelow(above, nullptr, nullptr, true, nullptr);
  person_->Move(placement);
  return nullptr;
}

void AIBrain::EnterParachute(Transport& vehicle, const Vector3& personSpeed) {
  const ParachuteMaker maker = ai_brain::gParachuteMaker.load();
  if (maker == nullptr) return;
  // Read after the exit, so the parachute opens where the person now is and not at the seat.
  const Matrix4 placement = person_->CurrentState().Transform();
  Transport* const chute = maker(ParachuteClassForSide(GetSide()), placement);
  if (chute == nullptr) return;
  if (chute->Driver() != nullptr) {
    ErrF("%s already has a driver", chute->GetDebugName());
    return;
  }
  chute->SetSpeed(personSpeed + vehicle.CurrentState().Speed());
  chute->Move(placement);
  chute->GetInDriver(*person_);
}

bool AIBrain::HasVehicleControl() const {
  // A server has no free-look view and no profile that lets every driver
  // look freely: a driver has the control when its vehicle's type lets it
  // look freely, a rider as cargo always.
  const Transport* const vehicle = GetVehicleIn();
  if (vehicle == nullptr) return false;
  if (vehicle->driverFreelook && IsVehicleDriver()) return true;
  return IsInCargo();
}

// --- voice and identity ----------------------------------------------------------------------------

void AIBrain::SetSpeaker(const RString& voiceType, float speakerPitch) {
  speaker = voiceType;
  pitch = std::isfinite(speakerPitch) ? speakerPitch : 1.0f;
  // Drops the cached voice so that GetRadioSpeaker builds one from the new name and pitch.
  // References it handed out earlier end here.
  radioSpeaker_.reset();
}

const UnitSpeaker& AIBrain::GetRadioSpeaker() const {
  if (!radioSpeaker_) radioSpeaker_ = UnitSpeaker{Ref<BasicSpeaker>(new BasicSpeaker(speaker)), pitch};
  return *radioSpeaker_;
}

RadioChannel& AIBrain::DirectChannel() {
  if (!directChannel_) {
    const ParamEntryPtr channels = GlobalConfig().FindEntry("RadioChannels");
    // Without the configuration entry the channel is still made, from an empty entry.
    directChannel_ = new RadioChannel(RadioChannel::kDirectKind,
                                      channels ? channels->FindEntry("DirectSpeakingChannel") : ParamEntryPtr());
  }
  return *directChannel_;
}

// Does not make a channel, so merely simulating a silent unit never gives it one.
void AIBrain::SimulateRadio(float deltaT) {
  // Nobody hears the server: its camera is never near a person.
  if (directChannel_) directChannel_->Simulate(deltaT, person_);
}

void AIBrain::ApplyIdentity(const AIUnitInfo& identity) {
  if (person_ == nullptr) return;
  identityPending_ = false;
  // A reference to the person's own record: what is written here is what SerializeInfo later
  // saves.
  AIUnitInfo& info = person_->Info();
  info._name = identity._name;
  info._face = identity._face;
  info._glasses = identity._glasses;
  info._speaker = identity._speaker;
  info._pitch = identity._pitch;
  person_->SetFace(info._face, RString());
  person_->SetGlasses(info._glasses);
  if (identity._speaker.IsEmpty()) {
    const EntityType* const type = person_->GetEntityType();
    if (FirstSpeakerlessOfType(type != nullptr ? type->GetClassName() : RString()))
      LstF("No speaker given for %s", identity._name.CStr());
  }
  // An empty speaker is set too and replaces the earlier voice, unlike on loading, where
  // SerializeInfo keeps the voice if the saved one is empty.
  SetSpeaker(identity._speaker, identity._pitch);
}

// --- diagnostics -----------------------------------------------------------------------------------

void AIBrain::LogUnit() const {
  // Copes with a missing person by logging a default id, as CheckPerson calls this in just that
  // case.
  const NetworkId id = person_ != nullptr ? person_->GetNetworkId() : NetworkId();
  LstF("Unit %s (0x%" PRIxPTR ") - network ID %d:%lld", GetDebugName().CStr(), reinterpret_cast<uintptr_t>(this),
       id.creator, static_cast<long long>(id.id));
}

bool AIBrain::CheckPerson() const {
  if (person_ != nullptr) return true;
  LogUnit();
  LstF(" - no person");
  return false;
}

// --- saved state -----------------------------------------------------------------------------------

LSError AIBrain::Serialize(ParamArchive& archive) { return SerializeBrain(archive); }

LSError AIBrain::SerializeRadio(ParamArchive& archive) {
  if (archive.IsSaving()) return directChannel_ ? directChannel_->Serialize(archive) : LSOK;
  if (!directChannel_ && !archive.Exists("actualMsg") && !archive.Exists("messageQueue")) return LSOK;
  return DirectChannel().Serialize(archive);
}

LSError AIBrain::SerializeBrain(ParamArchive& archive) {
  using ai_brain::SerializeEnumWithDefault;
  if (archive.IsSaving()) {
    // Like "Person" below, this key is written but not read back by this method; on loading, the
    // unit works with the person it already has.
    RString agentType = GetAgentType();
    if (const LSError e = archive.SerializeString("agentType", agentType, 1); e != LSOK) return e;
    if (person_ != nullptr) {
      ObjectLink person(person_);
      if (const LSError e = SerializeLink(archive, "Person", person); e != LSOK) return e;
    }
  }
  if (const LSError e = ai_brain::SerializeLiveLink(archive, "InVehicle", vehicle_); e != LSOK) return e;
  if (archive.IsLoading() && archive.GetPass() == 2) {
    // Only a vehicle can hold a unit.
    Object* const vehicle = vehicle_.Get();
    if (vehicle != nullptr && !vehicle->IsKindOf(NetworkObjectKind::Transport)) vehicle_ = ObjectLink();
  }
  if (const LSError e = SerializeInfo(archive); e != LSOK) return e;
  if (const LSError e = SerializeEnumWithDefault(archive, "semaphore", semaphore_, kCombatModeYellow,
                                                 GetUnitCombatModeNames());
      e != LSOK) {
    return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "captive", captive, 0); e != LSOK) return e;
  if (const LSError e = SerializeEnumWithDefault(archive, "lifeState", lifeState, 0, GetLifeStateNames()); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "disabledAI", disabledAI_, 0); e != LSOK) return e;
  if (const LSError e = ai_brain::SerializeLiveLink(archive, "House", house_); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "housePos", housePos_, -1); e != LSOK) return e;
  if (const LSError e = SerializeEnumWithDefault(archive, "planningMode", planningMode_, PlanningMode::DoNotPlan,
                                                 GetPlanningModeNames());
      e != LSOK) {
    return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "completedReceived", completedReceived_, false); e != LSOK)
    return e;
  const Vector3 zero(0.0f, 0.0f, 0.0f);
  if (const LSError e = SerializeWithDefault(archive, "watchDirection", watchDirection_, zero); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "watchDirectionHead", watchDirectionHead_, zero); e != LSOK)
    return e;
  // The default here is Busy, not the Wait a new unit starts with: Wait is written out, and a save
  // without the key loads as Busy.
  if (const LSError e =
          SerializeEnumWithDefault(archive, "state", state_, UnitState::Busy, GetUnitStateNames());
      e != LSOK) {
    return e;
  }
  // A plan being made is not saved: the unit starts it again.
  if (archive.IsLoading() && archive.GetPass() == 1 && state_ == UnitState::Planning) state_ = UnitState::Init;
  if (const LSError e = SerializeEnumWithDefault(archive, "mode", mode_, UnitMoveMode::Normal, GetMoveModeNames());
      e != LSOK) {
    return e;
  }
  if (const LSError e = archive.SerializeTime("delay", delay_, 1); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "iter", iter_, 0); e != LSOK) return e;
  // The person's one skill value stands for all ten kinds.
  if (const LSError e = SerializeWithDefault(archive, "skill", skill, 1.0f); e != LSOK) return e;
  // Loading writes the member directly and bypasses SetSkill, so its rule for values that are not
  // finite is applied again.
  if (archive.IsLoading() && !std::isfinite(skill)) skill = 1.0f;
  // Kept ahead of the owned machines: SerializeOwnedFSMs adds to this conversation's listener
  // count, which a later read of the conversation could overwrite.
  if (const LSError e = conversation_.Serialize(archive, person_, GetDebugName()); e != LSOK) return e;
  if (const LSError e = SerializeFormationFSM(archive); e != LSOK) return e;
  return SerializeOwnedFSMs(archive);
}

LSError AIBrain::SerializeInfo(ParamArchive& archive) {
  if (person_ == nullptr) return LSOK;
  AIUnitInfo& info = person_->Info();
  if (archive.IsSaving()) return archive.SerializeObject("Info", info, 1);
  // The person is this brain's owner, known from the start: the identity
  // is read and applied in the first pass.
  if (archive.GetPass() != 1 || !archive.Exists("Info")) return LSOK;
  if (const LSError e = archive.SerializeObject("Info", info, 1); e != LSOK) return e;
  info._name = CleanIdentityText(info._name);
  info._face = CleanIdentityText(info._face);
  info._glasses = CleanIdentityText(info._glasses);
  info._speaker = CleanIdentityText(info._speaker);
  // SetSpeaker corrects its own copy of the pitch; this corrects the one in the person's record,
  // which is saved again.
  if (!std::isfinite(info._pitch)) info._pitch = 1.0f;
  if (!info._face.IsEmpty()) person_->SetFace(info._face, RString());
  if (!info._glasses.IsEmpty()) person_->SetGlasses(info._glasses);
  if (!info._speaker.IsEmpty()) SetSpeaker(info._speaker, info._pitch);
  // Reached only when the save held an identity; without "Info" the method has returned and the
  // flag stays as it was.
  identityPending_ = false;
  return LSOK;
}

LSError AIBrain::SerializeFormationFSM(ParamArchive& archive) {
  FSM* const formation = formationMachine_.Get();
  // The machine comes from the person's type, not from the save: if the type gives none, saved
  // state for it is passed over.
  if (formation == nullptr) return LSOK;
  if (archive.IsSaving()) return archive.SerializeObject(ai_brain::kFormationFSMSave, *formation, 1);
  if (archive.GetPass() != 2 || !archive.Exists(ai_brain::kFormationFSMSave)) return LSOK;
  // The machine exists only now: both passes of its own state are read.
  archive.SetPass(1);
  const LSError first = archive.SerializeObject(ai_brain::kFormationFSMSave, *formation, 1);
  // Put back before the error is looked at, so a failed read does not leave the archive in the
  // first pass for whoever uses it next.
  archive.SetPass(2);
  if (first != LSOK) return first;
  return archive.SerializeObject(ai_brain::kFormationFSMSave, *formation, 1);
}

LSError AIBrain::SerializeOwnedFSMs(ParamArchive& archive) {
  const RString unitName = GetDebugName();
  if (const LSError e = reactionMachine_.Serialize(archive, "reactionFSM", unitName.CStr()); e != LSOK) return e;
  if (const LSError e = conversationMachine_.Serialize(archive, "conversationFSM", unitName.CStr()); e != LSOK)
    return e;
  // Counted in the second pass alone. Counting in both would leave one listener behind after
  // SimulateStateMachines takes one off at the machine's end.
  if (archive.IsLoading() && archive.GetPass() == 2 && conversationMachine_) conversation_.ChangeListenerCount(1);
  return LSOK;
}
