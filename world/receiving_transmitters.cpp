/*
 * Follows which transmitters the listener receives and steers the chat when one of them changes.
 * Each update first handles the chat, then adds, refreshes or removes the transmitter's entry, and
 * last compares its frequency with the subscription taken before. Once raised, the changed flag
 * stays up until TakeSubscription rebuilds the frequency list from the entries.
 */
#include "world/receiving_transmitters.h"

#include <algorithm>

#include "entities/entity.h"

namespace {

class NoTransmitterChat final : public ITransmitterChat {
 public:
  int32_t CurrentChatChannel() const override { return 0; }
  void SetActiveChatChannel(int32_t) override {}
  void SetPlayerStaticTransmitter(Entity*) override {}
  void RebuildTalkingTransmitters(Entity*) override {}
};

NoTransmitterChat noTransmitterChat;
ITransmitterChat* installedTransmitterChat = nullptr;

}  // namespace

ITransmitterChat& TheTransmitterChat() {
  return installedTransmitterChat != nullptr ? *installedTransmitterChat : noTransmitterChat;
}

ITransmitterChat* InstallTransmitterChat(ITransmitterChat* chat) {
  ITransmitterChat* const previous = installedTransmitterChat;
  installedTransmitterChat = chat;
  return previous;
}

bool ReceivingTransmitters::Contains(const Entity& transmitter) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&transmitter](const Entry& entry) { return entry.transmitter.Get() == &transmitter; });
}

std::vector<Ref<Entity>> ReceivingTransmitters::Transmitters() const {
  std::vector<Ref<Entity>> transmitters;
  transmitters.reserve(entries_.size());
  for (const Entry& entry : entries_) transmitters.push_back(entry.transmitter);
  return transmitters;
}

bool ReceivingTransmitters::Subscribed(float frequency) const {
  // Exact float comparison fits here because the stored frequencies are copies of transmitter
  // values, with no arithmetic in between.
  return std::find(subscribed_.begin(), subscribed_.end(), frequency) != subscribed_.end();
}

void ReceivingTransmitters::Update(Entity& transmitter, TransmitterView& state, ITransmitterChat& chat) {
  if (state.changed) {
    // Cleared in the caller's state, so one change steers the chat once; the list below is updated
    // on every call.
    state.changed = false;
    const bool talks = state.on && state.nearCamera && state.broadcastEnabled &&
                       chat.CurrentChatChannel() != ITransmitterChat::kTransmitterChannel;
    if (talks) {
      if (state.isStatic) chat.SetPlayerStaticTransmitter(&transmitter);
      chat.RebuildTalkingTransmitters(&transmitter);
      chat.SetActiveChatChannel(ITransmitterChat::kTransmitterChannel);
    } else {
      if (state.isStatic) chat.SetPlayerStaticTransmitter(nullptr);
      chat.RebuildTalkingTransmitters(nullptr);
      chat.SetActiveChatChannel(chat.CurrentChatChannel());
    }
  }
  const bool receives = state.on && state.nearCamera && state.receiveEnabled;
  const auto listed = std::find_if(entries_.begin(), entries_.end(),
                                   [&transmitter](const Entry& entry) { return entry.transmitter.Get() == &transmitter; });
  bool added = false;
  bool removed = false;
  if (receives && listed == entries_.end()) {
    entries_.push_back({Ref<Entity>(&transmitter), state.frequency});
    added = true;
  } else if (receives) {
    listed->frequency = state.frequency;
  } else if (listed != entries_.end()) {
    entries_.erase(listed);
    removed = true;
  }
  if (added || removed) chat.SetActiveChatChannel(chat.CurrentChatChannel());
  // With the flag already up there is nothing more to decide: the next TakeSubscription reads all
  // entries anyway.
  if ((!added && !removed) || subscriptionChanged_) return;
  if (added) {
    // A second transmitter on an already subscribed 40.5 needs no new subscription; the first one
    // on 41 does.
    subscriptionChanged_ = !Subscribed(state.frequency);
    return;
  }
  // Runs after the erase, so only the remaining entries count: dropping one of two on 40.5 leaves
  // the subscription as it is.
  const bool stillHeard = std::any_of(entries_.begin(), entries_.end(),
                                      [&state](const Entry& entry) { return entry.frequency == state.frequency; });
  subscriptionChanged_ = Subscribed(state.frequency) && !stillHeard;
}

const std::vector<float>& ReceivingTransmitters::TakeSubscription() {
  // Must be emptied first, because Subscribed searches the list being built to skip duplicates:
  // entries on 40, 50 and 40 give 40, 50. The returned reference is to this member, so the next
  // call overwrites what the caller sees.
  subscribed_.clear();
  for (const Entry& entry : entries_) {
    if (!Subscribed(entry.frequency)) subscribed_.push_back(entry.frequency);
  }
  subscriptionChanged_ = false;
  return subscribed_;
}
