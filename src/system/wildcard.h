#pragma once
// Matching of file names against search patterns, ASCII letter case ignored:
// "*" matches any run of characters (also none), "?" any one character but
// ".", anything else itself.

namespace zrn {

bool MatchWildcard(const char* name, const char* pattern);

}  // namespace zrn
