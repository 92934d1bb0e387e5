#pragma once
// The World's camera effect as its save knows it: an object saved with its
// type's name ("typeInfoName"), the object it is attached to ("obj") and its
// camera transform ("transform"), and made again on load by the factory
// registered for that name. The effects themselves come with the camera
// layer; a name no factory knows makes nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "config/serialize_class.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "objects/object_link.h"

class Object;

class CameraEffect : public RefCount, public SerializeClass {
 public:
  // Attached to the object (null: none), with the identity transform.
  explicit CameraEffect(Object* object = nullptr);
  ~CameraEffect() override = default;
  // The name the factory is registered under.
  virtual const char* TypeName() const = 0;
  // The object the effect is attached to (null: none, or gone).
  Object* AttachedObject() const { return object_.Get(); }
  void AttachTo(Object* object) { object_ = ObjectLink(object); }
  // Whether the effect looks from its object's inside.
  virtual bool IsInside() const { return false; }
  virtual void Simulate(float) {}
  // The camera the effect sets, and its field of view (negative: the
  // attached object's).
  virtual Matrix4 GetTransform() const { return transform_; }
  virtual float GetFOV() const { return -1.0f; }
  // The inside view's field of view and which of its object's views it
  // shows; the base keeps neither.
  virtual void SetFOV(float) {}
  virtual void SetTargetIndex(int32_t) {}
  // The effect's overlay on a drawn frame; nothing in the base.
  virtual void DrawOverlay() {}
  // Whether the effect has ended; the base has no time of its own.
  virtual bool IsTerminated() const { return true; }
  // "typeInfoName", "obj" and "transform"; an effect's own members follow
  // in its override.
  LSError Serialize(ParamArchive& archive) override;

  // A new effect of the registered type; null for any other name.
  static Ref<CameraEffect> CreateObject(const char* typeName);

 protected:
  void SetTransform(const Matrix4& transform) { transform_ = transform; }

 private:
  ObjectLink object_;
  Matrix4 transform_;
};

using CameraEffectFactory = std::function<Ref<CameraEffect>()>;
// Registers (an empty factory removes) the type's factory.
void RegisterCameraEffectType(const std::string& typeName, CameraEffectFactory factory);
