/*
 * Implements the descriptors that build managed objects and entities, and fills an entity's script
 * members from editor properties. An entity descriptor takes its native size from the installed
 * construction record when it is declared, and compares the two again before each build. Building
 * runs in a fixed order: construct in place, set the class, then copy the properties, which are
 * looked up through that class. The installed record is the state shared between the entity layer
 * and these classes, so it has to be in place before entity classes are declared.
 */
#include "src/script/classes/managed_classes.h"

#include <atomic>
#include <cstring>
#include <new>

#include "src/script/vm/script_context.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// Holds the installer's pointer, not a copy, so the record must stay alive and unchanged while it
// is installed.
std::atomic<const EntityConstruction*> gEntityConstruction{nullptr};
std::atomic<bool> gMissingEntityReported{false};

// The entity class's native size: the installed entity's, else that of a
// managed instance (the class then refuses to build instances).
uint32_t EntityNativeSize() {
  const EntityConstruction* const construction = InstalledEntityConstruction();
  return construction != nullptr ? construction->nativeSize
                                 : static_cast<uint32_t>(sizeof(ManagedInstance));
}

void ReportMissingEntityLayer() {
  // The exchange lets only the first caller log, even when several threads fail at once. The flag
  // is never reset, so installing and removing a layer later brings no second line.
  if (!gMissingEntityReported.exchange(true))
    EngineLog(kLogWarning, kLogChannelScript,
              "No entity layer is installed: entity classes build no instances");
}

// One shared object with static lifetime, so ValueOf can return a reference even when it has
// neither a value nor a default.
const EntityPropertyValue& EmptyValue() {
  static const EntityPropertyValue empty;
  return empty;
}

// Writes one property into the member at address; the combinations the
// table below leaves out are skipped.
//   int member    <- int (copied), float (truncated toward zero)
//   float member  <- float (copied), int (converted)
//   vector member <- vector or colour (three floats)
//   string member <- string (an absent text as the empty string)
void StoreProperty(ScriptContext& context, const MemberVariable& member, void* address,
                   EntityPropertyKind kind, const EntityPropertyValue& value) {
  switch (member.Kind()) {
    case kKindInt:
      if (kind == EntityPropertyKind::kInt) {
        std::memcpy(address, &value.i, sizeof value.i);
      } else if (kind == EntityPropertyKind::kFloat) {
        // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
        const auto truncated = static_cast<int32_t>(value.f);
        std::memcpy(address, &truncated, sizeof truncated);
      }
      return;
    case kKindFloat:
      if (kind == EntityPropertyKind::kFloat) {
        std::memcpy(address, &value.f, sizeof value.f);
      } else if (kind == EntityPropertyKind::kInt) {
        const auto converted = static_cast<float>(value.i);
        std::memcpy(address, &converted, sizeof converted);
      }
      return;
    case kKindVector:
      if (kind == EntityPropertyKind::kVector || kind == EntityPropertyKind::kColor) {
        // A vector member's cell holds a pointer to its three floats, so the copy goes through
        // that pointer and leaves the cell alone. A member without storage is skipped.
        float* xyz = nullptr;
        std::memcpy(&xyz, address, sizeof xyz);
        if (xyz != nullptr) std::memcpy(xyz, value.xyz, sizeof value.xyz);
      }
      return;
    case kKindString:
      if (kind == EntityPropertyKind::kString) {
        context.SetString(value.text != nullptr ? value.text : "", &member,
                          static_cast<const char**>(address), true);
      }
      return;
    default:
      return;
  }
}

}  // namespace

// Falls back in steps. With three definitions and one value, index 0 gives the entity's own value,
// index 2 its definition's default, and index 5 the empty value. The reference points into the set
// or its definitions, so it lasts only as long as they do.
const EntityPropertyValue& EntityPropertySet::ValueOf(size_t index) const {
  if (index < values.size() && values[index] != nullptr) return *values[index];
  if (cls != nullptr && index < cls->definitions.size())
    return cls->definitions[index].defaultValue;
  return EmptyValue();
}

ManagedClass::ManagedClass(const char* name, ScriptModule* module, uint16_t index, Class* base,
                           uint32_t nativeSize)
    : Class(name, module, index, base, nativeSize) {
  // Set in the constructor, so entity descriptors and classes derived through CreateDerivedClass
  // carry the flag too.
  AddFlags(kTypeManaged);
}

Instance* ManagedClass::ConstructInstance(void* memory) {
  if (memory == nullptr) return nullptr;
  return new (memory) ManagedInstance(this);
}

Class* ManagedClass::CreateDerivedClass(ScriptContext&, const char* name, uint32_t flags) {
  // The new class takes the next type index of this class's module and has this class as its base.
  auto* derived = new ManagedClass(name, module_, module_->NextTypeIndex(), this);
  derived->AddFlags(flags);
  return derived;
}

void InstallEntityConstruction(const EntityConstruction* construction) {
  // Release here pairs with the acquire in InstalledEntityConstruction: a thread that sees the
  // pointer also sees the record's fields as they were filled in before the call.
  gEntityConstruction.store(construction, std::memory_order_release);
}

const EntityConstruction* InstalledEntityConstruction() {
  return gEntityConstruction.load(std::memory_order_acquire);
}

EntityClass::EntityClass(const char* name, ScriptModule* module, uint16_t index, Class* base)
    : ManagedClass(name, module, index, base, EntityNativeSize()) {}

Instance* EntityClass::NewInstance(ScriptContext& context) {
  const EntityConstruction* const construction = InstalledEntityConstruction();
  // A class declared before the entity layer was installed has no room for
  // the entity's native part.
  if (construction == nullptr || construction->construct == nullptr ||
      construction->nativeSize != NativeSize()) {
    ReportMissingEntityLayer();
    return nullptr;
  }
  // Reached only when the installed size equals the one this class was declared with, so the base
  // never starts an instance that ConstructEntity would refuse.
  return ManagedClass::NewInstance(context);
}

Instance* EntityClass::ConstructInstance(void* memory) {
  return ConstructEntity(memory, nullptr);
}

// Repeats the checks of NewInstance because callers can also come here directly with their own
// memory. That memory must hold at least NativeSize() bytes plus the script members.
Instance* EntityClass::ConstructEntity(void* memory, const EntityPropertySet* properties) {
  const EntityConstruction* const construction = InstalledEntityConstruction();
  if (memory == nullptr || construction == nullptr || construction->construct == nullptr ||
      construction->nativeSize != NativeSize()) {
    ReportMissingEntityLayer();
    return nullptr;
  }
  Instance* const entity = construction->construct(memory);
  // The class must be set before the properties are copied: InitFromProperties reads it from the
  // entity and would return at once without it.
  entity->SetClass(this);
  InitFromProperties(*entity, properties);
  return entity;
}

void EntityClass::DestroyInstance(Instance*) {}

Class* EntityClass::CreateDerivedClass(ScriptContext&, const char* name, uint32_t flags) {
  auto* derived = new EntityClass(name, module_, module_->NextTypeIndex(), this);
  derived->AddFlags(flags);
  return derived;
}

EntityClass* EntityClass::Bind(const char* name, ScriptContext& context) {
  Class* const scriptClass = context.FindClass(name, false);
  if (scriptClass == nullptr) return nullptr;
  // The descriptor takes over the name, module and base of the class it replaces, so it keeps the
  // same place in the hierarchy.
  auto* descriptor =
      new EntityClass(scriptClass->Name(), scriptClass->Module(), 0, scriptClass->BaseClass());
  // Until the replacement succeeds the descriptor belongs to this function, which deletes it on
  // failure.
  if (!context.ReplaceClass(scriptClass, descriptor, 0)) {
    delete descriptor;
    return nullptr;
  }
  return descriptor;
}

// Goes through the definitions rather than the values, so a property the entity leaves unset still
// writes its default over whatever the member held. Definitions without an instance member of that
// name are skipped. If two definitions share a name, the later one is written last.
void EntityClass::InitFromProperties(Instance& entity, const EntityPropertySet* properties) {
  Class* const cls = entity.GetClass();
  if (properties == nullptr || properties->cls == nullptr || properties->cls->definitions.empty() ||
      cls == nullptr || cls->Module() == nullptr) {
    return;
  }
  ScriptContext* const context = cls->Module()->Context();
  if (context == nullptr || cls->ChainInstanceMembers().empty()) return;
  const std::vector<EntityPropertyDefinition>& definitions = properties->cls->definitions;
  for (size_t n = 0; n < definitions.size(); ++n) {
    const MemberVariable* const member = cls->FindVariable(definitions[n].name);
    if (member == nullptr || !member->IsInstanceMember()) continue;
    // Offsets are kept in 4-byte words and passed on in bytes: offset 5 becomes 20.
    void* const address = ScriptContext::GetVarPtrAtOffset(entity, member->offset * 4u);
    StoreProperty(*context, *member, address, definitions[n].kind, properties->ValueOf(n));
  }
}

// Tests the descriptor's C++ type, so it also holds for entity classes and for script classes made
// through CreateDerivedClass.
bool DerivesThroughDescriptor(const Class& cls) {
  return dynamic_cast<const ManagedClass*>(&cls) != nullptr;
}

}  // namespace zrn
