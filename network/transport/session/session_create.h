#pragma once
// Making the session objects: each first loads the transport tunables from
// the configuration entry's class "sockets" (the defaults without an entry)
// and makes them the process's, then constructs the object.

#include <memory>

#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/net_session_enum.h"

class ParamEntry;

std::unique_ptr<NetServer> CreateNetServer(const ParamEntry* entry,
                                           const SessionEnvironment& environment = {});
std::unique_ptr<NetClient> CreateNetClient(const ParamEntry* entry,
                                           const SessionEnvironment& environment = {},
                                           NetClientPeer peer = NetClientPeer::kShared);
std::unique_ptr<NetSessionEnum> CreateNetSessionEnum(const ParamEntry* entry,
                                                     const SessionEnvironment& environment = {});
