/*
 * Creates the objects of the simpler entity types and loads the few settings these types add to
 * their bases. Plain, internal and transmitter types hand creation to tables of creation rows,
 * while scripted types go through the script class. Load overrides run the base load first and
 * then read their own keys. Static object types also hold their base class's type and clear their
 * table entries through the host links.
 */
#include "entities/entity_type_classes.h"

#include "config/param_class.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_links.h"
#include "entities/transmitter_state.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_variants.h"

Object* EntityPlainType::CreateEntity(bool flag) {
  // Stays null unless the rows set it, so callers must expect null.
  Object* made = nullptr;
  PlainCreationRows().Create(*this, flag, CreationRecord{}, made);
  return made;
}

Object* EntityPlainTypeNoProxy::CreateEntity(bool) { return new ObjectTyped(GetShape(), this, CreationRecord{}); }

const ObjectType* EntityPlainTypeNoProxy::GetProxy(int32_t, int32_t) const {
  ErrF("%s", "No proxy, cannot get");
  return nullptr;
}

int32_t EntityPlainTypeNoProxy::GetProxyAttribute(int32_t, int32_t) const {
  ErrF("%s", "No proxy, cannot get");
  return -1;
}

Object* EntityInternalType::CreateEntity(bool flag) {
  Object* made = nullptr;
  InternalCreationRows().Create(*this, flag, CreationRecord{}, made);
  return made;
}

// The name is replaced after the base constructor has run, so that constructor still works with
// the name from the entry.
ScriptedType::ScriptedType(const ParamEntryPtr& entry, const char* name) : EntityAIType(entry, 0) {
  if (name != nullptr) SetClassName(name);
  SetBoundingSelection(0);
}

Object* ScriptedType::CreateEntity(bool flag) {
  // There is no native fallback: whatever the scripted creation returns, null included, is the
  // result.
  return CreateScriptedObject(flag, CreationRecord{}, "ScriptedEntity", nullptr);
}

void StaticTransmitterType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  const ParamEntryPtr range = entry ? entry->FindEntry("range") : ParamEntryPtr();
  // The member's initial 500 lasts only until Load, which always overwrites it with the configured
  // value or the transmitter default.
  range_ = range ? range->GetFloat() : TransmitterState::kDefaultRange;
}

Object* StaticTransmitterType::CreateObject(bool flag, const CreationRecord&) {
  // The creation rows are reached only when no scripted object was made.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "StaticTransmitter", nullptr)) {
    return scripted;
  }
  Object* made = nullptr;
  ObjectCreationRows().Create(*this, flag, CreationRecord{}, made);
  return made;
}

EntityPlainWithCargoType::EntityPlainWithCargoType(const ParamEntryPtr& entry, int32_t variantCode)
    : EntityPlainType(entry, variantCode) {}

void EntityPlainWithCargoType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityPlainType::Load(entry, shapeNameOverride);
  cargo_.Load(entry);
  // Without the key the display name keeps its earlier value.
  if (const ParamEntryPtr name = entry->FindEntry("proxyDisplayName")) displayName_ = name->GetValueString();
}

StaticObjectType::StaticObjectType(const char* shapeName, const ParamEntryPtr& entry, VehicleTypeBank& bank)
    : EntityType(shapeName, entry) {
  // The base type stays unset when there is no entry, no class interface, no base class or a base
  // without a name. Otherwise the reference keeps the base's type alive as long as this one.
  const ParamClass* const cls = entry ? entry->GetClassInterface() : nullptr;
  const ParamClass* const base = cls != nullptr ? cls->GetBaseClass() : nullptr;
  if (base != nullptr && !base->GetName().IsEmpty()) baseType_ = bank.New(base->GetName().CStr(), "");
}

StaticObjectType::~StaticObjectType() { CurrentEntityHostLinks().RemoveStaticObjectEntries(*this); }

void StaticObjectType::OnUsedZero() const {
  // The entries go before the base handles the zero count, so this object is not used after that
  // call. The destructor repeats the removal for types destroyed another way.
  CurrentEntityHostLinks().RemoveStaticObjectEntries(*this);
  EntityType::OnUsedZero();
}
