#include "src/render/shader_keys.h"

#include <algorithm>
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

std::vector<ShaderKeyDefine> SortedDefineList(std::span<const ShaderKeyDefine> defines) {
  std::vector<ShaderKeyDefine> sorted;
  sorted.reserve(std::min(defines.size(), kMaxShaderDefines));
  const auto less = [](const ShaderKeyDefine& a, const ShaderKeyDefine& b) {
    return CompareDefines(a, b) < 0;
  };
  for (const ShaderKeyDefine& define : defines) {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), define, less);
    if (at != sorted.end() && CompareDefines(*at, define) == 0) continue;
    if (sorted.size() == kMaxShaderDefines) break;
    sorted.insert(at, define);
  }
  return sorted;
}

}  // namespace zrn
