#pragma once
// Walks over arrays nested in arrays: the text form, the comparison and the
// deep copy. Scripts nest arrays to any depth (`_a = [_a]` in a loop) and
// make cycles through several arrays, so each walk keeps its open arrays on
// the heap, never on the C++ stack, and stops at the bounds below with an
// error the caller records and an empty result.

#include <string>

#include "core/ref_count.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_value.h"

// Arrays open at once in one walk (the outermost counts as one).
inline constexpr int kMaxValueNesting = 1000;
// Elements one walk may visit: shared sub-arrays are visited again wherever
// they are held, so a few levels of sharing could otherwise mean billions.
inline constexpr int64_t kMaxWalkedElements = int64_t{1} << 24;
// No string a script builds grows beyond this many bytes.
inline constexpr size_t kMaxStringLength = size_t{64} << 20;

// Appends the text form of the array to text. An element that is an array
// open in the walk (the array itself, or a cycle back to it) shows "...".
// DIM beyond the nesting or the walk bounds, GEN when the text would pass
// kMaxStringLength; the text is then unusable.
EvalError AppendArrayText(const GameArrayType& elements, std::string& text);

// Element-wise equality of two arrays (value equality for elements that are
// no arrays). A cycle back to an array open on the left side is unequal.
// DIM beyond the bounds, with equal left false.
EvalError CompareArrays(const GameArrayType& left, const GameArrayType& right, bool& equal);

// A deep, writable copy. An element that cannot be copied (a namespace, or
// an array open in the walk) becomes nil of Any with "Data not cloned".
// DIM beyond the bounds, with copy left null.
EvalError CopyArray(const GameArrayType& source, Ref<GameData>& copy);

// The value a switch value stands for: switch values print as the value they
// test, which can be a switch again.
const GameValue& UnwrapSwitches(const GameValue& value);
