#pragma once
// The rows of the core language that every interpreter registers when it
// is initialised: one list per table, extended as the core commands' handlers
// are written.

#include <span>

#include "exprscript/game_state.h"

std::span<const UnaryOperatorInfo> CoreUnaryRows();
std::span<const BinaryOperatorInfo> CoreBinaryRows();
std::span<const NularOperatorInfo> CoreNularRows();
std::span<const CallStackItemKind> CoreCallStackItemKinds();
