#pragma once
// Entity events reach the script methods of entity classes: the event's
// highest bit picks the event method, and every distinct implementation
// along the entity's class chain runs once, base first.

#include <cstdint>
#include <string>

namespace zrn {

class Instance;
class QuillonScriptContext;

struct EntityEventRecord {
  Instance* target = nullptr;  // the entity whose class decides what runs
  Instance* other = nullptr;   // the other entity of the event, or null
  uint32_t event = 0;          // one EntityEvent bit
  int64_t extra = 0;
};

// What the script host reads of an engine entity. The entities belong to a
// later layer; until it installs its access no instance is an entity.
class ScriptEntityAccess {
 public:
  virtual ~ScriptEntityAccess() = default;
  // The top bit of the entity's flag word.
  virtual bool IsDeleted(const Instance& entity) const = 0;
  // The entity's name (empty when it has none) and 64-bit id; false when the
  // instance is not an entity.
  virtual bool Describe(const Instance& entity, std::string& name, int64_t& id) const = 0;
};
void SetScriptEntityAccess(ScriptEntityAccess* access);
ScriptEntityAccess* GetScriptEntityAccess();

class DefaultEntityEventHandler {
 public:
  explicit DefaultEntityEventHandler(QuillonScriptContext& context) : context_(context) {}

  // The 32-bit result of the last method run, 0 when none ran.
  int32_t HandleEvent(const EntityEventRecord& record);

  // The position of the highest set bit, -1 for no bit.
  static int32_t EventIndex(uint32_t event);

 private:
  QuillonScriptContext& context_;
  // Functions of the root class, counted on the first event.
  int32_t rootFunctions_ = -1;
};

}  // namespace zrn
