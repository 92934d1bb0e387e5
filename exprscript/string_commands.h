#pragma once
// The core commands on strings: concatenation, comparison ignoring ASCII
// case, case mapping and conversion to and from UTF-16 code units.

#include <span>

#include "exprscript/game_functions.h"

std::span<const UnaryOperatorInfo> StringUnaryRows();
std::span<const BinaryOperatorInfo> StringBinaryRows();
