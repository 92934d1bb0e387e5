/*
 * Turns a value's four raw bytes into a bool, float or int by the type in its definition, and
 * builds one value per definition. A value without a definition is read as an int. The values keep
 * pointers into the definition vector handed to the constructor, so that vector must outlive them
 * and must not reallocate.
 */
#include "animation/compiled/anim_graph_values.h"

namespace zrn {

bool AnimGraphValue::AsBool() const {
  switch (def != nullptr ? def->type : AnimValueType::kInt) {
    case AnimValueType::kBool:
      return raw[0] != 0;
    case AnimValueType::kFloat:
      return RawFloat() != 0.0f;
    default:
      return RawInt() != 0;
  }
}

float AnimGraphValue::AsFloat() const {
  switch (def != nullptr ? def->type : AnimValueType::kInt) {
    case AnimValueType::kBool:
      return raw[0] != 0 ? 1.0f : 0.0f;
    case AnimValueType::kInt:
      return static_cast<float>(RawInt());
    case AnimValueType::kFloat:
      return RawFloat();
    default:
      return RawInt() != 0 ? 1.0f : 0.0f;
  }
}

int32_t AnimGraphValue::AsInt() const {
  switch (def != nullptr ? def->type : AnimValueType::kInt) {
    case AnimValueType::kBool:
      return raw[0] != 0 ? 1 : 0;
    case AnimValueType::kFloat: {
      // A float beyond the int32 range is cut to it, NaN to 0.
      const float value = RawFloat();
      if (!(value == value)) return 0;
      // As a float, this limit rounds up to 2147483648, so the largest float that reaches the cast
      // below is 2147483520, which fits.
      if (value >= 2147483647.0f) return INT32_MAX;
      if (value <= -2147483648.0f) return INT32_MIN;
      return static_cast<int32_t>(value);
    }
    default:
      return RawInt();
  }
}

AnimGraphVars::AnimGraphVars(const std::vector<AnimGraphValueDef>& definitions) {
  values_.resize(definitions.size());
  for (size_t i = 0; i < definitions.size(); ++i) values_[i].def = &definitions[i];
}

int32_t AnimGraphVars::FindVariable(uint32_t nameHash) const {
  for (size_t i = 0; i < values_.size(); ++i)
    if (values_[i].def->nameHash == nameHash) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace zrn
