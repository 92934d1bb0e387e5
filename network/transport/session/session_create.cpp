/*
 * Applies the transport tunables and then constructs the requested session object, in that order,
 * so the object's constructor already runs under the new settings. The settings are shared, so
 * creating a second object applies them again for the first one too.
 */
#include "network/transport/session/session_create.h"

#include "network/transport/net_transport_config.h"

namespace {

void ApplyTransportConfig(const ParamEntry* entry) {
  NetTransportConfig config;
  // Without an entry the default-constructed config is still applied, so a null entry resets
  // earlier tunables to the defaults.
  if (entry != nullptr) NetTransportConfig::Load(config, *entry);
  NetTransportConfig::Apply(config);
}

}  // namespace

std::unique_ptr<NetServer> CreateNetServer(const ParamEntry* entry,
                                           const SessionEnvironment& environment) {
  ApplyTransportConfig(entry);
  return std::make_unique<NetServer>(environment);
}

std::unique_ptr<NetClient> CreateNetClient(const ParamEntry* entry,
                                           const SessionEnvironment& environment,
                                           NetClientPeer peer) {
  ApplyTransportConfig(entry);
  return std::make_unique<NetClient>(environment, peer);
}

std::unique_ptr<NetSessionEnum> CreateNetSessionEnum(const ParamEntry* entry,
                                                     const SessionEnvironment& environment) {
  ApplyTransportConfig(entry);
  return std::make_unique<NetSessionEnum>(environment);
}
