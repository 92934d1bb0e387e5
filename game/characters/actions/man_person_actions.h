#pragma once
// A player's play request run on the server's own character: only for an
// action its moves know, only while its unit is alive or asleep, and with
// no code (the context's handler is empty).

#include "network/server/person_actions.h"

class ManPersonActions final : public PersonActions {
 public:
  PersonActionResult PlayRequested(NetworkObject& person, const char* name, int32_t function, bool flag) override;
};

// Installed once at start.
void InstallManPersonActions();
