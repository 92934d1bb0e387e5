#pragma once
// What a message needs of the channel it was made for: queueing it, and the
// last queued guaranteed message that an ordered message follows. Channels
// implement it; a message without a channel can do neither.

#include "core/ref_count.h"

class NetMessage;

class NetMessageChannel {
 public:
  // True when the channel took the message.
  virtual bool Enqueue(NetMessage& message, bool urgent) = 0;
  // The last queued guaranteed message of that urgency, or null.
  virtual Ref<NetMessage> GetLastGuaranteed(bool urgent) = 0;

 protected:
  ~NetMessageChannel() = default;
};
