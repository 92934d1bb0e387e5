#pragma once
// The variable declaration line of graph controls:
//   #Var <name> <kind> <default> <minimum> <maximum> "<note>"
// for int and float, and #Var <name> <kind> <default> "<note>" for string
// (the default a quoted text) and bool.

#include <bit>
#include <cstdint>
#include <vector>

namespace zrn {

class AnimCore;
class AnimTextWriter;

enum class AnimValueKind : int32_t { kInt = 0, kFloat = 1, kString = 2, kBool = 3, kUnknown = 4 };

// The kind of a name compared case-insensitively; kUnknown for others.
AnimValueKind AnimValueKindFromName(const char* name);
const char* AnimValueKindName(AnimValueKind kind);

struct AnimVarDecl {
  int32_t nameId = -1;
  AnimValueKind kind = AnimValueKind::kUnknown;
  // Default, minimum and maximum: integers, float bits, the default text's
  // id and -1, -1 for strings, the value byte for bools.
  int32_t values[3] = {0, 0, 0};
  int32_t noteId = -1;

  float FloatValue(int index) const { return std::bit_cast<float>(values[index]); }
  void SetFloatValue(int index, float value) { values[index] = std::bit_cast<int32_t>(value); }

  // From the list of a '#' line whose first entry is the key; false for a
  // count or kind that does not fit.
  bool Parse(const std::vector<const char*>& entries, AnimCore& core);
  // Everything after the caller's key.
  void Write(AnimTextWriter& writer, const AnimCore& core) const;
};

}  // namespace zrn
