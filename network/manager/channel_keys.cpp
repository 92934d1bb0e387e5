/*
 * Starts a channel's two queues from copies of the initial encryption data, picked crosswise by
 * role so one end's send data matches the other's receive data, and wipes the private scalar at
 * destruction at the latest.
 */
#include "network/manager/channel_keys.h"

#include <algorithm>

namespace {

std::unique_ptr<AEncryptionData> InitialReceiveData(ChannelRole role) {
  if (role == ChannelRole::Server) return InitialClientEncryptionData().Copy();
  return InitialServerEncryptionData().Copy();
}

std::unique_ptr<AEncryptionData> InitialSendData(ChannelRole role) {
  if (role == ChannelRole::Server) return InitialServerEncryptionData().Copy();
  return InitialClientEncryptionData().Copy();
}

}  // namespace

ChannelKeys::ChannelKeys(ChannelRole role, int32_t peerId)
    : receive(InitialReceiveData(role), role == ChannelRole::Server ? peerId : 1),
      send(InitialSendData(role), role == ChannelRole::Server ? 1 : 0) {}

ChannelKeys::~ChannelKeys() {
  ForgetScalar();
}

void ChannelKeys::ForgetScalar() {
  // Zeroed before the reset, because reset() alone leaves the bytes in memory.
  if (ownScalar.has_value()) std::fill(ownScalar->begin(), ownScalar->end(), uint8_t{0});
  ownScalar.reset();
}
