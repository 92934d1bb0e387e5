// Arbitrary bytes from the server into a remote network client: the packet
// check, the frame reader, the factory and the decoder, then the client's
// dispatcher with its reactions. The first byte picks the client state the
// client is in (and, with its top bit, a server state of none); the next
// bit says whether the rest is sealed in the server's starting form first,
// so that the frames behind the check are reached, or passed as received.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/network/manager/client_fuzz_support.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/packet_protection.h"
#include "network/messages/channel_key_data.h"

namespace client_receive_fuzz {

using vorn::fuzz::kFuzzClientId;

extern "C" int VORN_FUZZ_ENTRY(client_receive_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size < 1) return 0;
  RegisterFormats();
  const int32_t state = data[0] % 12;
  const bool serverNone = (data[0] & 0x80) != 0;
  const bool protect = (data[0] & 0x40) != 0;
  std::vector<uint8_t> packet;
  const std::span<const uint8_t> body(data + 1, size - 1);
  if (protect) {
    std::unique_ptr<AEncryptionData> key = InitialServerEncryptionData().Copy();
    ProtectPacket(*key, ChannelRole::Server, kFuzzClientId, body, packet);
  } else {
    packet.assign(body.begin(), body.end());
  }
  vorn::fuzz::ServerlessOwner owner;
  vorn::fuzz::SilentDisplay display;
  ClientClocks clocks;
  clocks.tick = [] { return uint64_t{1000}; };
  NetworkClient client(owner,
                       std::make_unique<vorn::fuzz::PacketRunSession>(
                           std::vector<std::vector<uint8_t>>{std::move(packet)}),
                       0, std::move(clocks));
  client.SetDisplay(&display);
  client.OnClientStateChanged(state);
  if (serverNone) client.OnServerStateChanged(0);
  client.OnSimulate();
  client.OnSimulateDone(0.05f);
  return 0;
}

}  // namespace client_receive_fuzz
