#include "engine/engine.h"
#include "input/input.h"
#include "input/user_action_table.h"
#include "src/system/engine_events.h"
#include "ui/chat/chat.h"

namespace {

constexpr int32_t kVoiceStoppedByToggle = 2;
constexpr int32_t kVoiceStopped = 1;

constexpr int32_t kVoiceOverNet = FindUserActionIndex("VoiceOverNet");
constexpr int32_t kPushToTalkActions[] = {
    FindUserActionIndex("PushToTalk"),       FindUserActionIndex("PushToTalkAll"),
    FindUserActionIndex("PushToTalkSide"),   FindUserActionIndex("PushToTalkCommand"),
    FindUserActionIndex("PushToTalkGroup"),  FindUserActionIndex("PushToTalkVehicle"),
    FindUserActionIndex("PushToTalkDirect"),
};

}  // namespace

void Chat::VoiceStep(ActionQueries& input) {
  if (input.GetActionDown(kVoiceOverNet, true, true)) {
    network_.StopVoiceTransmission();
    network_.SetVoiceState(kVoiceStoppedByToggle);
    world_.ClearVoiceToggle();
    network_.SetVoiceTransmission(false);
    return;
  }
  if (world_.VoiceToggled()) return;
  for (const int32_t action : kPushToTalkActions) {
    if (input.GetAction(action, true, false) != 0.0f) return;
  }
  channels_.ApplyPendingChatChannel();
  network_.StopVoiceTransmission();
  network_.SetVoiceState(kVoiceStopped);
  const zrn::VONStateEvent event(0);
  world_.Broadcast(event);
  world_.EndVoiceTransmission();
}
