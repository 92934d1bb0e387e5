#pragma once
// The game's command tables: its unary commands, binary commands and
// nulars, each in registration order. The rows are registered by reference
// and live for the whole process.

#include <span>

#include "exprscript/game_functions.h"

std::span<const UnaryOperatorInfo> GameUnaryRows();
std::span<const BinaryOperatorInfo> GameBinaryRows();
std::span<const NularOperatorInfo> GameNularRows();

// The side tables registered into the global interpreter beside the game's:
// the post-process effects (7 unary, then 9 binary rows) and the two
// target-knowledge queries.
std::span<const UnaryOperatorInfo> PostProcessUnaryRows();
std::span<const BinaryOperatorInfo> PostProcessBinaryRows();
std::span<const BinaryOperatorInfo> TargetQueryBinaryRows();

// The location commands: the nular, the unary and the binary rows in the
// order they are registered.
const NularOperatorInfo& LocationNularRow();
std::span<const UnaryOperatorInfo> LocationUnaryRows();
std::span<const BinaryOperatorInfo> LocationBinaryRows();
