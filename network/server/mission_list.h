#pragma once
// The mission list players choose from while the server has no mission:
// two NetworkCommand bodies, 11 with the entries and 25 with their value
// lists, as the client's mission list reads them.

#include <cstdint>
#include <vector>

#include "network/formats/network_value_types.h"

struct MPMissionEntry;

namespace network_command {
inline constexpr int32_t kMissionList = 11;
inline constexpr int32_t kMissionValueLists = 25;
}  // namespace network_command

// The two contents: for 11, per mission its name, world and display name,
// its value list (a kind byte and a text) and its four numbers, then an
// empty text; for 25, the mission count and per mission its value list.
// A mission's value list is its display name as plain text.
void AddMissionList(const std::vector<MPMissionEntry>& missions, NetworkRawData& entries,
                    NetworkRawData& valueLists);
