#pragma once
// What the script host needs of an engine entity until the entity layer
// exists: the flag word with its deleted mark, the 64-bit id, the name and
// the editor property sets an entity starts from. An entity is the native
// part of every instance of a script class derived from "IEntity".

#include <cstdint>
#include <string>
#include <vector>

#include "src/script/vm/script_types.h"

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

class Entity : public ManagedInstance {
 public:
  static constexpr uint32_t kDeletedMark = 0x80000000u;
  static constexpr uint32_t kEntityFlagsMask = 0x0FFFFFFFu;

  explicit Entity(Class* cls) : ManagedInstance(cls) {}

  uint32_t FlagWord() const { return flags_; }
  // The EntityFlags bits.
  uint32_t Flags() const { return flags_ & kEntityFlagsMask; }
  void SetFlags(uint32_t flags) { flags_ |= flags & kEntityFlagsMask; }
  void ClearFlags(uint32_t flags) { flags_ &= ~(flags & kEntityFlagsMask); }
  bool IsDeleted() const { return (flags_ & kDeletedMark) != 0; }
  // The world marks an entity deleted before it frees it at a safe point.
  void MarkDeleted() { flags_ |= kDeletedMark; }

  // The EntityEvent bits the entity sends.
  uint32_t EventMask() const { return eventMask_; }
  uint32_t AddEventMask(uint32_t bits) { return eventMask_ |= bits; }
  // The bits that were set among those given.
  uint32_t ClearEventMask(uint32_t bits) {
    const uint32_t cleared = eventMask_ & bits;
    eventMask_ &= ~bits;
    return cleared;
  }

  int64_t Id() const { return id_; }
  void SetId(int64_t id) { id_ = id; }
  const std::string& EntityName() const { return name_; }
  void SetEntityName(std::string name) { name_ = std::move(name); }

 private:
  uint32_t flags_ = 0;
  uint32_t eventMask_ = 0;
  int64_t id_ = 0;
  std::string name_;
};

}  // namespace zrn
