#pragma once
// The checked-in lists of the game's command rows and the row texts they
// are compared with. A list names a union's members joined by "|" in any
// order; both sides sort them.

#include <string>
#include <vector>

#include "exprscript/game_type.h"

namespace vorn::test {

// The members of a type, sorted and joined by "|".
std::string TypeText(const GameType& type);

// A listed union (members joined by "|" in any order) in the same form.
std::string ListedTypes(const std::string& listed);

// The lines of tests/bindings/commands/registry/<file>; empty when the
// source folder is not known.
std::vector<std::string> ListedLines(const char* file);

}  // namespace vorn::test
