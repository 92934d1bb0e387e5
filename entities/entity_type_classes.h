#pragma once
// The type classes whose bases live here: the plain, proxy-less and
// internal types, the scripted type (the AI base every vehicle type derives
// from is in entity_ai_type.h), the plain type with cargo, the static object type and the three
// transmitter types (the proxy types are in proxy_types.h).

#include <cstdint>

#include "core/containers/auto_array.h"
#include "entities/cargo_config.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type.h"
#include "objects/object_keys.h"

// Plain world objects and effects, creatable as soon as they are made.
class EntityPlainType : public EntityType {
 public:
  EntityPlainType(const ParamEntryPtr& entry, int32_t variantCode) : EntityType(entry, variantCode) {
    SetState(kTypeCreatable);
  }
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(EntityPlainType); }
};

// A plain type whose objects are always plain typed objects and that has
// no proxies.
class EntityPlainTypeNoProxy : public EntityPlainType {
 public:
  using EntityPlainType::EntityPlainType;
  Object* CreateEntity(bool flag) override;
  int32_t GetProxyCount(int32_t level) const override { return 0; }
  const ObjectType* GetProxy(int32_t level, int32_t index) const override;
  int32_t GetProxyAttribute(int32_t level, int32_t index) const override;
  size_t GetMemorySize() const override { return sizeof(EntityPlainTypeNoProxy); }
};

// The type of a bank key beginning with "#": an effect named by the rest
// of the key, read from no configuration.
class EntityInternalType : public EntityType {
 public:
  EntityInternalType() : EntityType(ParamEntryPtr(), 0) {}
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(EntityInternalType); }
};

// A vehicle type whose objects are instances of the script class of its
// name. A given name (the script class's) replaces the class name.
class ScriptedType : public EntityAIType {
 public:
  explicit ScriptedType(const ParamEntryPtr& entry, const char* name = nullptr);
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(ScriptedType); }
};

// A plain type that carries cargo (a model proxy that is a cargo place of
// its owner): its cargo configuration and the "proxyDisplayName".
class EntityPlainWithCargoType : public EntityPlainType {
 public:
  EntityPlainWithCargoType(const ParamEntryPtr& entry, int32_t variantCode);
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  bool HasCargoSpace() const override { return cargo_.HasSpace(); }
  const RString& DisplayName() const { return displayName_; }
  const CargoConfig& Cargo() const { return cargo_; }
  size_t GetMemorySize() const override { return sizeof(EntityPlainWithCargoType); }

 private:
  CargoConfig cargo_;
  RString displayName_;
};

// The type of a static world object, made for a model name; it holds the
// type of its configuration base class and leaves the static-object tables
// when it goes.
class StaticObjectType : public EntityType {
 public:
  // The base class's type comes from the bank that makes this one.
  StaticObjectType(const char* shapeName, const ParamEntryPtr& entry, VehicleTypeBank& bank);
  ~StaticObjectType() override;
  void OnUsedZero() const override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(StaticObjectType); }

 private:
  Ref<EntityType> baseType_;
};

// The public-address stations and loudspeakers (entities/pas_devices.h).
class PASBroadcasterType : public EntityAIType {
 public:
  using EntityAIType::EntityAIType;
  // A scripted object of the class "PASBroadcaster" first, else a native one.
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(PASBroadcasterType); }
};

class PASReceiverType : public EntityAIType {
 public:
  static constexpr float kDefaultRange = 1000.0f;
  static constexpr float kDefaultGain = 1.0f;

  using EntityAIType::EntityAIType;
  // "range" and "gain" after the type's own keys.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // A scripted object of the class "PASReceiver" first, else a native one.
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(PASReceiverType); }
  float Range() const { return range_; }
  float Gain() const { return gain_; }

 private:
  float range_ = kDefaultRange;
  float gain_ = kDefaultGain;
};

class StaticTransmitterType : public EntityAIType {
 public:
  using EntityAIType::EntityAIType;
  // "range" after the type's own keys; 1000 without one.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // A scripted object of the class "StaticTransmitter" first, else the
  // transmitter its layer registered for the simulation (none without).
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{}); }
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(StaticTransmitterType); }
  float Range() const { return range_; }

 private:
  float range_ = 500.0f;
};
