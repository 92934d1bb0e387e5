#pragma once
// The editor property sets an entity starts from: the property definitions
// of one entity type and the values one placed entity gives them. The
// script host copies them into an entity's script members of the same names.

#include <cstdint>
#include <string>
#include <vector>

namespace zrn {

enum class EntityPropertyKind : uint8_t { kInt, kFloat, kVector, kColor, kString };

struct EntityPropertyValue {
  int32_t i = 0;
  float f = 0.0f;
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  const char* text = nullptr;
};

struct EntityPropertyDefinition {
  std::string name;
  EntityPropertyKind kind = EntityPropertyKind::kInt;
  EntityPropertyValue defaultValue;
};

// The editor's property definitions of one entity type.
struct EntityPropertyClass {
  std::vector<EntityPropertyDefinition> definitions;
};

// The values one placed entity gives its properties; a property without a
// value takes its definition's default.
struct EntityPropertySet {
  const EntityPropertyClass* cls = nullptr;
  // Parallel to the definitions; shorter or unset entries have no value.
  std::vector<const EntityPropertyValue*> values;

  const EntityPropertyValue& ValueOf(size_t index) const;
};

}  // namespace zrn
