// Which client-state reports of a remote client are taken.

#include "network/server/client_state_transitions.h"

#include <gtest/gtest.h>

namespace {

using R = ClientStateReport;

TEST(ClientStateReports, TableOfTransitions) {
  const struct {
    int32_t stored;
    int32_t reported;
    int32_t serverState;
    R expected;
  } cases[] = {
      // Forward along the login and loading path.
      {3, 4, 1, R::Accepted},
      {4, 5, 1, R::Accepted},
      {4, 6, 3, R::Accepted},
      {5, 6, 3, R::Accepted},
      {4, 7, 3, R::Accepted},
      {6, 7, 3, R::Accepted},
      {7, 8, 4, R::Accepted},
      // MISSION RECEIVED after the server loaded the player on its own.
      {9, 8, 5, R::Accepted},
      {8, 10, 6, R::Accepted},
      {9, 10, 6, R::Accepted},
      {10, 11, 6, R::Accepted},
      // Back only when the server's state sends everyone back.
      {10, 4, 1, R::Accepted},
      {8, 4, 2, R::Accepted},
      {10, 4, 6, R::Illegal},
      {10, 6, 3, R::Accepted},
      {7, 6, 3, R::Accepted},
      {10, 6, 6, R::Illegal},
      // Nothing to do.
      {5, 5, 1, R::Ignored},
      {9, 7, 6, R::Ignored},
      // PLAYING ahead of the loading states.
      {7, 10, 6, R::EarlyPlaying},
      {3, 10, 6, R::EarlyPlaying},
      // Skips and states the server orders itself.
      {3, 8, 6, R::Illegal},
      {3, 11, 6, R::Illegal},
      {8, 9, 5, R::Illegal},
      {10, 8, 6, R::Illegal},
      {3, 2, 1, R::Illegal},
      {3, 0, 1, R::Illegal},
      {4, 12, 1, R::Illegal},
      {4, -1, 1, R::Illegal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeClientStateReport(c.stored, c.reported, c.serverState), c.expected)
        << c.stored << " -> " << c.reported << " in server state " << c.serverState;
  }
}

}  // namespace
