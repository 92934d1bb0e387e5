#pragma once
// The visible flag of a flag pole: a cloth entity the pole's flag proxy
// makes and steps, showing the pole's texture. Its cloth parameters are
// always "CfgCloth" >> "flag".

#include <cstdint>

#include "static_objects/cloth_entity.h"

class FlagType final : public ClothEntityType {
 public:
  // The type bank's kind of the "flag" simulation.
  static constexpr int32_t kKind = 4;

  explicit FlagType(const ParamEntryPtr& entry) : ClothEntityType(entry, kKind) {}
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  size_t GetMemorySize() const override { return sizeof(FlagType); }
  bool IsGenericType() const override { return false; }
};

class Flag final : public ProxyFlagEntity {
 public:
  static constexpr float kSimulationPeriod = 0.1f;

  explicit Flag(FlagType* type);
  ~Flag() override;
  size_t MemorySize() const override { return sizeof(Flag); }
  int32_t GetAnimationDemand(int32_t level) const override { return 2; }
  // Every level of a flag is drawn animated: its fabric follows the cloth
  // and shows the carrier's texture.
  bool IsAnimated(int32_t, bool) const override { return true; }
  // The fabric's points at the cloth's nodes brought back into the model
  // (with their normals), then the texture on the fabric's faces.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;

  void SimulateOnProxy(const Matrix4& transform, float deltaT, int32_t listIndex) override;
  void SetFlagTexture(Texture* texture) override { texture_ = Ref<Texture>(texture); }
  Texture* GetFlagTexture() const { return texture_.Get(); }
  bool EnsureCloth(const Matrix4& transform);
  const ClothObject* Cloth() const { return cloth_.Get(); }

 private:
  FlagType* flagType_;
  EntityCloth cloth_;
  Ref<Texture> texture_;
};

void RegisterFlagTypes();
