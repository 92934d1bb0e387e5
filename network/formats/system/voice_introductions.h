#pragma once
// Who learns which voice endpoint when a player reports its own (type 118):
// the sender is introduced to every other player and every other player to
// the sender, each by a type 119 message.
//
// Only what the server observed is passed on as a public endpoint: the
// address and port of the player's session, whatever public address and
// port its client reported. A reported private address and voice port are
// named only to players behind the same observed public address, for whom
// they are the way through their common router. Passing on reported public
// endpoints would let one client aim every other player's voice traffic at
// any host.

#include <cstdint>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "network/formats/system/connection_messages.h"
#include "network/transport/net_address.h"

// What the server keeps of one player's voice endpoint.
struct NetworkVoiceEndpoint {
  int32_t dpnid = 0;
  // The session's address and port as the transport saw them.
  NetAddress observed;
  // As the client reported them (the address in its wire form).
  int32_t privateAddr = 0;
  int32_t voicePort = 0;
};

// The endpoint kept for the sender of a type 118 on this session.
NetworkVoiceEndpoint VoiceEndpointOf(int32_t dpnid, const NetAddress& session,
                                     const NetworkAskConnectVoiceRecord& report);

// The wire form of an IPv4 address in the voice messages: its four bytes in
// dotted order, read as a little-endian 32-bit number.
int32_t VoiceWireAddress(uint32_t hostOrderIp);

struct NetworkVoiceIntroduction {
  int32_t recipient = 0;  // the player the message goes to
  Ref<NetworkMessageConnectVoiceDirect> message;
};

// Two introductions per other player (the sender left out if listed): to
// the other player about the sender, then to the sender about the other
// player, each with "direct" true.
std::vector<NetworkVoiceIntroduction> IntroduceVoice(const NetworkVoiceEndpoint& sender,
                                                     std::span<const NetworkVoiceEndpoint> others);
