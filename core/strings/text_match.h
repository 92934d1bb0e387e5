#pragma once
// Matching of file-name patterns and the drive and depth tests of paths.

#include <string>
#include <string_view>

// True when the text matches the pattern: "?" stands for any one character,
// "*" for any run of characters (also none); other characters must be equal,
// ASCII letters without regard to case. There is no escape character. A null
// text or pattern reads as empty. Runs in time proportional to the product of
// the two lengths at worst, however many stars the pattern holds.
bool WildcardMatch(const char* text, const char* pattern);

// True when the two texts are equal, ASCII letters without regard to case
// (other bytes must be equal).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when a ":" occurs before the first "\" of the path (C:\x, but not
// a\b:c).
bool HasDrivePrefix(const char* path);

// Whether a file name (which the configuration, a mod or a world file
// gives) stays below the data root or inside a bank: no absolute path, no
// drive letter, no ".." component. Empty counts as inside.
bool IsDataRootName(const std::string& name);

// False when a ".." part of the path ("/" and "\" both separate parts)
// climbs above where the path starts.
bool StaysBelowStart(std::string_view relativePath);
