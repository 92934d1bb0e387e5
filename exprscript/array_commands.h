#pragma once
// The core commands on arrays: joining, subtraction, counting, membership,
// indexing and the two commands that change an array in place.

#include <span>

#include "exprscript/game_functions.h"

std::span<const UnaryOperatorInfo> ArrayUnaryRows();
std::span<const BinaryOperatorInfo> ArrayBinaryRows();
