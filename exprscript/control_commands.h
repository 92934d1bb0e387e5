#pragma once
// The core commands that steer a script: conditions, loops, calls, switch,
// try/catch, waits, scopes and breaks, and the nulars that control a run.
// Commands that run code push a frame on the running machine and return an
// empty placeholder that the frame's result replaces.

#include <span>

#include "exprscript/game_functions.h"

std::span<const UnaryOperatorInfo> ControlUnaryRows();
std::span<const BinaryOperatorInfo> ControlBinaryRows();
std::span<const NularOperatorInfo> ControlNularRows();
