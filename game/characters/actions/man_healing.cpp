// Healing, first aid and repair between two characters: the actor turns
// to its patient, the patient is placed in front of it and both play their
// parts; the user-interface and gear activities they run. A client's
// request for one of these is performed only when the server's own offers
// for that player hold it now.

#include <cmath>

#include "entities/activity_ui_action.h"
#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/moves_type_man.h"
#include "game/characters/soldier/character_activities.h"
#include "objects/object_landscape.h"

namespace man_healing {
namespace {

constexpr float kGraceSeconds = 2.0f;
constexpr float kSurfaceProbeLift = 0.5f;
// The reach of a healing action that names none.
constexpr float kHealReach = 3.0f;
constexpr float kMinFacingSquared = 1e-6f;

// The user action a healing context performs; the user-action layer gives
// it its effect when the animation reaches it.
class HealingUserAction final : public EntityUserAction {
 public:
  explicit HealingUserAction(const Action& action) : action_(const_cast<Action*>(&action)) {}
  void Perform(Entity&) override {}

 private:
  Ref<Action> action_;
};

Man* PatientOf(const Action& action, const Man& actor) {
  Object* const target = action.Target();
  if (target == nullptr || target == &actor || !target->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return dynamic_cast<Man*>(target);
}

Matrix4 FacingUpright(const Vector3& position, const Vector3& direction) {
  Matrix4 frame = kIdentityMatrix4;
  frame.orientation.SetDirectionAndUp(direction, Vector3(0.0f, 1.0f, 0.0f));
  frame.position = position;
  return frame;
}

}  // namespace
}  // namespace man_healing

void Man::SetTimeStamp(float graceSeconds) {
  fallDamageGraceUntil = CurrentEntityWorld().GetGameTime().AddSeconds(graceSeconds);
}

bool Man::HandleHeal(Man& healer, bool heal) { return AskHandleHeal(&healer, heal); }

// d: the unit vector from the patient to the actor, flat; zero when they
// stand on one spot.
Vector3 Man::TurnToPatient(Man& patient) {
  Vector3 d = ManState().Position() - patient.ManState().Position();
  d.y = 0.0f;
  if (d.SquaredSize() < man_healing::kMinFacingSquared) return Vector3();
  d = d.Normalized();
  Move(man_healing::FacingUpright(ManState().Position(), -d));
  SetTimeStamp(man_healing::kGraceSeconds);
  return d;
}

void Man::PlacePatient(Man& patient, const Vector3& d) {
  Vector3 spot = ManState().Position() - d;
  spot.y = CurrentObjectLandscape().RoadSurfaceYBelow(spot + Vector3(0.0f, man_healing::kSurfaceProbeLift, 0.0f),
                                                       nullptr, nullptr, false, &patient);
  patient.Move(man_healing::FacingUpright(spot, d));
  patient.SetTimeStamp(man_healing::kGraceSeconds);
}

bool Man::BeHealedBy(const Action& action) {
  if (Man* const patient = man_healing::PatientOf(action, *this)) {
    const Vector3 d = TurnToPatient(*patient);
    if (d.SquaredSize() > 0.0f) PlacePatient(*patient, d);
    patient->PlayActionWithContext(ManAction::Medic, Ref<ActionContextBase>(), false);
  }
  return PlayActionWithContext(ManAction::Treated, CreateUIActionContext(action, static_cast<int32_t>(ManAction::Treated)),
                               false);
}

bool Man::HealTarget(const Action& action) {
  Man* const patient = man_healing::PatientOf(action, *this);
  // A script that takes the heal over leaves both where they stand.
  if (patient != nullptr && patient->HandleHeal(*this, true)) return true;
  if (patient != nullptr) {
    const Vector3 d = TurnToPatient(*patient);
    if (d.SquaredSize() > 0.0f) PlacePatient(*patient, d);
    patient->PlayActionWithContext(ManAction::Treated, Ref<ActionContextBase>(), false);
  }
  return PlayActionWithContext(ManAction::Medic, CreateUIActionContext(action, static_cast<int32_t>(ManAction::Medic)),
                               false);
}

bool Man::FirstAidTarget(const Action& action) {
  Man* const patient = man_healing::PatientOf(action, *this);
  return patient != nullptr && patient->HandleHeal(*this, false);
}

bool Man::RepairTarget(const Action& action) {
  if (Man* const patient = man_healing::PatientOf(action, *this)) TurnToPatient(*patient);
  return PlayActionWithContext(ManAction::Medic, CreateUIActionContext(action, static_cast<int32_t>(ManAction::Medic)),
                               false);
}

Ref<ActionContextBase> Man::CreateUIActionContext(const Action& action, int32_t actionIndex) {
  Ref<ActivityUIAction> activity(new ActivityUIAction(Ref<EntityUserAction>(new man_healing::HealingUserAction(action))));
  AddActivity(activity);
  return Ref<ActionContextBase>(new ActionContextUIAction(activity.Get(), context_function::kUserAction, action.Type(),
                                                          this, GetActionEntry(static_cast<ManAction>(actionIndex))));
}

bool Man::MayHeal(const EntityAI& actor, float reach) const {
  return actor.IsKindOf(NetworkObjectKind::Man) && MayBeHealedBy(static_cast<const Man&>(actor), reach);
}

bool Man::MayBeHealedBy(const Man& healer, float reach) const {
  // A corpse killed by one hit point can be below full damage: dead all
  // the same.
  if (&healer == this || healer.IsDead() || IsDead()) return false;
  // One healing at a time.
  if (healer.IsActionInProgress(context_function::kUserAction, false)) return false;
  const Vector3 apart = healer.StoredVisualState().Position() - StoredVisualState().Position();
  return apart.SquaredSize() <= reach * reach;
}

void Man::OfferHealing(const ActionCollector& collect, const Man* healer) {
  if (healer == nullptr || !MayBeHealedBy(*healer, man_healing::kHealReach)) return;
  for (const int32_t type : {action_type::kHealSoldier, man_healing_action::kFirstAid}) {
    CollectStandingOffer(collect, type, man_healing::kHealReach);
  }
}

bool Man::PerformHealing(const Action& action, EntityAI* person) {
  const int32_t type = action.Type();
  if (type != action_type::kHealSoldier && type != man_healing_action::kFirstAid) return false;
  Man* const healer = dynamic_cast<Man*>(person);
  if (healer == nullptr || !MayHeal(*healer, man_healing::kHealReach)) return true;
  if (type == action_type::kHealSoldier) {
    healer->HealTarget(action);
  } else {
    healer->FirstAidTarget(action);
  }
  return true;
}

void RegisterManHealingActions() {
  for (const int32_t type : {action_type::kHealSoldier, man_healing_action::kFirstAid, man_healing_action::kTreated,
                             man_healing_action::kGear}) {
    TheActionTypes().Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
}

void Man::GetIn(Object* vehicle, int32_t positionKind, Object* turret, int32_t index) {
  // One getting-in at a time.
  if (IsActionInProgress(context_function::kActivity, false)) return;
  AddActivity(Ref<EntityActivity>(
      new ActivityGetIn(*this, vehicle, static_cast<GetInPosition>(positionKind), turret, index)));
}

bool Man::IsBusyWithCancellableActivity() const {
  if (!IsAliveCharacter()) return false;
  if (const Entity* const parent = HierParent();
      parent != nullptr && parent->IsKindOf(NetworkObjectKind::Transport))
    return false;
  for (const int32_t function :
       {context_function::kActivity, context_function::kThrow, context_function::kTakeInHands}) {
    if (IsActionInProgress(function, false)) return true;
  }
  if (!IsActionInProgress(context_function::kUserAction, false)) return false;
  const ActionContextBase* const context = GetCurrentActionContext();
  return context != nullptr && context->GetActionIndex() == static_cast<int32_t>(ManAction::Gear);
}

Vector3 Man::GetMoveOffset(const RString& move) const {
  const MovesTypeMan* const moves = Type().moveType.Get();
  if (moves == nullptr || move.IsEmpty()) return Vector3(0.0f, 0.0f, 0.0f);
  const MoveInfoBase* const info = moves->GetMoveInfo(moves->GetMoveId(move.CStr()));
  if (info == nullptr || !info->animation) return Vector3(0.0f, 0.0f, 0.0f);
  return info->animation->Step();
}

Ref<ActionContextBase> Man::CreateGearContext(const Action& action) {
  // The server has no script game to ask for the activity: the plain gear
  // activity on the action's target.
  Ref<ActivityGear> activity(new ActivityGear(*this, action.Target()));
  AddActivity(activity);
  return Ref<ActionContextBase>(new ActionContextUIAction(activity.Get(), context_function::kUserAction, action.Type(),
                                                          this, GetActionEntry(ManAction::Gear)));
}
