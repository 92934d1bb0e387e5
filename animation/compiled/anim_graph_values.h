#pragma once
// The values of a compiled animation system's graph instance: one per
// definition, variables first, then expressions. A value holds four bytes
// (a bool in the first, an int32 or a float by its type), whether the
// debugger pinned it, a command's age and the evaluation stamp at which it
// was last computed. Expressions are computed lazily when read at a new
// stamp (anim_expr_eval.h).

#include <cstdint>
#include <cstring>
#include <vector>

namespace zrn {

enum class AnimValueType : uint8_t { kBool = 0, kInt = 1, kFloat = 2, kFlag = 3 };

struct AnimGraphValueDef {
  uint64_t id = 0;
  // CalcNameHash of the name: how the game finds a variable.
  uint32_t nameHash = 0;
  AnimValueType type = AnimValueType::kBool;
  // A command: a value the game sets lives for one update.
  bool autoReset = false;
  // Once computed, valid until the stamp changes.
  bool cacheable = true;
  // Empty for plain variables.
  std::vector<uint8_t> code;
};

struct AnimGraphValue {
  const AnimGraphValueDef* def = nullptr;
  uint8_t raw[4] = {0, 0, 0, 0};
  bool pinned = false;
  uint8_t age = 0;
  int64_t stamp = -1;
  // Set while the value's own code runs: a read then answers 0.
  bool computing = false;

  int32_t RawInt() const {
    int32_t value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  float RawFloat() const {
    float value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  void SetRawInt(int32_t value) { std::memcpy(raw, &value, sizeof value); }
  void SetRawFloat(float value) { std::memcpy(raw, &value, sizeof value); }
  void SetRawBool(bool value) {
    std::memset(raw, 0, sizeof raw);
    raw[0] = value ? 1 : 0;
  }
  // The value as its type reads it: for a bool its byte, for Int and Flag
  // the integer not 0, for Float the float not 0.
  bool AsBool() const;
  float AsFloat() const;
  int32_t AsInt() const;
};

class AnimGraphVars {
 public:
  // Every value at rest.
  explicit AnimGraphVars(const std::vector<AnimGraphValueDef>& definitions);

  // The first value whose definition has the name hash, or -1.
  int32_t FindVariable(uint32_t nameHash) const;
  size_t Count() const { return values_.size(); }
  AnimGraphValue& operator[](size_t index) { return values_[index]; }
  const AnimGraphValue& operator[](size_t index) const { return values_[index]; }

  // How deep value reads are nested right now; reads past the cap answer 0.
  int32_t& ReadDepth() { return readDepth_; }

 private:
  std::vector<AnimGraphValue> values_;
  int32_t readDepth_ = 0;
};

}  // namespace zrn
