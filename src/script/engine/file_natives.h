#pragma once
// The file and text-parsing natives' handles. Scripts hold file, search and
// parser handles as ints; each is an entry of a generation handle table, so
// a closed or unknown handle is refused with the native's failure value
// instead of reaching a freed stream. 0 is never a handle.

#include <cstddef>
#include <cstdint>

namespace zrn::engine_natives {

// Longest line "FGets" returns at once; a longer line comes in pieces.
inline constexpr uint32_t kLongestScriptLine = 65536;

// The handles live now (files, searches, parsers); for checks at shutdown.
size_t OpenScriptFileHandles();
// Closes every handle scripts left open (the script context is going).
void CloseScriptFileHandles();

}  // namespace zrn::engine_natives
