#pragma once
// A shader family: one shader source of one stage with named switches
// ("ALPHA") and counters ("MSAA[5]"); every combination of their values is
// one variant, compiled by the renderer with the matching defines and
// picked by the sum of each value times its dimension's stride.
//
// Families are made through the material system, which shares equal ones;
// each holder has one reference, and the last release unregisters it.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zrn {

class IMaterialSystem;
class MaterialRenderer;
class RendererShader;

struct DefinePair {
  std::string name;
  bool hasValue = false;
  std::string value;
};

// The define order: by name, then value; no value before any value.
int32_t CompareDefines(const DefinePair& a, const DefinePair& b);
// Fewer pairs first, then the first differing pair.
int32_t CompareDefineLists(const std::vector<DefinePair>& a, const std::vector<DefinePair>& b);
// h * 37 + c over the bytes as signed characters; 0 for null.
int32_t ShaderTextHash(const char* text);

class ISuperShader {
 public:
  static constexpr size_t kMaxDimensions = 7;

  struct Dimension {
    bool counter;
    uint32_t valueCount;
    std::string name;
  };

  // The name is lower-cased; kind 3 vertex, 4 pixel.
  ISuperShader(MaterialRenderer* renderer, const char* name, int32_t kind);
  ISuperShader(const ISuperShader&) = delete;
  ISuperShader& operator=(const ISuperShader&) = delete;

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  void Release();
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

  int32_t GetHash() const;
  int32_t Compare(const ISuperShader& other) const;
  // Null when not compiled; the index is not checked.
  RendererShader* GetVariant(uint32_t index) const { return variants_[index]; }
  // The variant of one value per dimension, dimension 0 first (missing
  // values 0); null when not compiled or a value is past its dimension.
  RendererShader* VariantOf(std::initializer_list<uint32_t> values) const;
  void CompileVariants(const uint32_t (&maxima)[kMaxDimensions]);
  void Precompile();

  void SetFixedDefines(const char* const* defines);
  // False, nothing added past the seventh, when the list has more.
  bool SetDimensions(const char* const* dimensions);

  const std::string& Name() const { return name_; }
  int32_t Kind() const { return kind_; }
  const std::vector<DefinePair>& FixedDefines() const { return defines_; }
  const std::vector<Dimension>& Dimensions() const { return dimensions_; }
  int32_t Stride(size_t dimension) const { return strides_[dimension]; }
  uint32_t VariantCount() const;
  bool VariantsAllocated() const { return !variants_.empty(); }

  void SetOwner(IMaterialSystem* owner) { owner_ = owner; }
  IMaterialSystem* Owner() const { return owner_; }

 private:
  ~ISuperShader();
  void CompileOne(uint32_t index, const uint32_t (&values)[kMaxDimensions]);

  MaterialRenderer* renderer_;
  std::string name_;
  int32_t kind_;
  std::vector<DefinePair> defines_;
  std::vector<Dimension> dimensions_;
  int32_t strides_[kMaxDimensions] = {1, 1, 1, 1, 1, 1, 1};
  std::vector<RendererShader*> variants_;
  IMaterialSystem* owner_ = nullptr;
  std::atomic<int32_t> count_{1};
};

}  // namespace zrn
