#pragma once
// The words of a configuration path: the characters up to the next space,
// the space stepped over. Two spaces in a row give an empty word between
// them; a path ends at its end, or after a space at its end.

#include <cstddef>
#include <string_view>

// The word from the position on; the position moves past it (and past the
// space that ended it). True when a space ended the word or it holds a
// character; false at the end of the path.
bool NextConfigPathWord(std::string_view text, size_t& position, std::string_view& word);
