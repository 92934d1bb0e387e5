/*
 * Runs scripted actions on a human character and keeps the script's callback and the command in
 * step. The constructor links the two; from then on each pre-physics step hands fired animation
 * events to the callback, and each post-physics step asks it whether to cancel. The full-body form
 * may first wait for a stance, and starts its action only when the animation's tags show that
 * stance. Returning false after physics ends the command, and its destructor reports the finish
 * before it breaks the link. The callback can outlive the command, so its calls to it test the
 * pointer first.
 */
#include "game/characters/human/human_command_action.h"

#include "animation/anim_core.h"
#include "game/characters/human/human_command_move.h"
#include "game/characters/human/human_input_controller.h"
#include "game/characters/human/human_temp.h"
#include "src/system/log_print.h"

namespace human_command_action_impl {
namespace {

constexpr uint32_t kActionLogChannel = 256;
// Cancel sends this id to the animation graph through InternalAction.
constexpr int32_t kCancelInternalCommand = -2;

// From erect crouched then prone, from crouched erect then prone, from
// prone crouched then erect; kNone when the mask allows none of them.
int32_t NearestAllowedStance(int32_t current, uint32_t mask) {
  // Indexed by the current stance, each row in order of preference. From prone (row 2) with mask
  // 0b011 the first choice is 1, bit 1 is set, and the result is crouched; with mask 0b001 it
  // falls through to 0, erect.
  static constexpr int32_t kPreferred[3][2] = {{1, 2}, {0, 2}, {1, 0}};
  if (current < 0 || current > 2) return HumanCommandActionFullBody::kNone;
  for (const int32_t stance : kPreferred[current])
    if ((mask & (1u << stance)) != 0) return stance;
  return HumanCommandActionFullBody::kNone;
}

}  // namespace
}  // namespace human_command_action_impl

// ---- callback ------------------------------------------------------------------------------------

HumanCommandActionCallback::~HumanCommandActionCallback() = default;

// Stores plain pointers and takes no ownership; the command's destructor clears them through
// Unlink.
void HumanCommandActionCallback::Link(HumanTemp& character, HumanCommandAction& command) {
  character_ = &character;
  command_ = &command;
}

void HumanCommandActionCallback::Unlink() {
  character_ = nullptr;
  command_ = nullptr;
}

void HumanCommandActionCallback::Cancel() {
  if (command_ != nullptr) command_->Cancel();
}

void HumanCommandActionCallback::InternalCommand(int32_t id) {
  if (command_ != nullptr) command_->InternalAction(id);
}

void HumanCommandActionCallback::EnableCancelCondition(bool enable) {
  // FindMethod gives kNoMethod for a class without the method, the same value that switches the
  // condition off, so both cases end in the default condition.
  cancelCondition_ = enable ? FindMethod("CancelCondition") : kNoMethod;
}

bool HumanCommandActionCallback::DefaultCancelCondition() const {
  return command_ != nullptr && command_->DefaultCancelCondition();
}

// A script's own condition replaces the default one; the two are not combined.
bool HumanCommandActionCallback::CancelConditionHolds() {
  if (cancelCondition_ != kNoMethod) return CallCancelCondition(cancelCondition_);
  return DefaultCancelCondition();
}

int32_t HumanCommandActionCallback::GetState() const { return command_ != nullptr ? command_->Phase() : 0; }

HumanCommandActionCallback::Registration HumanCommandActionCallback::RegisterAnimationEvent(const char* eventName,
                                                                                         int32_t userValue) {
  using human_command_action_impl::kActionLogChannel;
  // The handler's index is looked up once and kept. A failed lookup stores kNoMethod again, so the
  // next registration repeats the search.
  if (eventHandler_ == kNoMethod) {
    eventHandler_ = FindMethod("OnAnimationEvent");
    if (eventHandler_ == kNoMethod) {
      zrn::LogPrint(zrn::kLogError, kActionLogChannel, "RegisterAnimationEvent failed, fn %s doesn't exist",
                    "OnAnimationEvent");
      return Registration::kNoHandler;
    }
  }
  zrn::AnimCore* const core = zrn::AnimCore::Current();
  // A missing animation system, a null name and an empty name all become -1 and share the unknown
  // event path below.
  const int32_t eventId = core != nullptr && eventName != nullptr && *eventName != '\0' ? core->FindName(eventName) : -1;
  if (eventId < 0) {
    zrn::LogPrint(zrn::kLogError, kActionLogChannel, "RegisterAnimationEvent failed, %s event doesn't exist",
                  eventName != nullptr ? eventName : "");
    return Registration::kNoEvent;
  }
  // Checked after the name, so an unknown event is reported as kNoEvent even when all eight slots
  // are taken.
  if (eventCount_ >= kEventSlots) return Registration::kFull;
  events_[static_cast<size_t>(eventCount_++)] = {eventId, userValue};
  return Registration::kRegistered;
}

// Events are handed over in the order they fired, and an event that fired twice is handed over
// twice. If one event id was registered twice, the break means only the earlier slot's value is
// delivered.
void HumanCommandActionCallback::DispatchEvents(const zrn::AnimFiredEvent* events, uint32_t count) {
  if (events == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    for (int32_t slot = 0; slot < eventCount_; ++slot) {
      if (events_[static_cast<size_t>(slot)].eventId != events[i].nameId) continue;
      OnAnimationEvent(events_[static_cast<size_t>(slot)].userValue);
      break;
    }
  }
}

// ---- upper-body action -----------------------------------------------------------------------

HumanCommandAction::HumanCommandAction(HumanTemp& owner, Ref<HumanCommandActionCallback> callback, bool fullBody)
    : HumanCommand(owner),
      AnimPhysCommandHumanAction(owner.Agent(), fullBody),
      controller_(dynamic_cast<const HumanInputController*>(HumanCommand::InputController())),
      callback_(std::move(callback)) {
  // Tells the agent to delete the command when it leaves, which is why Create hands over a
  // unique_ptr that the caller is expected to pass on.
  flags_ |= gamelib::kAnimPhysCommandDeleteOnLeave;
  if (callback_) callback_->Link(owner, *this);
}

std::unique_ptr<HumanCommandAction> HumanCommandAction::Create(HumanTemp& owner,
                                                               Ref<HumanCommandActionCallback> callback) {
  if (owner.Agent() == nullptr) return nullptr;
  // The constructor is protected, so std::make_unique could not reach it.
  return std::unique_ptr<HumanCommandAction>(new HumanCommandAction(owner, std::move(callback), false));
}

HumanCommandAction::~HumanCommandAction() {
  // Comes before the unlinking, so the script's OnFinish can still reach the character and the
  // command through its callback. It does nothing if the finish was already reported.
  ReportFinish();
  // The script may keep its callback: it must not reach a deleted command.
  if (callback_ && callback_->Command() == this) callback_->Unlink();
}

void HumanCommandAction::PrePhysUpdate(const gamelib::AnimPhysPrePhysContext& context) {
  AnimPhysCommandHumanAction::PrePhysUpdate(context);
  // Runs after the base step; an event handler may call Cancel here, and the PostPhysUpdate that
  // follows then returns false.
  if (callback_) callback_->DispatchEvents(context.events, context.eventCount);
}

// False ends the command. A cancel from elsewhere only sets a flag, so this is where it takes
// effect.
bool HumanCommandAction::PostPhysUpdate(gamelib::AnimPhysPostPhysContext&) {
  // A canceled action stays canceled: it is not sent the cancel again.
  if (IsFinished() || IsCanceled()) return false;
  if (callback_ && callback_->CancelConditionHolds()) {
    Cancel();
    return false;
  }
  return true;
}

// An upper-body action gives way when the main command sprints (movement index 3) or holds a
// raised stance (index 3 to 5). When the main command is not a move command, nothing cancels by
// default.
bool HumanCommandAction::DefaultCancelCondition() const {
  const gamelib::AnimPhysAgent* const agent = Agent();
  const HumanCommandMove* const move = agent != nullptr ? AsHumanCommandMove(agent->MainCommand()) : nullptr;
  return move != nullptr && (move->MovementIndex() == 3 || move->StanceIndex() >= HumanCommandMove::kRaisedStances);
}

void HumanCommandAction::Cancel() {
  InternalAction(human_command_action_impl::kCancelInternalCommand);
  // The flag ends the command at its next PostPhysUpdate and is what ReportFinish later passes to
  // OnFinish.
  flags_ |= kCanceled;
}

void HumanCommandAction::ReportFinish() {
  if ((flags_ & kFinishReported) != 0) return;
  // Set before the call, so an OnFinish that leads back here does not report a second time.
  flags_ |= kFinishReported;
  if (callback_) callback_->OnFinish(IsCanceled());
}

// ---- full-body action ------------------------------------------------------------------------

std::unique_ptr<HumanCommandActionFullBody> HumanCommandActionFullBody::Create(
    HumanTemp& owner, Ref<HumanCommandActionCallback> callback) {
  if (owner.Agent() == nullptr) return nullptr;
  return std::unique_ptr<HumanCommandActionFullBody>(new HumanCommandActionFullBody(owner, std::move(callback)));
}

// Starts at once when the current stance is in the mask. Otherwise it requests the nearest allowed
// stance and leaves the start to PrePhysUpdate: erect with mask 0b100 waits for prone. When no
// stance is allowed nothing is pending, and the action starts in the stance it has.
void HumanCommandActionFullBody::StartAction(int32_t actionId, uint32_t stanceMask) {
  const int32_t current = GetStance();
  if (current < 0 || current > 2 || (stanceMask & (1u << current)) == 0) {
    const int32_t stance = human_command_action_impl::NearestAllowedStance(current, stanceMask);
    if (stance != kNone) {
      pendingStance_ = stance;
      pendingAction_ = actionId;
      SetStanceValue(stance);
    }
  }
  if (pendingStance_ == kNone) Start(actionId);
  stanceMask_ = stanceMask;
}

bool HumanCommandActionFullBody::PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo&) {
  if (pendingAction_ != kNone) return true;
  const HumanInputController* const controller = Controller();
  if (controller == nullptr) return true;
  const int32_t request = controller->GetStanceRequest();
  // Stance requests count from one and mask bits from zero, hence the minus one. With mask 0b011 a
  // request for prone tests bit 2, finds it clear and is ignored.
  if (request >= HumanInputController::kErect && request <= HumanInputController::kProne &&
      (stanceMask_ & (1u << (request - 1))) != 0) {
    SetStanceValue(request - 1);
  }
  return true;
}

// Reads the stance the animation has actually reached, which can lag behind the one requested with
// SetStanceValue. kNone means no stance tag is active, and it can't match a pending stance.
int32_t HumanCommandActionFullBody::TaggedStance(const gamelib::AnimPhysPrePhysContext& context) const {
  if (context.HasTag(tagErected_)) return 0;
  if (context.HasTag(tagCrouch_)) return 1;
  if (context.HasTag(tagProne_)) return 2;
  return kNone;
}

void HumanCommandActionFullBody::PrePhysUpdate(const gamelib::AnimPhysPrePhysContext& context) {
  if (pendingStance_ == kNone) {
    HumanCommandAction::PrePhysUpdate(context);
    return;
  }
  // While waiting, the base step is skipped, so no animation events reach the callback. That
  // includes the step in which the action starts.
  if (TaggedStance(context) != pendingStance_) return;
  Start(pendingAction_);
  pendingStance_ = kNone;
  pendingAction_ = kNone;
}

bool HumanCommandActionFullBody::PostPhysUpdate(gamelib::AnimPhysPostPhysContext& context) {
  // Set on each step, whether or not the command goes on.
  context.result |= gamelib::kAnimPhysResultTurned;
  return HumanCommandAction::PostPhysUpdate(context);
}

// As the main command itself, this action has no move command to look at, so it reads the input
// directly. A speed of exactly 2 does not cancel; anything above it or a raised weapon does.
bool HumanCommandActionFullBody::DefaultCancelCondition() const {
  const HumanInputController* const controller = Controller();
  if (controller == nullptr) return false;
  float speed = 0.0f;
  Vector3 direction;
  controller->GetMovement(speed, direction);
  return controller->IsWeaponRaised() || speed > 2.0f;
}

// Matches by kind and not by exact type, because the full-body command reports a type of its own
// but inherits the kind test that accepts both.
HumanCommandAction* AsHumanCommandAction(gamelib::AnimPhysCommand* command) {
  return command != nullptr && command->IsCommandKindOf(kHumanCommandAction) ? static_cast<HumanCommandAction*>(command)
                                                                             : nullptr;
}
