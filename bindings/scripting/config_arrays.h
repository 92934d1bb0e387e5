#pragma once
// The script arrays that configuration natives fill from an array entry:
// the element kinds as the array instantiations number them, the argument
// check and the fill.

#include <cstdint>

namespace zrn {
class BaseScriptedArray;
}  // namespace zrn
class ParamEntry;

namespace game {

enum class ArrayElements : int32_t { kFloat = 0, kInt = 1, kText = 2 };

// The script array of argument n when its elements are of that kind, else
// null.
zrn::BaseScriptedArray* ArrayArgument(void** arguments, int n, ArrayElements elements);

// Empties the array and, when the entry is an array, appends each of its
// values as that kind.
void FillArrayFromEntry(zrn::BaseScriptedArray& array, const ParamEntry* entry, ArrayElements elements);

}  // namespace game
