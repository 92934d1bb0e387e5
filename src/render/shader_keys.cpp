/*
 * Puts define lists into one canonical form by an insertion sort into a fixed array, using the
 * same three-way order that compares whole lists.
 */
#include "src/render/shader_keys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace zrn {

int CompareDefineTexts(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  const int order = std::strcmp(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CompareDefines(const ShaderKeyDefine& a, const ShaderKeyDefine& b) {
  const int names = CompareDefineTexts(a.name, b.name);
  return names != 0 ? names : CompareDefineTexts(a.value, b.value);
}

int CompareDefineLists(std::span<const ShaderKeyDefine> a, std::span<const ShaderKeyDefine> b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    if (const int order = CompareDefines(a[i], b[i]); order != 0) return order;
  return 0;
}

size_t SortDefinesInto(std::span<const ShaderKeyDefine> defines,
                       std::span<ShaderKeyDefine, kMaxShaderDefines> out) {
  const auto less = [](const ShaderKeyDefine& a, const ShaderKeyDefine& b) {
    return CompareDefines(a, b) < 0;
  };
  size_t count = 0;
  for (const ShaderKeyDefine& define : defines) {
    ShaderKeyDefine* const end = out.data() + count;
    ShaderKeyDefine* const at = std::lower_bound(out.data(), end, define, less);
    // Name and value both count here: A=1 and A=2 stay as two defines, while a second A=1 is
    // dropped. Testing for a repeat before testing for room lets repeats pass even when the array
    // is full.
    if (at != end && CompareDefines(*at, define) == 0) continue;
    if (count == kMaxShaderDefines) break;
    // Shifts the larger defines up one place to open a gap. The write to end + 1 stays in bounds
    // because count is below kMaxShaderDefines at this point.
    std::move_backward(at, end, end + 1);
    *at = define;
    ++count;
  }
  return count;
}

std::vector<ShaderKeyDefine> SortedDefineList(std::span<const ShaderKeyDefine> defines) {
  std::array<ShaderKeyDefine, kMaxShaderDefines> room;
  const size_t count = SortDefinesInto(defines, room);
  return {room.begin(), room.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace zrn
