/*
 * Turns one shader name, a list of fixed defines and a few varying dimensions into a flat table of
 * compiled variants. Fixed defines and dimensions are set first, as the strides worked out there
 * decide both the table's size and each variant's index. CompileVariants then fills the table
 * through the renderer, and VariantOf looks variants up by the same strides. Hash and comparison
 * work on the description alone, not on the compiled shaders, so two families can be matched
 * before anything is compiled.
 */
#include "materials/super_shader.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/system/local_string.h"

namespace zrn {
namespace {

// Null sorts before any text, the empty one included, and strcmp's result is reduced to -1, 0 or
// 1.
int32_t CompareTexts(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  const int result = std::strcmp(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Null stands for a define without a value, which keeps "A" apart from "A=", whose value is an
// empty text.
const char* ValueOf(const DefinePair& pair) {
  return pair.hasValue ? pair.value.c_str() : nullptr;
}

}  // namespace

int32_t CompareDefines(const DefinePair& a, const DefinePair& b) {
  if (const int32_t byName = CompareTexts(a.name.c_str(), b.name.c_str()); byName != 0)
    return byName;
  return CompareTexts(ValueOf(a), ValueOf(b));
}

int32_t CompareDefineLists(const std::vector<DefinePair>& a, const std::vector<DefinePair>& b) {
  // A shorter list sorts first whatever it contains, so the loop can index both lists safely by
  // one size.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (const int32_t order = CompareDefines(a[i], b[i]); order != 0) return order;
  }
  return 0;
}

int32_t ShaderTextHash(const char* text) {
  uint32_t hash = 0;
  if (text == nullptr) return 0;
  // Each step multiplies by 37 and adds the character: "ab" gives 97 * 37 + 98 = 3687. Unsigned
  // arithmetic lets it wrap, and the cast through signed char makes bytes above 127 count as
  // negative on every platform.
  for (; *text != '\0'; ++text)
    hash =
        hash * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
  return static_cast<int32_t>(hash);
}

ISuperShader::ISuperShader(MaterialRenderer* renderer, const char* name, int32_t kind)
    : renderer_(renderer), kind_(kind) {
  // Names are kept in lower case, so families whose names differ only in case compare and hash
  // alike.
  LocalString lowered(name);
  lowered.ToLower();
  name_ = lowered.Chars();
}

ISuperShader::~ISuperShader() {
  // The owner is told first, while the name, defines and dimensions are still intact.
  if (owner_ != nullptr) owner_->UnregisterSuperShader(*this);
  for (RendererShader*& variant : variants_) {
    if (variant != nullptr) variant->Release();
    variant = nullptr;
  }
}

void ISuperShader::Release() {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int32_t ISuperShader::GetHash() const {
  // A sum, so the order of the parts does not matter. Kind and value counts are left out: families
  // that Compare calls equal hash alike, but equal hashes still need Compare.
  uint32_t hash = static_cast<uint32_t>(ShaderTextHash(name_.c_str()));
  for (const Dimension& dimension : dimensions_)
    hash += static_cast<uint32_t>(ShaderTextHash(dimension.name.c_str()));
  for (const DefinePair& define : defines_) {
    hash += static_cast<uint32_t>(ShaderTextHash(define.name.c_str()));
    hash += static_cast<uint32_t>(ShaderTextHash(ValueOf(define)));
  }
  return static_cast<int32_t>(hash);
}

int32_t ISuperShader::Compare(const ISuperShader& other) const {
  // Kinds are compared first, then names, defines and dimensions. Unlike defines, dimensions are
  // compared in the order given, because that order decides the variant indices.
  if (kind_ != other.kind_) return kind_ < other.kind_ ? -1 : 1;
  if (const int32_t byName = CompareTexts(name_.c_str(), other.name_.c_str()); byName != 0)
    return byName;
  if (const int32_t byDefines = CompareDefineLists(defines_, other.defines_); byDefines != 0)
    return byDefines;
  if (dimensions_.size() != other.dimensions_.size())
    return dimensions_.size() < other.dimensions_.size() ? -1 : 1;
  for (size_t i = 0; i < dimensions_.size(); ++i) {
    const Dimension& a = dimensions_[i];
    const Dimension& b = other.dimensions_[i];
    if (const int32_t byName = CompareTexts(a.name.c_str(), b.name.c_str()); byName != 0)
      return byName;
    if (a.counter != b.counter) return a.counter < b.counter ? -1 : 1;
    if (a.valueCount != b.valueCount) return a.valueCount < b.valueCount ? -1 : 1;
  }
  return 0;
}

void ISuperShader::SetFixedDefines(const char* const* defines) {
  for (; defines != nullptr && *defines != nullptr; ++defines) {
    const std::string_view text(*defines);
    DefinePair pair;
    // Splits at the first equals sign, so "A=B=C" is the name A with the value "B=C".
    if (const size_t equals = text.find('='); equals != std::string_view::npos) {
      pair.name = std::string(text.substr(0, equals));
      pair.hasValue = true;
      pair.value = std::string(text.substr(equals + 1));
    } else {
      pair.name = std::string(text);
    }
    // The list is kept sorted and free of exact duplicates, so the order in which defines are
    // given does not affect Compare. One name with two different values stays as two entries.
    auto at = defines_.begin();
    while (at != defines_.end() && CompareDefines(*at, pair) < 0) ++at;
    if (at != defines_.end() && CompareDefines(*at, pair) == 0) continue;
    defines_.insert(at, std::move(pair));
  }
}

bool ISuperShader::SetDimensions(const char* const* dimensions) {
  for (; dimensions != nullptr && *dimensions != nullptr; ++dimensions) {
    // The dimensions accepted before the limit was reached stay in place when this answers false.
    if (dimensions_.size() == kMaxDimensions) return false;
    const std::string_view text(*dimensions);
    Dimension dimension{false, 2, std::string(text)};
    const size_t open = text.find('[');
    if (open != std::string_view::npos && text.find(']', open + 1) != std::string_view::npos) {
      dimension.counter = true;
      dimension.name = std::string(text.substr(0, open));
      // strtoul stops at the closing bracket: "N[4]" gives 4 values, 0 to 3. "N[0]" and "N[]" both
      // give 0, which is raised to 1 so that no dimension empties the table.
      const uint32_t count = static_cast<uint32_t>(
          std::strtoul(std::string(text.substr(open + 1)).c_str(), nullptr, 10));
      dimension.valueCount = count == 0 ? 1 : count;
    }
    const size_t at = dimensions_.size();
    // A stride is the product of the value counts before it. With a first stride of 1, counts of
    // 2, 5 and 3 give strides 1, 2 and 10.
    if (at > 0)
      strides_[at] = strides_[at - 1] * static_cast<int32_t>(dimensions_[at - 1].valueCount);
    dimensions_.push_back(std::move(dimension));
  }
  return true;
}

uint32_t ISuperShader::VariantCount() const {
  uint32_t count = 1;
  for (const Dimension& dimension : dimensions_) count *= dimension.valueCount;
  return count;
}

void ISuperShader::CompileOne(uint32_t index, const uint32_t (&values)[kMaxDimensions]) {
  // Sized up front and never grown, because the define list keeps pointers into these strings
  // until the renderer call returns.
  std::vector<std::string> numbers(dimensions_.size());
  std::vector<ShaderDefine> list;
  for (const DefinePair& define : defines_) list.push_back({define.name.c_str(), ValueOf(define)});
  for (size_t d = 0; d < dimensions_.size(); ++d) {
    const Dimension& dimension = dimensions_[d];
    if (!dimension.counter) {
      // A switch is defined without a value when on and left out altogether when off, while a
      // counter is always defined with its number.
      if (values[d] == 1) list.push_back({dimension.name.c_str(), nullptr});
      continue;
    }
    numbers[d] = std::to_string(values[d]);
    list.push_back({dimension.name.c_str(), numbers[d].c_str()});
  }
  RendererShader* const shader = renderer_ != nullptr
                                     ? renderer_->GetShader(name_.c_str(), kind_, list.data(),
                                                            static_cast<uint32_t>(list.size()))
                                     : nullptr;
  if (RendererShader* const previous = variants_[index]; previous != nullptr) previous->Release();
  variants_[index] = shader;
}

// Answers a borrowed pointer with no AddRef. Dimensions left off the end count as 0. With strides
// 1, 2 and 10, the values 1, 3, 2 give index 1 + 6 + 20 = 27.
RendererShader* ISuperShader::VariantOf(std::initializer_list<uint32_t> values) const {
  if (variants_.empty() || values.size() > dimensions_.size()) return nullptr;
  uint32_t index = 0;
  size_t d = 0;
  for (const uint32_t value : values) {
    if (value >= dimensions_[d].valueCount) return nullptr;
    index += value * static_cast<uint32_t>(strides_[d++]);
  }
  return index < variants_.size() ? variants_[index] : nullptr;
}

void ISuperShader::CompileVariants(const uint32_t (&maxima)[kMaxDimensions]) {
  if (renderer_ != nullptr) renderer_->BeginShaderBatch();
  if (variants_.empty()) variants_.assign(VariantCount(), nullptr);
  uint32_t limits[kMaxDimensions];
  for (size_t d = 0; d < kMaxDimensions; ++d) {
    // Unused dimensions get a limit of 0, so the counter below passes over them at once. With no
    // dimensions at all, the loop runs once, for index 0.
    limits[d] = d < dimensions_.size() ? maxima[d] : 0;
    if (d < dimensions_.size() && limits[d] >= dimensions_[d].valueCount)
      limits[d] = dimensions_[d].valueCount - 1;
  }
  uint32_t values[kMaxDimensions] = {};
  // Dimension 0 turns fastest, dimension 6 slowest.
  for (;;) {
    uint32_t index = 0;
    for (size_t d = 0; d < dimensions_.size(); ++d)
      index += values[d] * static_cast<uint32_t>(strides_[d]);
    // Filled entries are kept, so a later call with higher maxima adds only what is missing and
    // tries failed variants again.
    if (variants_[index] == nullptr) CompileOne(index, values);
    size_t d = 0;
    while (d < kMaxDimensions && values[d] == limits[d]) values[d++] = 0;
    if (d == kMaxDimensions) break;
    ++values[d];
  }
  if (renderer_ != nullptr) renderer_->EndShaderBatch();
}

void ISuperShader::Precompile() {
  uint32_t maxima[kMaxDimensions] = {};
  // SetDimensions never stores a value count of 0, so the subtraction cannot wrap.
  for (size_t d = 0; d < dimensions_.size(); ++d) maxima[d] = dimensions_[d].valueCount - 1;
  if (renderer_ != nullptr) renderer_->SetPrecompile(true);
  CompileVariants(maxima);
  if (renderer_ != nullptr) renderer_->SetPrecompile(false);
}

}  // namespace zrn
