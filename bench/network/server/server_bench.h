#pragma once
// What the server benchmarks share: the players of their simulated servers
// and the type numbers of the messages they send.

#include <cstdint>

// Playing players, numbered from kFirstPlayer.
inline constexpr int32_t kPlayers = 100;
inline constexpr int32_t kFirstPlayer = 10;
// The chat line's message type (NetworkMessageChat).
inline constexpr int32_t kChatType = 15;
