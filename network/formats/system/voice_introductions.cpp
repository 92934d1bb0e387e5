/*
 * Turns the endpoints kept for players into the messages that tell one player where another's
 * voice can be reached. IntroduceVoice pairs the sender with each other player and builds two
 * separate messages per pair, because the address and port depend on who is listening. No state is
 * kept between calls.
 */
#include "network/formats/system/voice_introductions.h"

namespace {

// The endpoint under which `described` is introduced to `listener`.
Ref<NetworkMessageConnectVoiceDirect> Introduce(const NetworkVoiceEndpoint& described,
                                                const NetworkVoiceEndpoint& listener) {
  Ref<NetworkMessageConnectVoiceDirect> message(new NetworkMessageConnectVoiceDirect);
  // Only the addresses are compared; the ports play no part. The test gives the same answer both
  // ways round, so a pair gets either two private endpoints or two public ones.
  const bool sameRouter = described.observed.ip == listener.observed.ip;
  message->dpnid = described.dpnid;
  message->addr = sameRouter ? described.privateAddr : VoiceWireAddress(described.observed.ip);
  message->port = sameRouter ? described.voicePort : described.observed.port;
  message->direct = true;
  return message;
}

}  // namespace

int32_t VoiceWireAddress(uint32_t hostOrderIp) {
  const uint32_t dotted = (hostOrderIp >> 24) | ((hostOrderIp >> 8) & 0xFF00u) |
                          ((hostOrderIp << 8) & 0xFF0000u) | (hostOrderIp << 24);
  return static_cast<int32_t>(dotted);
}

NetworkVoiceEndpoint VoiceEndpointOf(int32_t dpnid, const NetAddress& session,
                                     const NetworkAskConnectVoiceRecord& report) {
  NetworkVoiceEndpoint endpoint;
  endpoint.dpnid = dpnid;
  endpoint.observed = session;
  endpoint.privateAddr = report.privateAddr;
  endpoint.voicePort = report.voicePort;
  return endpoint;
}

std::vector<NetworkVoiceIntroduction> IntroduceVoice(const NetworkVoiceEndpoint& sender,
                                                     std::span<const NetworkVoiceEndpoint> others) {
  std::vector<NetworkVoiceIntroduction> introductions;
  introductions.reserve(2 * others.size());
  for (const NetworkVoiceEndpoint& other : others) {
    if (other.dpnid == sender.dpnid) continue;
    introductions.push_back({other.dpnid, Introduce(sender, other)});
    introductions.push_back({sender.dpnid, Introduce(other, sender)});
  }
  return introductions;
}
