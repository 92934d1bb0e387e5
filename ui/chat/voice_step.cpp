/*
 * Turns the player's keys into channel changes and voice transmissions, one step per call of
 * SimulatePlayerKeys. While no transmission runs, the toggle key or a push-to-talk key starts one;
 * while one runs, VoiceStep decides whether it goes on. The running state is kept by the World and
 * read back through VoiceTransmissionRunning.
 */
#include "engine/engine.h"
#include "input/input.h"
#include "input/user_action_table.h"
#include "src/system/engine_events.h"
#include "ui/chat/chat.h"
#include "ui/chat/voice_transmission.h"

namespace {

constexpr int32_t kVoiceStoppedByToggle = 2;
constexpr int32_t kVoiceStopped = 1;

constexpr int32_t kPrevChannel = FindUserActionIndex("PrevChannel");
constexpr int32_t kNextChannel = FindUserActionIndex("NextChannel");
constexpr int32_t kVoiceOverNet = FindUserActionIndex("VoiceOverNet");
// Talks on the active channel.
constexpr int32_t kActiveChannel = -2;

// The channel each push-to-talk key talks on. Sides, commanders and groups
// have no voice channel of their own here: they talk globally.
struct PushToTalkKey {
  int32_t action;
  int32_t channel;
};
// Searched in order, and the first key pressed wins: with PushToTalk and PushToTalkDirect pressed
// in the same frame, the active channel is kept.
constexpr PushToTalkKey kPushToTalkKeys[] = {
    {FindUserActionIndex("PushToTalk"), kActiveChannel},
    {FindUserActionIndex("PushToTalkAll"), chat_channel::kGlobal},
    {FindUserActionIndex("PushToTalkSide"), chat_channel::kGlobal},
    {FindUserActionIndex("PushToTalkCommand"), chat_channel::kGlobal},
    {FindUserActionIndex("PushToTalkGroup"), chat_channel::kGlobal},
    {FindUserActionIndex("PushToTalkVehicle"), chat_channel::kVehicle},
    {FindUserActionIndex("PushToTalkDirect"), chat_channel::kDirect},
};

}  // namespace

void Chat::VoiceStep(ActionQueries& input) {
  // The toggle key stops a push-to-talk transmission as well. The World's transmission is not
  // ended in this branch: a later step, with the toggle cleared and no push-to-talk key held, gets
  // past the tests below and ends it.
  if (input.GetActionDown(kVoiceOverNet, true, true)) {
    network_.StopVoiceTransmission();
    network_.SetVoiceState(kVoiceStoppedByToggle);
    world_.ClearVoiceToggle();
    network_.SetVoiceTransmission(false);
    return;
  }
  if (world_.VoiceToggled()) return;
  for (const PushToTalkKey& key : kPushToTalkKeys) {
    // Any held key keeps the transmission going, not just the one that started it.
    if (input.GetAction(key.action, true, false) != 0.0f) return;
  }
  // Counterpart of RememberActiveChatChannel in StartVoiceOnKeys.
  channels_.ApplyPendingChatChannel();
  network_.StopVoiceTransmission();
  network_.SetVoiceState(kVoiceStopped);
  const zrn::VONStateEvent event(0);
  world_.Broadcast(event);
  world_.EndVoiceTransmission();
}

void Chat::SimulatePlayerKeys(ActionQueries& input, bool playerReady) {
  // A player who is not ready loses a running transmission at once, and no key is read.
  if (!playerReady) {
    if (world_.VoiceTransmissionRunning()) {
      network_.StopVoiceTransmission();
      network_.SetVoiceTransmission(false);
      world_.ClearVoiceToggle();
      world_.EndVoiceTransmission();
    }
    return;
  }
  // Runs before the voice keys, so that a transmission started in this frame uses the newly chosen
  // channel.
  StepChannelKeys(input);
  if (world_.VoiceTransmissionRunning()) {
    VoiceStep(input);
  } else {
    StartVoiceOnKeys(input);
  }
}

void Chat::StepChannelKeys(ActionQueries& input) {
  // Both keys in one frame cancel out but still tell the scripts.
  const bool back = input.GetActionDown(kPrevChannel, true, true);
  const bool forward = input.GetActionDown(kNextChannel, true, true);
  if (back) channels_.PrevChatChannel();
  if (forward) channels_.NextChatChannel();
  if (back || forward) world_.RaiseChatChannelEvent();
}

bool Chat::StartVoiceOnKeys(ActionQueries& input) {
  if (input.GetActionDown(kVoiceOverNet, true, true)) {
    BeginVoiceTransmission(true);
    return true;
  }
  for (const PushToTalkKey& key : kPushToTalkKeys) {
    if (!input.GetActionDown(key.action, true, false)) continue;
    // Letting go goes back to the channel used before.
    channels_.RememberActiveChatChannel();
    // Has to precede BeginVoiceTransmission, whose marker puts the voice on the channel active at
    // that moment.
    if (key.channel != kActiveChannel) channels_.SetActiveChatChannel(key.channel);
    BeginVoiceTransmission(false);
    return true;
  }
  return false;
}

void Chat::BeginVoiceTransmission(bool toggled) {
  network_.SetVoiceTransmission(true);
  // Made for what its constructor does and dropped on return; it does not itself record that the
  // voice is running.
  const VoiceTransmissionMarker marker(channels_, cursor_);
  world_.BeginVoiceTransmission(toggled);
}
