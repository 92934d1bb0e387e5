#pragma once
// A fire a person lights and puts out ("fire" simulation of a house type):
// its one state is whether it burns, which drives its configured effects,
// is offered as the pair of fire actions, saved as "burning" and sent to
// the clients in its own general update (type 88, "UpdateFireplace").

#include <cstdint>
#include <memory>

#include "entities/entity_ai.h"
#include "entities/entity_messages.h"

class BuildingType;
class EntityEffectsLink;

inline constexpr int32_t kActionFireInflame = 50;
inline constexpr int32_t kActionFirePutDown = 51;

class NetworkMessageUpdateFireplace final : public NetworkMessageUpdateVehicle {
 public:
  static constexpr int32_t kType = 88;
  static constexpr int32_t kBurningField = 210;
  static constexpr float kBurningError = 100.0f;

  const char* GetClassName() const override { return "NetworkMessageUpdateFireplace"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The general update's error, 100 more when the burning differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateFireplace; }

  bool burning = false;
};

class Fireplace final : public EntityAI {
 public:
  // The effects' variable set of a fire.
  static constexpr int32_t kEffectsVariableSet = 6;

  Fireplace(BuildingType* type, const CreationRecord& record);
  ~Fireplace() override;
  size_t MemorySize() const override { return sizeof(Fireplace); }

  // FireInflame while it does not burn, else FirePutDown, to a unit on
  // foot; then what every entity offers.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;
  // The entity's state, then "burning" (archive version 1 on).
  LSError Serialize(ParamArchive& archive) override;
  void Simulate(float deltaT, int32_t listIndex) override;

  bool IsBurning() const { return burning_; }
  // Marks the general update when it changes.
  void SetBurning(bool burning);

  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  std::unique_ptr<EntityEffectsLink> effects_;
  bool burning_ = false;
};

// The builder, field bindings and record of the fireplace's update.
void RegisterFireplaceMessageFormats();
