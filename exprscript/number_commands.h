#pragma once
// The core commands on numbers and truth values: arithmetic in single
// precision with angles in degrees, rounding, bit operations on 32-bit
// integers, comparisons and logic (both operands are always evaluated).

#include <span>

#include "exprscript/game_functions.h"

std::span<const UnaryOperatorInfo> NumberUnaryRows();
std::span<const BinaryOperatorInfo> NumberBinaryRows();
