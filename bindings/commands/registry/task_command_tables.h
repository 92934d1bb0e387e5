#pragma once
// The rows of the task and diary commands, category "Identity".

#include <span>

#include "exprscript/game_functions.h"

const NularOperatorInfo& TaskNularRow();
std::span<const UnaryOperatorInfo> TaskUnaryRows();
std::span<const BinaryOperatorInfo> TaskBinaryRows();
