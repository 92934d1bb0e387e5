#pragma once
// What flags and wind socks share: a type holding the "CfgCloth"
// parameters and the name of the fabric selection ("selectionFabric"),
// and an entity owning a cloth grid made once its model's first level is
// in memory, stepped on the proxy that carries it in the weather's wind.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "entities/entity_type.h"
#include "entities/proxy_flag_entity.h"
#include "models/animation_sections.h"
#include "static_objects/cloth_object.h"

class AnimationContext;
class LODShape;
class Texture;

class ClothEntityType : public EntityType {
 public:
  ClothEntityType(const ParamEntryPtr& entry, int32_t kind) : EntityType(entry, kind) {}
  // The fabric selection's name from "selectionFabric", resolved in each
  // level as it comes into memory.
  void InitShape() override;
  void DeinitShape() override;
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  const ClothParams& Cloth() const { return clothParams_; }
  const std::string& FabricSelection() const { return fabricSelection_; }
  // The fabric's section of the model, by level (unresolved: -1).
  const AnimationSection& Fabric() const { return fabric_; }
  // The texture on the faces of the level's fabric.
  void SetFabricTexture(AnimationContext& context, int32_t level, Texture* texture) const;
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
  void ResolveFabric(const LODShape& model, int32_t level);

  AnimationSection fabric_;
  // Per level the sections whose faces are the fabric's.
  std::array<AutoArray<int32_t>, kSectionLevels> fabricSections_;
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
  // The level's fabric points drawn where the cloth's nodes are: each point
  // takes the node at its fabric coordinates, carried into the model by
  // toModel; with ownDepth it keeps its own z on top (a sock's roundness),
  // with normals it takes the node's normal too. False when there is no
  // cloth or the level has no resolved fabric.
  bool AnimateFabric(const ClothEntityType& type, AnimationContext& context, int32_t level, const Matrix4& toModel,
                     bool ownDepth, bool normals) const;
  const ClothObject* Get() const { return cloth_.get(); }
  void Release() { cloth_.reset(); }

 private:
  std::unique_ptr<ClothObject> cloth_;
};
