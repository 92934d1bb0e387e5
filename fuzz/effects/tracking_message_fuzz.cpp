// Tracking messages as a server sends them to a client: each chunk is a
// selector byte (its low two bits choose 229 to 232), a two-byte
// little-endian length and a body decoded with the registered format of
// that type, handed to the tracking client. Whatever arrives: the client
// keeps no more agents and points than its caps, every agent's points
// stay in ascending id order, and an agent whose class has a tracking
// template gets only that template's visual types.

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "effects/tracking_client.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "network/manager/format_registry.h"

namespace tracking_message_fuzz {
namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

constexpr const char* kAgentConfig =
    "class CfgVehicles { class Deer { class TrackingAgentTemplate { name = \"hoof\";"
    " class VisualTypes { class Walk { textures[] = {\"a.paa\"}; breadth = 0.3; }; class Run { stride = 2; }; }; }; };"
    " class Hen { class TrackingAgentTemplate { name = \"claw\"; }; }; };";

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  const std::string text(kAgentConfig);
  if (!entity_types_fuzz::ParseInput(GlobalConfig(), reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  return true;
}

void Check(const TrackingClient& client) {
  if (client.Agents().size() > TrackingClient::kMaxAgents) __builtin_trap();
  for (const ClientAgentRecord& record : client.Agents()) {
    if (record.points.size() > TrackingClient::kMaxPointsPerAgent) __builtin_trap();
    for (size_t i = 1; i < record.points.size(); ++i) {
      if (record.points[i - 1].id > record.points[i].id) __builtin_trap();
    }
    // Deer's two visual types once, however often it is announced.
    if (record.visualTypes.size() != 0 && record.visualTypes.size() != 2) __builtin_trap();
    for (const TrackVisualType* type : record.visualTypes) {
      if (type == nullptr) __builtin_trap();
    }
  }
}

}  // namespace
}  // namespace tracking_message_fuzz

extern "C" int VORN_FUZZ_ENTRY(tracking_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = tracking_message_fuzz::Setup();
  (void)ready;
  if (size > tracking_message_fuzz::kMaxInput) return 0;
  TrackingClient client;
  size_t at = 0;
  while (at + 3 <= size) {
    const int32_t type = 229 + (data[at] & 3);
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data + at, body);
    at += body;
    if (record == nullptr) continue;
    client.OnMessage(type, *record);
  }
  tracking_message_fuzz::Check(client);
  return 0;
}
