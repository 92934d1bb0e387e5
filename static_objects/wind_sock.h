#pragma once
// The wind sock a house with "windSockExist" carries on its model's
// proxies: a cloth entity turned into the weather's wind and stepped by
// its house. Its cloth parameters are the "CfgCloth" class its "cloth"
// names.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "static_objects/cloth_entity.h"

class Building;

class WindSockType final : public ClothEntityType {
 public:
  // The type bank's kind of the "windsock" simulation.
  static constexpr int32_t kKind = 5;

  explicit WindSockType(const ParamEntryPtr& entry) : ClothEntityType(entry, kKind) {}
  // "cloth" (required) names the class of "CfgCloth".
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  size_t GetMemorySize() const override { return sizeof(WindSockType); }
  bool IsGenericType() const override { return false; }
};

class WindSock final : public Entity {
 public:
  static constexpr float kSimulationPeriod = 0.1f;

  explicit WindSock(WindSockType* type);
  ~WindSock() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::WindSock || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(WindSock); }
  int32_t GetAnimationDemand(int32_t level) const override { return 2; }
  // Animated while it has a cloth to follow.
  bool IsAnimated(int32_t level, bool shadowPass) const override;
  // The fabric's points at the cloth's nodes brought back into the model,
  // each keeping its own depth on top.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;

  bool EnsureCloth(const Matrix4& transform);
  // The step on the proxy, with no carrier velocity (a house never moves).
  void SimulateOnProxy(const Matrix4& transform, float deltaT, int32_t importance);
  const ClothObject* Cloth() const { return cloth_.Get(); }

 private:
  WindSockType* sockType_;
  EntityCloth cloth_;
};

// The transform of a wind sock on a proxy: the proxy's place on the house,
// its x axis along the horizontal wind and its up axis the house's; the
// proxy's own turn without wind.
Matrix4 WindSockPlacement(const Matrix4& house, const Matrix4& proxy, const Vector3& wind);

// The wind socks of one house, one per proxy id of its model's first
// level, each made once from its proxy's class.
class BuildingWindSocks {
 public:
  void Simulate(Building& house, float deltaT, int32_t importance);
  const WindSock* At(int32_t proxyId) const;

 private:
  struct Slot {
    Ref<WindSock> sock;
    // The proxy's object is no wind sock, or could not be made: not tried
    // again.
    bool refused = false;
  };
  std::vector<Slot> slots_;
};

void RegisterWindSockTypes();
