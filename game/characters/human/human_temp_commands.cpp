// The commands a human character starts on its agent: the main command it
// owns, the modifiers the agent deletes when they leave its list, and the
// movement state scripts read.

#include <algorithm>
#include <span>
#include <vector>

#include "game/characters/human/human_command_action.h"
#include "game/characters/human/human_command_move.h"
#include "game/characters/human/human_temp.h"
#include "src/system/log_print.h"

// Guards the commands against being replaced or deleted while commandsStepping_ is set; true tells
// the caller to give up its change. The error is logged on the first refusal and later ones are
// silent, so a caller that keeps trying does not flood the log.
bool HumanTemp::RefuseWhileStepping() {
  if (!commandsStepping_) return false;
  if (!steppingRefusalSaid_) {
    steppingRefusalSaid_ = true;
    zrn::LogPrint(zrn::kLogError, 256, "%s: commands are not changed while they step",
                  HumanKind().GetClassName().CStr());
  }
  return true;
}

// Takes ownership in either case: a refused command is destroyed with the parameter when the
// method returns false.
bool HumanTemp::StartMainCommand(std::unique_ptr<gamelib::AnimPhysCommand> command) {
  if (!agent_ || !command || RefuseWhileStepping()) return false;
  // The agent gets a plain pointer while ownedMainCommand_ keeps the object alive, so the two must
  // be changed together.
  agent_->SetMainCommand(command.get());
  // The agent no longer holds the replaced command when it is deleted.
  std::unique_ptr<gamelib::AnimPhysCommand> replaced = std::move(ownedMainCommand_);
  ownedMainCommand_ = std::move(command);
  replaced.reset();
  return true;
}

gamelib::AnimPhysCommand* HumanTemp::MainCommand() const { return agent_ ? agent_->MainCommand() : nullptr; }

bool HumanTemp::AddCommandModifier(std::unique_ptr<gamelib::AnimPhysCommand> command) {
  if (!agent_ || !command || RefuseWhileStepping()) return false;
  // ReleaseCommands picks the commands it deletes by this flag, so it must be set before the agent
  // takes the command.
  command->SetFlags(command->Flags() | gamelib::kAnimPhysCommandDeleteOnLeave);
  if (!agent_->AddCommand(command.get())) return false;
  // Released only after the agent accepted the command; on refusal the unique_ptr still deletes
  // it.
  command.release();
  return true;
}

void HumanTemp::DeleteCommandModifier(gamelib::AnimPhysCommand* command) {
  if (!agent_ || command == nullptr || RefuseWhileStepping()) return;
  // The pointer is compared, not followed, until it is found in the list, so a command that has
  // already left and been deleted is ignored.
  const std::span<gamelib::AnimPhysCommand* const> listed = agent_->Commands();
  if (std::find(listed.begin(), listed.end(), command) == listed.end()) return;
  agent_->RemoveCommand(command);
  delete command;
}

bool HumanTemp::StartFullBodyAction(int32_t actionId, Ref<HumanCommandActionCallback> callback,
                                    uint32_t stanceMask) {
  if (RefuseWhileStepping()) return false;
  std::unique_ptr<HumanCommandActionFullBody> action = HumanCommandActionFullBody::Create(*this, std::move(callback));
  if (!action) return false;
  HumanCommandActionFullBody& started = *action;
  StartMainCommand(std::move(action));
  started.StartAction(actionId, stanceMask);
  return true;
}

bool HumanTemp::StartActionModifier(int32_t actionId, Ref<HumanCommandActionCallback> callback) {
  if (!agent_ || RefuseWhileStepping()) return false;
  // The running action is cancelled before it is deleted, and it is gone even if the new one then
  // cannot be made or added.
  if (HumanCommandAction* const running = ActionModifier()) {
    running->Cancel();
    DeleteCommandModifier(running);
  }
  std::unique_ptr<HumanCommandAction> action = HumanCommandAction::Create(*this, std::move(callback));
  HumanCommandAction* const started = action.get();
  if (!AddCommandModifier(std::move(action))) return false;
  // Started only once the agent lists it; the raw pointer stays valid because AddCommandModifier
  // released ownership.
  started->Start(actionId);
  return true;
}

HumanCommandAction* HumanTemp::ActionModifier() const {
  if (!agent_) return nullptr;
  for (gamelib::AnimPhysCommand* const command : agent_->Commands())
    if (HumanCommandAction* const action = AsHumanCommandAction(command)) return action;
  return nullptr;
}

void HumanTemp::GetMovementState(SMovementState& state) const {
  const gamelib::AnimPhysCommand* const main = MainCommand();
  if (main != nullptr && main->IsCommandKindOf(kHumanCommandMove)) {
    const auto* const move = static_cast<const HumanCommandMove*>(main);
    state.m_CommandTypeId = move->GetCommandType();
    state.m_iStanceIdx = move->StanceIndex();
    state.m_iMovement = move->MovementIndex();
    return;
  }
  if (main != nullptr && main->IsCommandKindOf(kHumanCommandActionFullBody)) {
    const auto* const action = static_cast<const gamelib::AnimPhysCommandHumanAction*>(main);
    state.m_CommandTypeId = action->GetCommandType();
    state.m_iStanceIdx = action->GetStance();
    state.m_iMovement = 0;
    return;
  }
  // Only the type is written here; stance and movement keep whatever the caller put in them, so
  // read the type first.
  state.m_CommandTypeId = SMovementState::kNoCommand;
}

void HumanTemp::ReleaseCommands() {
  if (!agent_) return;
  // The commands are gathered first because RemoveCommand changes the list that Commands() views.
  std::vector<gamelib::AnimPhysCommand*> owned;
  for (gamelib::AnimPhysCommand* const command : agent_->Commands())
    if ((command->Flags() & gamelib::kAnimPhysCommandDeleteOnLeave) != 0) owned.push_back(command);
  for (gamelib::AnimPhysCommand* const command : owned) {
    agent_->RemoveCommand(command);
    delete command;
  }
  // A main command set by someone else stays; the owned one is detached before reset deletes it.
  if (agent_->MainCommand() == ownedMainCommand_.get()) agent_->SetMainCommand(nullptr);
  ownedMainCommand_.reset();
}
