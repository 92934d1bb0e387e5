#pragma once
// The messages a session asked to hear about once they are finished, for
// the main thread to collect: each entry is the message's id and the state
// it finished in (sent, sent again or acknowledged: delivered; expired,
// failed or cancelled: not).
//
// The transport reports on its listener thread, sometimes from inside a
// channel's or the session's locks, so the handler takes only locks of its
// own, after every other: the table of live lists, then the list's. A list
// that is gone by the time a late report comes is simply not found.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "network/transport/net_message.h"

class SentNotifications {
 public:
  using Callback = std::function<void(int32_t messageId, bool delivered)>;

  SentNotifications();
  ~SentNotifications();
  SentNotifications(const SentNotifications&) = delete;
  SentNotifications& operator=(const SentNotifications&) = delete;

  // Gives the message this list's handler, to hear of its first finish.
  void Attach(NetMessage& message);
  // Reports after this are ignored (a client that disconnected).
  void SetIgnoring(bool ignoring);
  // Newest first; the list is emptied. An empty callback does nothing.
  void Process(const Callback& callback);
  void Clear();
  size_t Size() const;

  // The handler the messages carry; its context is the list.
  static uint32_t OnMessageFinished(NetMessage& message, uint32_t state, void* context);
  static bool IsDelivered(uint32_t state);

 private:
  struct Entry {
    int32_t messageId;
    uint32_t state;
  };
  void Push(int32_t messageId, uint32_t state);

  mutable std::mutex lock_;
  std::vector<Entry> entries_;  // oldest first
  bool ignoring_ = false;
};

// The message id the sessions hand out: the pool's number of the message.
int32_t SessionMessageId(const NetMessage& message);
