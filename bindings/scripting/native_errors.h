#pragma once
// The script machine errors natives raise for arguments they refuse: the
// message names the native, so that the script's author finds the call.

#include <cstdint>

namespace game {

// "<native>: index <index> outside 0 to <count - 1>" (or "...: index
// <index>, nothing to index" for an empty range).
void NativeIndexError(const char* native, int32_t index, int32_t count);
// "<native>: <text>".
void NativeError(const char* native, const char* text);

}  // namespace game
