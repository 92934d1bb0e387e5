#pragma once
// A script the server starts on one player's client, with a value as its
// argument. The message carries the token the player's welcome gave its
// client: the client runs only scripts that carry it.

#include <cstdint>
#include <span>
#include <string>

class NetworkServer;

// The sender's answer (-1: nothing sent: no such player, or the server's
// own player, whose scripts the world runs itself).
int32_t SendSpawnForPlayer(NetworkServer& server, int32_t player, const std::string& code,
                           std::span<const uint8_t> value);

// The token of the player's welcome: the low 32 bits of its connect time.
int32_t SpawnTokenOf(uint64_t connectTime);
