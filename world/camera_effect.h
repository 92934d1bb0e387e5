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
namespace render_targets {
class R2TTgtDescription;
}  // namespace render_targets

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
  // The render-target description of the view: the base shares one among
  // every effect; an inside view keeps its own.
  virtual render_targets::R2TTgtDescription& RenderTargetDescription();
  // The effect's overlay on a drawn frame; nothing in the base.
  virtual void DrawOverlay() {}
  // Whether the in-game interface shows the effect's own view; false
  // until the effect asks for it.
  bool ShowsUI() const { return showsUI_; }
  void SetShowsUI(bool shows) { showsUI_ = shows; }
  // Whether the effect has ended; the base has no time of its own.
  virtual bool IsTerminated() const { return true; }
  // "typeInfoName", "obj" and "transform"; an effect's own members follow
  // in its override.
  LSError Serialize(ParamArchive& archive) override;

  // A new effect of the registered type; null for any other name.
  static Ref<CameraEffect> CreateObject(const char* typeName);
  // The effect the "CfgCameraEffects" class of that name describes, for
  // the object (may be null), at one of the camera layer's positions around
  // it; `infinite` keeps it from ending by time. A made effect is stepped
  // once by 0. Null while no maker is installed, or when the maker makes
  // none.
  static Ref<CameraEffect> Create(Object* object, const char* name, int32_t position, bool infinite);

 protected:
  void SetTransform(const Matrix4& transform) { transform_ = transform; }

 private:
  ObjectLink object_;
  Matrix4 transform_;
  bool showsUI_ = false;
};

// What makes camera effects from their configuration: the camera layer's.
class CameraEffectMaker {
 public:
  virtual ~CameraEffectMaker() = default;
  virtual Ref<CameraEffect> Make(Object* object, const char* name, int32_t position, bool infinite) = 0;
};
// Installs one (null: none) and returns the previous.
CameraEffectMaker* InstallCameraEffectMaker(CameraEffectMaker* maker);

using CameraEffectFactory = std::function<Ref<CameraEffect>()>;
// Registers (an empty factory removes) the type's factory.
void RegisterCameraEffectType(const std::string& typeName, CameraEffectFactory factory);
