#pragma once
// The five messages an entity travels in: its creation (44), the general
// update (45), the damage update (124), the position update (46) and the
// recorded state of a player-controlled step (47); their records, the
// format builder every entity kind starts its formats with, and the error
// measures the server weighs updates by. The updates are sent as
// differences in format order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "core/containers/auto_array.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"
#include "objects/object_remote_factory.h"
#include "objects/object_messages.h"

class Entity;
class VehicleTypeBank;

// Makes a new entity of the type and model names; null when it cannot.
using EntityCreator = std::function<Ref<Entity>(const RString& type, const RString& shape)>;

class NetworkMessageCreateVehicle : public NetworkMessageWholeObject {
 public:
  // The received entity: made through the callback, placed at the sent
  // transform, filed in the World by the list code (null for an unknown
  // code, "Bad list type"), hung on its known parent, named when the name
  // is a fresh identifier, with the sent identity and not local. Null for a
  // non-finite transform.
  Ref<Entity> CreateEntityWith(NetworkMessageContext& context, const EntityCreator& create);
  // The same through the type bank; a sent model is used only when it is
  // the type's configured one (case ignored).
  // The class from the bank given, the process's own bank without one.
  Ref<Entity> CreateEntity(NetworkMessageContext& context, VehicleTypeBank* bank = nullptr);

  const char* GetClassName() const override { return "NetworkMessageCreateVehicle"; }
  int32_t GetNMType() const override { return 44; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateVehicle; }

  int32_t list = 0;
  int32_t lastList = 0;
  bool simulationIsDisabled = false;
  int32_t moveOutState = 0;
  RString type;
  RString shape;
  Vector3 position;
  Matrix3 orientation = kIdentityMatrix3;
  RString varName;
  int32_t idVehicle = -1;
  NetworkRef hierParent;
};

class NetworkMessageUpdateVehicle : public NetworkMessageUpdateObject {
 public:
  const char* GetClassName() const override { return "NetworkMessageUpdateVehicle"; }
  int32_t FormatType() const override { return 45; }
  void* Field(int32_t index) override;
  // 10 per differing switch flag, 10000 for another side, 10 x (the count
  // difference plus the phase changes where both have phases).
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateVehicle; }

  bool simulationIsDisabled = false;
  bool simulationCanBeDisabled = true;
  int32_t targetSide = 1;
  AutoArray<float> animations;
};

class NetworkMessageUpdateDamageVehicle : public NetworkMessageUpdateDamageObject {
 public:
  const char* GetClassName() const override { return "NetworkMessageUpdateDamageVehicle"; }
  int32_t FormatType() const override { return 124; }
  void* Field(int32_t index) override;
  // The object's damage error plus 10000 x (the count difference plus the
  // hit changes where both have hits).
  float CalculateError(const NetworkMessage& previous) const override;
  // The object's part (damage weighs 10 here) plus 10000 x the hits' sum.
  float CalculateInitialError() const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateDamageVehicle; }

  AutoArray<float> hit;
};

class NetworkMessageUpdatePositionVehicle : public NetworkMessageObjectUpdate {
 public:
  static constexpr int32_t kInWorld = 0x20;
  static constexpr int32_t kMoved = 0x40;
  // The time stamp a record carries when it marks no time; a received
  // state with it starts the remote-states history afresh under that key.
  static constexpr int32_t kNoTime = INT32_MIN;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionVehicle"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return 46; }
  void* Field(int32_t index) override;
  // 10000 x the time offset's change, the distances of the positions and of
  // the direction and up axes, 10 for other flags; speeds and the counter
  // do not weigh here.
  float CalculateError(const NetworkMessage& previous) const override;
  // The speeds' and angular velocities' distances over the time span.
  float CalculateErrorOverTime(const NetworkMessage& previous, float seconds) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionVehicle; }

  float deltaT = 0.0f;
  Vector3 position;
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 speed;
  Vector3 angVelocity;
  int32_t simulationLength = 0;
  int32_t posFlags = 0;
};

class NetworkMessageBacktrackingStateVehicle : public NetworkMessageWholeObject {
 public:
  const char* GetClassName() const override { return "NetworkMessageBacktrackingStateVehicle"; }
  int32_t GetNMType() const override { return 47; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageBacktrackingStateVehicle; }

  int32_t inputTimestamp = 0;
  Vector3 position;
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 linearVelocity;
  Vector3 angularVelocity;
};

// What a client makes of an entity's creation message (44), an AI
// entity's (55), a sound source's (99) and the creations of the AI entity
// kinds it was told to accept; the other types as a plain object's factory
// does.
class EntityRemoteFactory : public ObjectRemoteFactory {
 public:
  // Classes come from the bank given, the process's own bank without one.
  explicit EntityRemoteFactory(VehicleTypeBank* bank = nullptr) : bank_(bank) {}
  Ref<NetworkObject> Create(int32_t type, NetworkMessage& message) override;
  // A kind's own creation type, whose record is an AI entity's creation
  // with the kind's items behind it: the entity is made as for 55, then
  // takes its own items as the kind receives a creation. Types that are
  // no such record are refused when they arrive.
  void AcceptAICreationKind(int32_t type);

 private:
  bool AcceptsAICreationKind(int32_t type) const;

  VehicleTypeBank* bank_;
  AutoArray<int32_t> aiCreationKinds_;
};

// The count difference plus the absolute changes over the common indices:
// how far two arrays of phases or hit values lie apart.
float FloatArrayChange(const AutoArray<float>& current, const AutoArray<float>& previous);
// The message as the record class asked for, or null. The record is almost
// always of exactly that class: telling so compares the class identities,
// and only another class (a derived kind's record) pays for the full cast,
// once: the last class seen and where its record part lies are remembered
// per record class and thread, since a derived kind's record passes every
// base's question each time it is weighed.
template <typename Record, typename Message>
auto* AsRecord(Message* message) {
  using Target = std::conditional_t<std::is_const_v<Message>, const Record, Record>;
  if (message == nullptr) return static_cast<Target*>(nullptr);
  const std::type_info& type = typeid(*message);
  if (&type == &typeid(Record)) return static_cast<Target*>(message);
  struct LastCast {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool converts = false;
  };
  thread_local LastCast last;
  const auto address = reinterpret_cast<std::uintptr_t>(message);
  if (last.type == &type) {
    return last.converts ? reinterpret_cast<Target*>(address + static_cast<std::uintptr_t>(last.offset)) : nullptr;
  }
  Target* const result = type == typeid(Record) ? static_cast<Target*>(message) : dynamic_cast<Target*>(message);
  last.type = &type;
  last.converts = result != nullptr;
  last.offset = result != nullptr ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(result) - address) : 0;
  return result;
}

bool IsFiniteState(const Vector3& v);
bool IsFiniteState(const Matrix3& m);

// Binds an entity format's own items (after the two id items) to their
// fields for the creation, general and damage classes; others bind none.
// Formats that start with the entity's items scan them through it.
void ScanEntityFormat(NetworkMessageFormat& format, int32_t updateClass);

// Registers the builders, field bindings and records of 44, 45, 46, 47 and
// 124, and those of the entity kinds with messages of their own.
void RegisterEntityMessageFormats();
