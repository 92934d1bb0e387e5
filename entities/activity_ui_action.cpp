/*
 * Runs a user action as an activity and saves it, along with events that link to activities. Init
 * arms or clears the step, Simulate runs it, and PerformStep hands the action to the performer
 * that the installed UserActionServices names. Loading uses the archive's passes: the action is
 * created in the first, while an event's link is looked up in the second.
 */
#include "entities/activity_ui_action.h"

#include <array>
#include <utility>

#include "config/param_archive_member.h"
#include "core/strings/rstring.h"

namespace activity_ui_action {
namespace {

UserActionServices standInServices;
UserActionServices* installedServices = nullptr;

}  // namespace
}  // namespace activity_ui_action

UserActionServices& TheUserActionServices() {
  using namespace activity_ui_action;
  return installedServices != nullptr ? *installedServices : standInServices;
}

// The pointer is not owned: the services must outlive their installation, and the returned value
// lets a caller put the previous ones back.
UserActionServices* InstallUserActionServices(UserActionServices* services) {
  using namespace activity_ui_action;
  UserActionServices* const previous = installedServices;
  installedServices = services;
  return previous;
}

// --- ActivityUIAction ------------------------------------------------------------------------------

ActivityUIAction::ActivityUIAction(Ref<EntityUserAction> action) : action_(std::move(action)) {}

std::span<const ActivityState<ActivityUIAction>::SimulationStep> ActivityUIAction::SimulationSteps() {
  // Saved steps are indices into this table, so its order is part of the archive format. The no-op
  // is saved as 0, its first match, and PerformStep as 2.
  static constexpr std::array<ActivityState<ActivityUIAction>::SimulationStep, 3> kSteps{
      &ActivityUIAction::SimulateNothing, &ActivityUIAction::SimulateNothing, &ActivityUIAction::PerformStep};
  return kSteps;
}

std::span<const ActivityState<ActivityUIAction>::DrawStep> ActivityUIAction::DrawSteps() {
  static constexpr std::array<ActivityState<ActivityUIAction>::DrawStep, 1> kSteps{&ActivityUIAction::DrawNothing};
  return kSteps;
}

void ActivityUIAction::Register(ActivityClassRegistry& registry) { registry.Register(kClassName, &Make); }

void ActivityUIAction::Init(int32_t state) {
  // Any other state leaves the steps as they are.
  if (state == kFinished) {
    state_.Clear();
  } else if (state == kPerform) {
    state_.simulation = &ActivityUIAction::PerformStep;
    state_.draw = &ActivityUIAction::DrawNothing;
  }
}

bool ActivityUIAction::Simulate(Entity& person, float deltaT, int32_t listIndex) {
  if (state_.simulation != nullptr) state_.simulation(*this, person, deltaT, listIndex);
  // Read again after the call because the step may clear itself: the call that performs the action
  // already returns false.
  return state_.simulation != nullptr;
}

void ActivityUIAction::PerformStep(ActivityUIAction& activity, Entity& person, float, int32_t) {
  Entity* const performer = TheUserActionServices().ActionPerformer(person);
  if (performer != nullptr && activity.action_ != nullptr) activity.action_->Perform(*performer);
  // The activity ends even when no performer or action was found, so it is not retried.
  activity.state_.Clear();
}

LSError ActivityUIAction::Serialize(ParamArchive& archive) {
  if (const LSError error = EntityActivity::Serialize(archive); error != LSOK) return error;
  if (archive.GetArVersion() >= 1) {
    // Only the first loading pass creates the action. Saving and later passes work on the one
    // present, and for them a missing "action" class is an error.
    const bool creating = archive.IsLoading() && archive.GetPass() == 1;
    if (!creating && action_ == nullptr) {
      // Nothing was saved for no action.
    } else {
      ParamArchiveMember member(archive, "action");
      if (!member.IsOpen()) {
        // A first pass without the class simply has no action.
        if (!creating) return archive.OnError(LSNoEntry, "action");
      } else {
        if (creating) action_ = TheUserActionServices().CreateFromArchive(member.Child());
        // The services may decline to make an action; its saved data is then skipped and the load
        // goes on.
        if (action_ != nullptr) {
          if (const LSError error = action_->Serialize(member.Child()); error != LSOK) return error;
        }
      }
    }
  }
  return archive.SerializeObject("state", state_, 1);
}

// --- ActivityEvent ---------------------------------------------------------------------------------

LSError ActivityEvent::Serialize(ParamArchive& archive) {
  if (archive.GetArVersion() < 0) return LSOK;
  if (archive.IsSaving()) {
    EntityActivity* const target = activity.Get();
    // An empty link writes nothing, which a load accepts as no activity.
    if (target == nullptr) return LSOK;
    ParamArchiveMember member(archive, "activity");
    if (!member.IsOpen()) return LSStructure;
    RString name(target->ActivityClassName());
    return member.Child().SerializeString(kActivityTypeKey, name, 0);
  }
  if (archive.GetPass() != 2) return LSOK;
  // Cleared first, so a missing class, an empty name or a kind without a find function leaves no
  // old link behind.
  activity = LLink<EntityActivity>();
  ParamArchiveMember member(archive, "activity");
  if (!member.IsOpen()) return LSOK;
  ParamArchive& child = member.Child();
  // The name is read and find is called with the child in pass 1, although the outer load is in
  // pass 2.
  child.SetPass(1);
  RString name;
  if (const LSError error = child.SerializeString(kActivityTypeKey, name, 0); error != LSOK) return error;
  if (name.IsEmpty()) return LSOK;
  const ActivityClassTypeInfo* const info = ActivityClasses().Find(name.CStr());
  if (info != nullptr && info->find != nullptr) activity = LLink<EntityActivity>(info->find(child));
  return LSOK;
}
