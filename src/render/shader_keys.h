#pragma once
// The order of shader defines and define lists, which keys the renderer's
// shaders: a define list is kept sorted and without repeats, so the same
// defines in any order and with repeats make one key.
//
// Texts compare byte-wise; identical pointers are equal and a null text
// sorts before any text. A list with fewer defines sorts first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zrn {

// A define of a shader key. Same layout as the material system's define
// record, under a name of its own so the two layers never define one name
// twice.
struct ShaderKeyDefine {
  const char* name = nullptr;
  const char* value = nullptr;  // null: a define without a value
};

// A key holds at most this many defines; further ones are not taken.
inline constexpr size_t kMaxShaderDefines = 64;

// -1, 0 or 1.
int CompareDefineTexts(const char* a, const char* b);
int CompareDefines(const ShaderKeyDefine& a, const ShaderKeyDefine& b);
int CompareDefineLists(std::span<const ShaderKeyDefine> a, std::span<const ShaderKeyDefine> b);

// The defines in key order without repeats, at most kMaxShaderDefines; the
// texts are the caller's.
std::vector<ShaderKeyDefine> SortedDefineList(std::span<const ShaderKeyDefine> defines);
// The same list written into the caller's room; its length.
size_t SortDefinesInto(std::span<const ShaderKeyDefine> defines,
                       std::span<ShaderKeyDefine, kMaxShaderDefines> out);

}  // namespace zrn
