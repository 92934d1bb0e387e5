/*
 * Keeps the messages in a deque sorted by serial, beside a map that counts messages and bytes per
 * sender. Every path that adds or removes a message must adjust both, or a sender's limit would
 * drift from what it really has waiting.
 */
#include "network/transport/session/received_queue.h"

#include <algorithm>

bool ReceivedQueue::Insert(Ref<NetMessage> message) {
  // Creates an empty share for a new sender, which a refusal below has to erase again.
  Share& share = shares_[message->GetChannel()];
  const size_t bytes = message->GetDataSize();
  if (share.messages + 1 > kMaxMessagesPerSender || share.bytes + bytes > kMaxBytesPerSender) {
    if (share.messages == 0) shares_.erase(message->GetChannel());
    return false;
  }
  ++share.messages;
  share.bytes += bytes;
  const uint32_t serial = message->GetSerial();
  // The signed difference survives the wrap: serial 0xFFFFFFFE against head 1 gives -3 and goes in
  // front.
  if (messages_.empty() || static_cast<int32_t>(serial - messages_.front()->GetSerial()) < 0) {
    messages_.push_front(std::move(message));
    return true;
  }
  // Distances from the head are ascending along the queue.
  const uint32_t head = messages_.front()->GetSerial();
  const uint32_t distance = serial - head;
  // Starts behind the head, so a serial equal to the head's lands right after it.
  const auto at = std::lower_bound(
      messages_.begin() + 1, messages_.end(), distance,
      [head](const Ref<NetMessage>& queued, uint32_t d) { return queued->GetSerial() - head < d; });
  messages_.insert(at, std::move(message));
  return true;
}

void ReceivedQueue::Release(const NetMessage& message) {
  const auto found = shares_.find(message.GetChannel());
  if (found == shares_.end()) return;
  Share& share = found->second;
  // Capped at the share's bytes so that the unsigned count cannot wrap below zero.
  share.bytes -= std::min<size_t>(share.bytes, message.GetDataSize());
  if (--share.messages == 0) shares_.erase(found);
}

Ref<NetMessage> ReceivedQueue::PopFront() {
  if (messages_.empty()) return {};
  Ref<NetMessage> head = std::move(messages_.front());
  messages_.pop_front();
  Release(*head);
  return head;
}

// With perSender 2, the queue A1 A2 B1 A3 yields A1 A2 B1 and keeps A3.
std::vector<Ref<NetMessage>> ReceivedQueue::TakeBatch(size_t perSender) {
  std::vector<Ref<NetMessage>> taken;
  std::unordered_map<const NetMessageChannel*, size_t> takenBySender;
  std::deque<Ref<NetMessage>> kept;
  for (Ref<NetMessage>& message : messages_) {
    size_t& count = takenBySender[message->GetChannel()];
    if (count < perSender) {
      ++count;
      // Must precede the move, which empties the reference.
      Release(*message);
      taken.push_back(std::move(message));
    } else {
      kept.push_back(std::move(message));
    }
  }
  messages_ = std::move(kept);
  return taken;
}

size_t ReceivedQueue::RemoveFrom(const NetMessageChannel* sender) {
  const size_t before = messages_.size();
  std::erase_if(messages_,
                [sender](const Ref<NetMessage>& queued) { return queued->GetChannel() == sender; });
  shares_.erase(sender);
  return before - messages_.size();
}

void ReceivedQueue::Clear() {
  messages_.clear();
  shares_.clear();
}
