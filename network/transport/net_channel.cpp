/*
 * Keeps a channel's receive handler and filters under its lock and picks the one that gets a
 * message. Handlers are returned by value, so a caller can release the lock before running one.
 */
#include "network/transport/net_channel.h"

#include <algorithm>

void NetChannel::SetReceiveHandler(NetMessageHandler handler, void* context) {
  std::lock_guard guard(lock_);
  receiveHandler_ = handler;
  receiveContext_ = context;
}

void NetChannel::AddReceiveFilter(const ReceiveFilter& filter) {
  std::lock_guard guard(lock_);
  // A replaced filter moves to the back, behind the others in matching order.
  std::erase_if(filters_, [&](const ReceiveFilter& f) {
    return f.mask == filter.mask && f.value == filter.value;
  });
  filters_.push_back(filter);
}

bool NetChannel::RemoveReceiveFilter(uint16_t mask, uint16_t value) {
  std::lock_guard guard(lock_);
  const auto found = std::find_if(filters_.begin(), filters_.end(), [&](const ReceiveFilter& f) {
    return f.mask == mask && f.value == value;
  });
  if (found == filters_.end()) return false;
  filters_.erase(found);
  return true;
}

Ref<NetMessage> NetChannel::GetMessageInFlight() const {
  std::lock_guard guard(lock_);
  return inFlight_;
}

ReceiveFilter NetChannel::HandlerForLocked(uint16_t flags) const {
  // The first match wins: mask 3 with value 1 takes flags 5, as 5 & 3 is 1.
  for (const ReceiveFilter& filter : filters_) {
    if ((flags & filter.mask) == filter.value) return filter;
  }
  return ReceiveFilter{0, 0, receiveHandler_, receiveContext_};
}

void NetChannel::ClearHandlersLocked() {
  filters_.clear();
  receiveHandler_ = nullptr;
  receiveContext_ = nullptr;
}

void NetChannel::NotifySent(NetMessage& message) {
  // Read once, so the state tested is the state reported.
  const uint32_t state = message.GetState();
  if (NetMessageNotificationWanted(state, message.Threshold())) message.Notify(state);
}
