#pragma once
// What the creator of the session transport tells it about the process: the
// transport reads no settings of its own. The session's creator fills it
// from the start-up options.

#include <cstdint>
#include <string>

struct TransportOptions {
  // The "ip" option: the address the server peer binds to (and the client
  // peer, when given); empty for none.
  std::string bindAddress;
  // The "port" option: the game port.
  uint16_t configuredPort = 2302;
  // Whether "pid" named a file: the server peer then tries only the
  // configured port, so that the file names the port the server has.
  bool pidFileGiven = false;
  // The "bandwidthAlg" option.
  int bandwidthAlgorithm = 1;
  // Whether this peer serves a network server; only then does it keep
  // flood statistics and block flooding sources.
  bool servesNetworkServer = false;
};
