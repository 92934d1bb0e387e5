#pragma once
// The messages of projectiles: the creation (49) that announces a shot to
// the other machines, the shot's update (50, only the base of the mine's)
// and the mine's update (87, whether it is active); their formats, and the
// remote copy a client builds of a received creation. A creation naming
// no ammunition, a parent that cannot be resolved or a flight that is no
// number makes nothing.

#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/entity_messages.h"
#include "network/formats/network_value_types.h"
#include "network/manager/client_game.h"

class Entity;
class Object;

class NetworkMessageCreateShot final : public NetworkMessageWholeObject {
 public:
  static constexpr int32_t kType = 49;

  const char* GetClassName() const override { return "NetworkMessageCreateShot"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateShot; }

  RString type;
  NetworkRef parent;
  float timeToLive = 10.0f;
  Vector3 createPos;
  Vector3 createSpeed;
  Matrix3 createOrient = kIdentityMatrix3;
};

class NetworkMessageUpdateShot : public NetworkMessageUpdateVehicle {
 public:
  static constexpr int32_t kType = 50;
  const char* GetClassName() const override { return "NetworkMessageUpdateShot"; }
  int32_t FormatType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageUpdateShot; }
};

class NetworkMessageUpdateMine final : public NetworkMessageUpdateShot {
 public:
  static constexpr int32_t kType = 87;
  const char* GetClassName() const override { return "NetworkMessageUpdateMine"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The vehicle's error, plus 100 when the active flag differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateMine; }

  bool active = true;
};

// The object-id items, then "type", "parent", "timeToLive" (10),
// "createPos", "createSpeed" and "createOrient" (orientation-compressed).
NetworkMessageFormat& CreateShotFormat(NetworkMessageFormat& format);
// The vehicle update's items, then "active" (true, error kind 2 times 100).
NetworkMessageFormat& CreateUpdateMineFormat(NetworkMessageFormat& format);
void RegisterShotMessageFormats();

// The reference a message carries of an object; empty for none.
NetworkRef ShotReferenceTo(const Object* object);

// The remote shot of a received creation, not local and in the fast list;
// null when nothing is made.
Ref<Entity> CreateShotFromMessage(NetworkMessageCreateShot& message, NetworkMessageContext& context);

// A client's factory: creations of shots become shots, every other type
// goes to the next factory.
class ShotRemoteFactory final : public IRemoteObjectFactory {
 public:
  explicit ShotRemoteFactory(IRemoteObjectFactory& next) : next_(next) {}
  Ref<NetworkObject> Create(int32_t type, NetworkMessage& message) override;

 private:
  IRemoteObjectFactory& next_;
};
