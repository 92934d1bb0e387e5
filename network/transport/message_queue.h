#pragma once
// A first-in first-out list of counted message references, linked through
// the messages' queue links, that keeps its count and the bytes its
// datagrams take on the wire.

#include <cstdint>

#include "core/ref_count.h"
#include "network/transport/net_message.h"

class MessageQueue {
 public:
  // A datagram's size on the link: its length plus IP and UDP headers.
  static uint64_t WireBytes(const NetMessage& message) { return uint64_t{message.Size()} + 28; }

  MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;
  ~MessageQueue() { Clear(); }

  void PushBack(const Ref<NetMessage>& message);
  // Before the first message with a larger allocation number, so that
  // resent messages keep the order in which they were made.
  void InsertByAllocation(const Ref<NetMessage>& message);
  Ref<NetMessage> PopFront();
  // Unlinks `message`; false when it is not queued here.
  bool Remove(const NetMessage& message);
  // Releases every message, link by link.
  void Clear();

  NetMessage* Front() const { return head_.Get(); }
  static NetMessage* Next(const NetMessage& message) { return message.QueueLink().Get(); }
  bool Empty() const { return head_.IsNull(); }
  uint32_t Count() const { return count_; }
  uint64_t Bytes() const { return bytes_; }

 private:
  void Unlinked(const NetMessage& message);

  Ref<NetMessage> head_;
  NetMessage* tail_ = nullptr;
  uint32_t count_ = 0;
  uint64_t bytes_ = 0;
};
