#pragma once
// What flags and wind socks share: a type holding the "CfgCloth"
// parameters and the name of the fabric selection ("selectionFabric"),
// and an entity owning a cloth grid made once its model's first level is
// in memory, stepped on the proxy that carries it in the weather's wind.

#include <cstdint>
#include <memory>
#include <string>

#include "entities/entity_type.h"
#include "entities/proxy_flag_entity.h"
#include "static_objects/cloth_object.h"

class LODShape;

class ClothEntityType : public EntityType {
 public:
  ClothEntityType(const ParamEntryPtr& entry, int32_t kind) : EntityType(entry, kind) {}
  // The fabric selection's name from "selectionFabric".
  void InitShape() override;
  void DeinitShape() override;
  const ClothParams& Cloth() const { return clothParams_; }
  const std::string& FabricSelection() const { return fabricSelection_; }
  // The fabric's bounds in the first level's model x and y, into the cloth
  // parameters; false when the level is not in memory or lacks the
  // selection.
  bool UpdateFabricBounds();

 protected:
  // The class of "CfgCloth" of that name; a missing class is reported and
  // leaves the parameters at their defaults.
  void LoadCloth(const char* clothName);

 private:
  ClothParams clothParams_;
  std::string fabricSelection_;
};

// The weather's wind now (engine order), or none without a landscape.
Vector3 CurrentWind();

// The cloth of one flag or wind sock.
class EntityCloth {
 public:
  // True when the cloth exists, or the model's first level is in memory
  // (the cloth is then made when the level has the fabric selection).
  bool Ensure(ClothEntityType& type, const Matrix4& transform);
  // The solver needs a near camera, which a dedicated server never has.
  void Simulate(const ClothEntityType& type, const Matrix4& transform, const Vector3& velocity, float deltaT,
                int32_t importance);
  const ClothObject* Get() const { return cloth_.get(); }
  void Release() { cloth_.reset(); }

 private:
  std::unique_ptr<ClothObject> cloth_;
};
