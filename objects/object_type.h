#pragma once
// What an object asks of its configuration type. The entity type of the
// type bank implements it; an object without a type (a plain map object)
// holds none. A type counts the objects that use its model: the first use
// loads the model, the last one lets it go. Links to a type read null once
// it dies (the type bank keeps links, not references).

#include <cstdint>

#include "core/math/vector3.h"
#include "core/links/llink.h"
#include "core/strings/rstring.h"
#include "models/lod_shape.h"
#include "objects/object_visual_state.h"

class Object;
class ObjectDestroyAnim;

// One proxy of a model level as the type made it: the proxy object, whose
// transform is relative to the parent model, whether it is a shadow-only
// or secondary proxy, and its section of the parent level.
struct ObjectTypeProxy {
  Object* object = nullptr;
  bool secondary = false;
  int32_t section = -1;
};

class ObjectType : public RemoveLLinks {
 public:
  // The configuration class's name, the model name it was made for, the
  // model the class names and its simulation.
  virtual const RString& GetClassName() const = 0;
  virtual const RString& GetShapeName() const = 0;
  virtual const RString& GetModelName() const = 0;
  virtual const RString& GetSimulationName() const = 0;
  // Objects of the type exist only when it is positive.
  virtual int32_t GetScope() const = 0;
  // The type this one derives from; null for a root type.
  virtual const ObjectType* GetParentType() const = 0;

  // The model; null until the first shape use loaded it, or when it has none.
  virtual LODShape* GetShape() const = 0;
  virtual void AddShapeUse() = 0;
  virtual void ReleaseShapeUse() = 0;

  // The visual state an object of this type starts with.
  virtual Ref<ObjectVisualState> CreateVisualState() const { return Ref<ObjectVisualState>(new ObjectVisualState); }
  // The destruction animations of the type's "destruction" class; null without.
  virtual ObjectDestroyAnim* GetDestroyAnim() const { return nullptr; }
  // Whether the type's "DestructionEffects" lists effects.
  virtual bool HasDestructionEffects() const { return false; }

  // Proxies per model level.
  virtual bool HasProxies(int32_t level) const { return false; }
  virtual int32_t GetProxyCount(int32_t level) const { return 0; }
  virtual bool PreloadProxies(int32_t level, float scale) const { return true; }
  // The proxy at the index of the level; false outside the proxies.
  virtual bool GetProxyEntry(int32_t level, int32_t index, ObjectTypeProxy& out) const { return false; }
  // Whether the secondary proxies give way to the primary ones.
  virtual bool UsesProxyOrder() const { return false; }
  // The "featureSize" of an object of the type at the position.
  virtual float GetFeatureSize(const Vector3& position) const { return 0.0f; }
};

// Whether type is other or derives from it; false when either is null.
bool TypeDerivesFrom(const ObjectType* type, const ObjectType* other);
