#pragma once
// The received user messages of one session object, waiting for the main
// thread in ascending order of their datagram serial. Serials are compared
// modulo 2^32 relative to the head, so the order holds across the wrap.
// Each sender (the channel the message came on) may have at most
// kMaxMessagesPerSender messages or kMaxBytesPerSender body bytes waiting:
// a main thread that stops collecting must not let one sender grow the
// queue without bound.
//
// Not synchronized: the session holds its received-queue lock around it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_message.h"

class ReceivedQueue {
 public:
  static constexpr size_t kMaxMessagesPerSender = 4096;
  static constexpr size_t kMaxBytesPerSender = size_t{4} << 20;

  // False, with nothing inserted, when the sender's share would pass a
  // limit. A message whose serial equals a queued one goes in front of it,
  // unless that one is the head.
  bool Insert(Ref<NetMessage> message);
  // The head, or null when empty.
  Ref<NetMessage> PopFront();
  // Takes, in queue order, at most `perSender` messages of each sender;
  // the rest keep their order for the next take.
  std::vector<Ref<NetMessage>> TakeBatch(size_t perSender);
  // Drops every message of the sender; how many.
  size_t RemoveFrom(const NetMessageChannel* sender);
  void Clear();
  bool Empty() const { return messages_.empty(); }
  size_t Size() const { return messages_.size(); }

 private:
  struct Share {
    size_t messages = 0;
    size_t bytes = 0;
  };
  void Release(const NetMessage& message);

  std::deque<Ref<NetMessage>> messages_;
  std::unordered_map<const NetMessageChannel*, Share> shares_;
};
