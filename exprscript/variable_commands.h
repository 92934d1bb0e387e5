#pragma once
// The core commands on variables and values: namespace variables by name,
// the nil test, the text and type names of a value, the description of the
// registered commands ("supportInfo"), and the running script's name.

#include <span>

#include "exprscript/game_functions.h"

std::span<const UnaryOperatorInfo> VariableUnaryRows();
std::span<const BinaryOperatorInfo> VariableBinaryRows();
