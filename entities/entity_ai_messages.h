#pragma once
// The three messages an AI entity travels in beyond an entity's: its
// creation with its inventory location, synchronised variables and script
// data (55), its general update with lights, locks, variables, textures,
// materials and script data (56) and its damage update with the death flag
// (83); their records and the weights the server sends updates by.

#include <cstdint>

#include "entities/entity_messages.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"

class EntityAI;
class NetworkComponent;
struct InventoryLocation;

class NetworkMessageCreateVehicleAI : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 55;
  const char* GetClassName() const override { return "NetworkMessageCreateVehicleAI"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateVehicleAI; }

  // A nested location record (type 91); null when none was sent.
  NetworkMessageRef currInvLoc;
  NetworkSynchronizedVariables variables;
  NetworkRawData scriptSynchronization;
};

class NetworkMessageUpdateVehicleAI : public NetworkMessageUpdateVehicle {
 public:
  static constexpr int32_t kType = 56;
  const char* GetClassName() const override { return "NetworkMessageUpdateVehicleAI"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The entity's general error, 0.001 per unit of lock word change, 1 for
  // each light flag, lock list, texture list, material list and script
  // data that differs, plus the variables' weighed difference.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateVehicleAI; }

  bool pilotLight = false;
  bool collisionLight = false;
  int32_t inventoryLockData = 0;
  NetworkIntArray attachmentLocks;
  NetworkVariables variables;
  NetworkStringBArray textures;
  NetworkStringBArray materials;
  NetworkRawData scriptSynchronization;
};

// The weapons-capable entity's generic update: the entity's items, none
// of its own.
class NetworkMessageUpdateVehicleAIFull : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr int32_t kType = 57;
  const char* GetClassName() const override { return "NetworkMessageUpdateVehicleAIFull"; }
  int32_t FormatType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageUpdateVehicleAIFull; }
};

class NetworkMessageUpdateDamageVehicleAI : public NetworkMessageUpdateDamageVehicle {
 public:
  static constexpr int32_t kType = 83;
  const char* GetClassName() const override { return "NetworkMessageUpdateDamageVehicleAI"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The entity's damage error plus 10000 when the death flag differs.
  float CalculateError(const NetworkMessage& previous) const override;
  float CalculateInitialError() const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateDamageVehicleAI; }

  bool isDead = false;
};

// How an AI entity's inventory location rides in its creation message and
// what a received one does. The inventory layer installs it; until then no
// location is sent and a received one is read past.
class IEntityAILocationTransfer {
 public:
  virtual ~IEntityAILocationTransfer() = default;
  // Fills a nested location record (type 91); false when it cannot.
  virtual bool Write(const InventoryLocation& location, NetworkMessage& record) = 0;
  // The location a received record names; false for a malformed one.
  virtual bool Read(const NetworkMessage& record, NetworkComponent* component, InventoryLocation& location) = 0;
  // Moves the item from where it is to the received place.
  virtual bool Sync(EntityAI& item, const InventoryLocation& current, const InventoryLocation& destination) = 0;
};
// Null puts the "no location travels" answer back.
void InstallEntityAILocationTransfer(IEntityAILocationTransfer* transfer);
IEntityAILocationTransfer* EntityAILocationTransfer();

// A received variables list holds at most this many entries and bytes of
// values; a longer one is dropped whole.
inline constexpr int32_t kMaxReceivedVariables = 256;
inline constexpr int32_t kMaxReceivedVariableBytes = 64 * 1024;
// Whether a received variables record stays within both limits.
bool IsWithinVariableLimits(const NetworkVariables& variables);
bool IsWithinVariableLimits(const NetworkSynchronizedVariables& variables);

// Binds an AI entity format's items (the entity's first) to the record's
// fields for the creation, general and damage classes. Kinds whose records
// derive from these scan through it before binding their own.
void ScanEntityAIFormat(NetworkMessageFormat& format, int32_t updateClass);

// Registers the builders, field bindings and records of 55, 56 and 83.
void RegisterEntityAIMessageFormats();
