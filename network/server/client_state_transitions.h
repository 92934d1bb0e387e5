#pragma once
// Which client states a remote client may report for itself. A client
// only moves forward along the login and loading path; it falls back only
// when the server's own state sends everyone back (a new mission
// selection or a new mission's parameters). Everything else is refused so
// that a client cannot skip the steps the server checks on the way.

#include <cstdint>

#include "network/manager/network_client.h"


enum class ClientStateReport {
  // Taken: stored and acted on.
  Accepted,
  // The state the client already has, or a repeated PLAYER ASSIGNED after
  // it moved on: nothing happens and nothing is counted.
  Ignored,
  // PLAYING reported before the server ordered the loading states: the
  // client runs ahead of the server's state; dropped and counted quietly.
  EarlyPlaying,
  // Any other jump: dropped, counted and logged.
  Illegal,
};

// Judges a remote client's report of `reported` while its record holds
// `stored` and the server is in `serverState`.
ClientStateReport JudgeClientStateReport(int32_t stored, int32_t reported, int32_t serverState);
