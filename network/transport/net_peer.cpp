/*
 * Both accessors take the peer lock; the returned reference outlives a later replacement.
 */
#include "network/transport/net_peer.h"

Ref<NetChannel> NetPeer::GetDefaultChannel() const {
  std::lock_guard guard(lock_);
  return defaultChannel_;
}

void NetPeer::SetDefaultChannel(NetChannel* channel) {
  std::lock_guard guard(lock_);
  defaultChannel_ = channel;
}
