#pragma once
// Element-wise arithmetic on number arrays, in single precision: "#+",
// "#-" and "#*" of two arrays of one size, and "#*" of a number and an
// array either way round. Arrays of different sizes give DIM and the empty
// array; the first element that is no number gives TYPE, and the result
// then holds what was computed before it with the rest left nil.

#include "exprscript/game_state.h"

GameValue VectorAdd(GameState* state, const GameValue& left, const GameValue& right);
GameValue VectorSubtract(GameState* state, const GameValue& left, const GameValue& right);
GameValue VectorMultiply(GameState* state, const GameValue& left, const GameValue& right);
GameValue VectorScaleLeft(GameState* state, const GameValue& factor, const GameValue& array);
GameValue VectorScaleRight(GameState* state, const GameValue& array, const GameValue& factor);
