#pragma once
// The record of `UpdateServerCursorOutput`: the actions a player can take
// on itself and on what its cursor points at, each list an array of nested
// `UpdateUIAction` records. The server writes it from the player's cursor
// output; the client reads the lists back for its action menu.

#include <cstdint>
#include <vector>

#include "network/formats/network_message.h"
#include "network/manager/input_steppable.h"

inline constexpr int32_t kUpdateServerCursorOutputType = 12;
inline constexpr int32_t kUpdateUIActionType = 175;

struct CursorOutputLists {
  std::vector<OfferedAction> myActions;
  std::vector<OfferedAction> targetActions;
};

// The most entries a list carries: a menu longer than that is cut, the
// first entries kept.
inline constexpr size_t kMaxCursorListEntries = 256;

// A type-12 record holding both lists, each cut to kMaxCursorListEntries;
// null when the record or one of its nested records cannot be made (the
// formats are not registered).
NetworkMessageRef MakeCursorOutputMessage(const std::vector<OfferedAction>& myActions,
                                          const std::vector<OfferedAction>& targetActions);

// The lists of a received type-12 record; false (and `lists` empty) when
// a list is longer than a body array may be or an entry is not a readable
// action record.
bool ReadCursorOutputMessage(NetworkMessage& message, CursorOutputLists& lists);
