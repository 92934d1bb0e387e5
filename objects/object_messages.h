#pragma once
// The messages of plain objects: creation (42), the general update (43)
// and the damage update (84, the destroyed flag and the damage value), with
// the builder and field binding their formats are registered with.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"

class NetworkMessageCreateObject final : public NetworkMessageWholeObject {
 public:
  const char* GetClassName() const override { return "NetworkMessageCreateObject"; }
  int32_t GetNMType() const override { return 42; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateObject; }
};

class NetworkMessageUpdateObject : public NetworkMessageObjectUpdate {
 public:
  const char* GetClassName() const override { return "NetworkMessageUpdateObject"; }
  // Update classes answer no type of their own.
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return 43; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateObject; }
};

class NetworkMessageUpdateDamageObject : public NetworkMessageObjectUpdate {
 public:
  const char* GetClassName() const override { return "NetworkMessageUpdateDamageObject"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return 84; }
  void* Field(int32_t index) override;
  // 10000 when the destroyed flags differ, plus 100 x the damage's change
  // (none for bit-identical values).
  float CalculateError(const NetworkMessage& previous) const override;
  // 10 x the damage, plus 10000 when destroyed.
  float CalculateInitialError() const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateDamageObject; }

  bool isDestroyed = false;
  float damage = 0.0f;
};

// The format of an object's update class: the two id items, and for the
// damage class "isDestroyed" and "damage".
NetworkMessageFormat& CreateObjectFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers the builders, field bindings and records of 42, 43 and 84.
void RegisterObjectMessageFormats();
