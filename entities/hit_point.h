#pragma once
// Hit points: the named parts of an object that take damage apart from the
// whole (a wheel, an engine, a window). The type holds the definitions, read
// from "HitPoints" when its model is bound; each is tied to a named
// selection of the model's hit-points level and, optionally, to convex
// components of the fire geometry. The effect records a destroyed hit point
// (or a destroyed object) starts are read here too.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "exprscript/simple_expression.h"
#include "objects/destruction_entities.h"
#include "objects/wound_textures.h"

class Entity;
class LODShape;
class Object;
class ParamEntry;

class HitPoint {
 public:
  // The placeholder: no selection, armour 10.
  HitPoint() = default;
  static const HitPoint& Default();

  const RString& Name() const { return name_; }
  // The name of the model selection it covers (empty for none).
  const RString& SelectionName() const { return selectionName_; }
  int32_t Selection() const { return selection_; }
  float Armor() const { return armor_; }
  float InvArmor() const { return invArmor_; }
  float PassThrough() const { return passThrough_; }
  float MinimalHit() const { return minimalHit_; }
  int32_t Material() const { return material_; }
  const AutoArray<int32_t>& Components() const { return components_; }
  bool HasComponent(int32_t component) const;
  const WoundTextureSet& WoundTextures() const { return woundTextures_; }
  WoundTextureSet& WoundTextures() { return woundTextures_; }
  bool HasDepends() const { return hasDepends_; }
  const SimpleExpressionCode& Depends() const { return depends_; }
  const AutoArray<DestructionEffectInfo>& DestructionEffects() const { return destructionEffects_; }

  // The effect entity of the destroyed hit point on the entity; null when
  // the hit point has no effects, no selection, or the entity's model has
  // no loaded hit-points level.
  Object* CreateDestructionEffects(Entity& entity, Object* source, bool flag) const;
  // What the effect starts with, from the selection's box: its centre in
  // model space, its size (half the box diagonal, at least 0.5) and the
  // ratio of size to the model's radius (1 without a radius, at most 1).
  struct EffectPlacement {
    Vector3 center;
    float size = 0.5f;
    float ratio = 1.0f;
  };
  bool ComputeEffectPlacement(const LODShape& model, EffectPlacement& out) const;

 private:
  friend class EntityType;

  RString name_;
  RString selectionName_;
  int32_t selection_ = -1;
  float armor_ = 10.0f;
  float invArmor_ = 0.1f;
  float passThrough_ = 1.0f;
  float minimalHit_ = 0.01f;
  int32_t material_ = -1;
  AutoArray<int32_t> components_;
  WoundTextureSet woundTextures_;
  bool hasDepends_ = false;
  SimpleExpressionCode depends_;
  AutoArray<DestructionEffectInfo> destructionEffects_;
};
