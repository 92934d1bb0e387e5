#pragma once
// The call-stack kinds the game adds to its interpreter, after the core
// ones: the suspension items of the game's waiting commands.

#include <span>

#include "exprscript/game_state.h"

std::span<const CallStackItemKind> GameCallStackItemKinds();
