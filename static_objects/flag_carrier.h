#pragma once
// A flag pole: it carries a flag texture and a flag phase (0 raised, 1
// lowered) that moves towards a wanted phase at half a unit a second. It
// offers "TakeFlag" and "ReturnFlag" by phase, saves both and sends the
// wanted phase in its update (type 48, "UpdateFlag"). The visible flag is
// the cloth entity its model's flag proxy shows.

#include <cstdint>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"

inline constexpr int32_t kActionTakeFlag = 19;
inline constexpr int32_t kActionReturnFlag = 20;

class NetworkMessageUpdateFlag final : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr int32_t kType = 48;
  // Past every field of the entity's records.
  static constexpr int32_t kFlagTextureField = 240;
  static constexpr int32_t kPhaseWantedField = 241;
  static constexpr float kTextureError = 100.0f;
  static constexpr float kPhaseError = 10.0f;

  const char* GetClassName() const override { return "NetworkMessageUpdateFlag"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The entity's error, 100 more for another texture (case aside) and 10 x
  // the difference of the wanted phases.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateFlag; }

  RString flagTexture;
  float phaseWanted = 0.0f;
};

class FlagCarrierType final : public EntityAIType {
 public:
  // Phase change per second; not configurable.
  static constexpr float kFlagSpeed = 0.5f;

  explicit FlagCarrierType(const ParamEntryPtr& entry) : EntityAIType(entry) {}
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{}); }
  // "flag" is the carrier's phase.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  size_t GetMemorySize() const override { return sizeof(FlagCarrierType); }
  bool IsGenericType() const override { return false; }
  float FlagSpeed() const { return flagSpeed_; }

 private:
  float flagSpeed_ = kFlagSpeed;
};

class FlagCarrier final : public EntityAI {
 public:
  static constexpr float kSimulationPeriod = 0.03f;

  FlagCarrier(FlagCarrierType* type, const CreationRecord& record);
  ~FlagCarrier() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::FlagCarrier || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(FlagCarrier); }
  int32_t GetAnimationDemand(int32_t level) const override { return 0; }

  // While it has a texture: "ReturnFlag" above phase 0, "TakeFlag" below 1,
  // each with the supply point; then what every entity offers.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  // The entity's state, then "flagTexture", "phase" and "phaseWanted".
  LSError Serialize(ParamArchive& archive) override;
  void Simulate(float deltaT, int32_t listIndex) override;

  Texture* GetFlagTexture() const { return flagTexture_.Get(); }
  // The texture while the flag is not fully lowered, else none.
  Texture* GetShownFlagTexture() const { return phase_ < 1.0f ? flagTexture_.Get() : nullptr; }
  const std::string& FlagTextureName() const { return textureName_; }
  // "" takes the flag down at once (phase 1, nothing shown); another name
  // is found as a mission resource and loaded lower case.
  void SetFlagTexture(const char* name);
  void SetFlagPhaseWanted(float phase);
  float GetFlagPhase() const { return phase_; }
  float GetFlagPhaseWanted() const { return phaseWanted_; }

  // The flag shows on the first entity proxy of the model's first level,
  // while a texture is shown.
  const char* WantedFlagType() const override;
  bool FlagProxyPlace(Matrix4& worldTransform, RString& model) const override;

  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // Sends and takes "phaseWanted" and the texture's name, so that the
  // texture error weighs what a client really holds; a received name
  // outside the data is refused with one line.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  void LoadTexture(const std::string& name);
  // The class name and model of the flag proxy; false without one.
  bool FindFlagProxy(RString& className, RString& model, Matrix4& transform) const;

  const FlagCarrierType* flagType_;
  Ref<Texture> flagTexture_;
  std::string textureName_;
  // The proxy's class, kept for the flag step's type name.
  mutable RString flagClass_;
  float phase_ = 0.0f;
  float phaseWanted_ = 0.0f;
};

// How a texture name given by a script is found: the mission's resource
// lookup, installed by the server; the stand-in takes the name as it is.
using FlagTextureResolver = std::string (*)(const std::string& name);
FlagTextureResolver InstallFlagTextureResolver(FlagTextureResolver resolver);

void RegisterFlagCarrierTypes();
// The builder, field bindings and record of the flag's update.
void RegisterFlagMessageFormats();
