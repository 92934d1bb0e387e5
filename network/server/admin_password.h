#pragma once
// The administrator password check. Both texts are reduced to their
// SHA-256 digests and the digests compared in full, so that the time taken
// tells nothing about how much of a guess was right, nor about the length
// of the password.

#include <string_view>

// False when `configured` is empty: without a password nobody logs in by one.
bool AdminPasswordMatches(std::string_view given, std::string_view configured);
