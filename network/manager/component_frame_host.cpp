/*
 * Adapts a NetworkComponent to the calls the frame senders make, passing them on while keeping no
 * packet state of its own. The component is held by reference and must outlive the host. DXSendMsg
 * adds no protection, so its buffer must already have been through Protect.
 */
#include "network/manager/component_frame_host.h"

#include <utility>

#include "network/manager/network_component.h"
#include "network/manager/packet_protection.h"
#include "network/transport/datagram.h"
#include "network/transport/net_transport_config.h"

ComponentFrameHost::ComponentFrameHost(NetworkComponent& component, SessionSend send)
    : component_(component), send_(std::move(send)) {}

const NetworkMessageFormat* ComponentFrameHost::FormatFor(int32_t type) {
  return component_.GetFormat(type);
}

bool ComponentFrameHost::HasSendContext(int32_t to) {
  return component_.GetSendContext(to) != nullptr;
}

bool ComponentFrameHost::Protect(int32_t to, std::span<const uint8_t> payload, bool switchKey,
                                 std::vector<uint8_t>& packet) {
  return component_.ProtectForSending(to, payload, switchKey, packet);
}

int32_t ComponentFrameHost::ProtectionOverhead() const {
  return static_cast<int32_t>(kPacketProtectionOverhead);
}

int32_t ComponentFrameHost::MaxPacketSize() const {
  // Computed on each call, so the current tunable value counts.
  return NetTunablesMaxDataSize() + static_cast<int32_t>(kDatagramOverhead);
}

int32_t ComponentFrameHost::CurrentNetworkTime() const {
  return component_.CurrentNetworkTime();
}

void ComponentFrameHost::CountSentType(int32_t type, int32_t size, int32_t flags) {
  component_.CountSentMessage(type, size, flags);
}

void ComponentFrameHost::CountSentTo(int32_t, int32_t) {
  // The protection step counted the packet for its player already.
}

const char* ComponentFrameHost::PlayerName(int32_t player) {
  const PlayerIdentity* const identity = component_.FindIdentity(player);
  // The pointer belongs to the identity's own string, so callers should not keep it. An unknown
  // player gives null.
  return identity != nullptr ? identity->name.CStr() : nullptr;
}

bool ComponentFrameHost::DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                                   int32_t flags) {
  // Calling an empty std::function would throw, so a host without a send callback reports a
  // refusal instead.
  return send_ && send_(to, buffer, messageId, flags);
}
