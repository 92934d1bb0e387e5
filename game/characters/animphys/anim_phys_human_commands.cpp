/*
 * Turns calls from character code into graph variable writes and queued graph commands on the
 * agent, through indices that each constructor looks up once from the agent's type. The action
 * command also works in the other direction: its pre-physics update turns the graph's current tags
 * into a phase and a finished flag, and that flag decides what its post-physics update returns.
 * Start clears the flag, so it has to run before a finished command object is used for another
 * action.
 */
#include "game/characters/animphys/anim_phys_human_commands.h"

#include <array>
#include <string>

#include "animation/anim_core.h"

namespace gamelib {

namespace {

// Built once, on the first call. With 256 entries every uint8_t is a valid index, and the static
// lifetime keeps the string_view handed out by AnimPhysCommandTypeName valid.
const std::array<std::string, 256>& CommandTypeNames() {
  static const std::array<std::string, 256> names = [] {
    std::array<std::string, 256> table;
    table[kAnimPhysCommandAction] = "AnimPhysCommandHumanAction";
    return table;
  }();
  return names;
}

// The tag handle of a name, resolved without any check.
int32_t HumanCommandTag(const char* name) {
  // Without a current core the handle is -1. Tag lookups do not go through HumanCommandBinding, so
  // a name missing from the graph does not stop them.
  zrn::AnimCore* const core = zrn::AnimCore::Current();
  return core != nullptr ? core->InternName(name) : -1;
}

// Binds the names in order and stops at the first the graph lacks, so that
// the later bindings stay unbound.
class HumanCommandBinding {
 public:
  explicit HumanCommandBinding(const AnimPhysAgentType& type) : type_(type) {}
  void Int(uint16_t& index, const char* name) { Bind(index, name, &AnimPhysAgentType::FindIntVariable); }
  void Float(uint16_t& index, const char* name) { Bind(index, name, &AnimPhysAgentType::FindFloatVariable); }
  void Bool(uint16_t& index, const char* name) { Bind(index, name, &AnimPhysAgentType::FindBoolVariable); }
  void Command(int32_t& id, const char* name) {
    if (!going_) return;
    id = type_.FindCommand(name);
    going_ = id != kAnimPhysNoCommand;
  }

 private:
  void Bind(uint16_t& index, const char* name, uint16_t (AnimPhysAgentType::*find)(const char*) const) {
    if (!going_) return;
    // The failed lookup's kAnimPhysNoVariable is stored too, so the member reads as unbound. From
    // then on going_ is false and later calls leave their members at their initial values.
    index = (type_.*find)(name);
    going_ = index != kAnimPhysNoVariable;
  }
  const AnimPhysAgentType& type_;
  bool going_ = true;
};

}  // namespace

std::string_view AnimPhysCommandTypeName(uint8_t type) { return CommandTypeNames()[type]; }

AnimPhysCommandHumanMove::AnimPhysCommandHumanMove(AnimPhysAgent* agent)
    : AnimPhysCommand(agent),
      tagErected_(HumanCommandTag("TagErected")),
      tagCrouch_(HumanCommandTag("TagCrouch")),
      tagProne_(HumanCommandTag("TagProne")) {
  // The order decides what survives a missing name: if the graph lacks "MovementSpeed", stance and
  // direction stay bound, while the angle, the raised flag and the roll command do not.
  HumanCommandBinding binding(agent->Type());
  binding.Int(stance_, "Stance");
  binding.Float(movementDirection_, "MovementDirection");
  binding.Float(movementSpeed_, "MovementSpeed");
  binding.Float(movementAngleX_, "MovementAngleX");
  binding.Bool(raised_, "Raised");
  binding.Command(commandRoll_, "CMD_Roll");
}

// Zeroes the speed so that a value left in the graph from earlier does not move the character on
// activation; the direction is left as it was.
void AnimPhysCommandHumanMove::OnActivate(AnimPhysCommand*) { agent_->SetFloatVariable(movementSpeed_, 0.0f); }

void AnimPhysCommandHumanMove::SetSpeedAndDirection(float speed, float direction) {
  agent_->SetFloatVariable(movementSpeed_, speed);
  // Converts radians to degrees, 0.31830987 being 1/pi: a direction of 1.5708 is written as about
  // 90. Skipping this at zero speed lets a stopping character keep its last heading.
  if (speed > 0.0f) agent_->SetFloatVariable(movementDirection_, direction * 180.0f * 0.31830987f);
}

// Splits one number into two variables: 1 writes stance 1 with raised false, 4 writes stance 1
// with raised true. GetStance therefore returns 1 for both. The range is not checked here.
void AnimPhysCommandHumanMove::SetStance(int32_t stance) {
  agent_->SetIntVariable(stance_, stance < 3 ? stance : stance - 3);
  agent_->SetBoolVariable(raised_, stance > 2);
}

void AnimPhysCommandHumanMove::Roll(uint8_t direction) { agent_->QueueCommand(commandRoll_, direction); }

AnimPhysCommandHumanAction::AnimPhysCommandHumanAction(AnimPhysAgent* agent, bool fullBody)
    : AnimPhysCommand(agent),
      tagErected_(HumanCommandTag("TagErected")),
      tagCrouch_(HumanCommandTag("TagCrouch")),
      tagProne_(HumanCommandTag("TagProne")),
      tagActions_(HumanCommandTag("TagActions")),
      tagFullBodyActions_(HumanCommandTag("TagFullBodyActions")),
      tagActionsIn_(HumanCommandTag("TagActionsIn")),
      tagActionsLoop_(HumanCommandTag("TagActionsLoop")),
      tagActionsLoop2_(HumanCommandTag("TagActionsLoop2")),
      tagActionsAction_(HumanCommandTag("TagActionsAction")),
      tagActionsEnd_(HumanCommandTag("TagActionsEnd")),
      tagActionsEnd2_(HumanCommandTag("TagActionsEnd2")),
      fullBody_(fullBody) {
  // "CMD_Action" comes before the other two commands, so a graph without it leaves the full-body
  // action unbound as well, even for a command built with fullBody set.
  HumanCommandBinding binding(agent->Type());
  binding.Int(stance_, "Stance");
  binding.Command(commandAction_, "CMD_Action");
  binding.Command(commandInternalAction_, "CMD_InternalAction");
  binding.Command(commandFullBodyAction_, "CMD_FullBodyAction");
}

void AnimPhysCommandHumanAction::PrePhysUpdate(const AnimPhysPrePhysContext& context) {
  // Once the main tag is absent the action counts as over, and PostPhysUpdate returns false from
  // then on. The tag's return alone does not undo this; only Start clears the bit here.
  if (!context.HasTag(fullBody_ ? tagFullBodyActions_ : tagActions_)) {
    phase_ = 0;
    flags_ |= kAnimPhysCommandFinished;
    return;
  }
  // The first match wins, so order matters when tags overlap, as they may during a blend: in and
  // loop together give 1, and an end tag together with the second loop gives 3, not 5.
  const std::array<std::pair<int32_t, int32_t>, 6> phases = {{{tagActionsIn_, 1},
                                                              {tagActionsLoop_, 2},
                                                              {tagActionsEnd_, 3},
                                                              {tagActionsEnd2_, 4},
                                                              {tagActionsLoop2_, 5},
                                                              {tagActionsAction_, 6}}};
  for (const auto& [tag, phase] : phases) {
    if (context.HasTag(tag)) {
      phase_ = phase;
      return;
    }
  }
  phase_ = 7;
}

// Clears the finished bit before queueing, so that the result of an earlier run does not end the
// new one. The phase keeps its old value until the next PrePhysUpdate.
void AnimPhysCommandHumanAction::Start(int32_t argument) {
  flags_ &= ~kAnimPhysCommandFinished;
  agent_->QueueCommand(fullBody_ ? commandFullBodyAction_ : commandAction_, argument);
}

void AnimPhysCommandHumanAction::InternalAction(int32_t argument) {
  agent_->QueueCommand(commandInternalAction_, argument);
}

AnimPhysCommandHumanLookAt::AnimPhysCommandHumanLookAt(AnimPhysAgent* agent) : AnimPhysCommand(agent) {
  HumanCommandBinding binding(agent->Type());
  binding.Float(lookDirY_, "LookDirY");
  binding.Float(lookDirX_, "LookDirX");
  binding.Command(commandLook_, "CMD_Look");
}

// The direction is written on every call, but the command is queued only when the enabled state
// changes: calls with true, true, false queue 1 once and then 0 once.
void AnimPhysCommandHumanLookAt::SetLookAt(bool enabled, float lookY, float lookX) {
  agent_->SetFloatVariable(lookDirY_, lookY);
  agent_->SetFloatVariable(lookDirX_, lookX);
  if (enabled != lookEnabled_) {
    agent_->QueueCommand(commandLook_, enabled ? 1 : 0);
    lookEnabled_ = enabled;
  }
}

// "Raised" is bound first, so a graph without it leaves both aim variables unbound too.
AnimPhysCommandHumanWeapons::AnimPhysCommandHumanWeapons(AnimPhysAgent* agent) : AnimPhysCommand(agent) {
  HumanCommandBinding binding(agent->Type());
  binding.Bool(raised_, "Raised");
  binding.Float(aimY_, "AimY");
  binding.Float(aimX_, "AimX");
}

void AnimPhysCommandHumanWeapons::SetAim(float aimY, float aimX) {
  agent_->SetFloatVariable(aimY_, aimY);
  agent_->SetFloatVariable(aimX_, aimX);
}

}  // namespace gamelib
