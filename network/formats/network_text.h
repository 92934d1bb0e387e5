#pragma once
// Texts that travel and are compared ignoring the case of ASCII letters
// (names of textures, types and variables), whatever the process locale.

#include <string_view>

bool NetworkSameTextIgnoringCase(std::string_view a, std::string_view b);
