#pragma once
// The World's camera effect: a short-lived object that places the view
// relative to a world object until it reports that it has ended. Effects
// are made by name from "CfgCameraEffects" >> "Array" (the mission's
// configuration first), by their class's "type"; a save keeps an effect by
// its type number and remakes it of that type on load.

#include <cstdint>

#include "config/param_entry_ptr.h"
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
  // The configuration's "type" numbers; kNone makes no effect.
  enum Type : int32_t {
    kInterpolated = 0,
    kStatic = 1,
    kTracking = 2,
    kChained = 3,
    kNone = 4,
    kInternal = 5,
  };

  // Attached to the object (null: none), with the identity transform.
  explicit CameraEffect(Object* object = nullptr);
  ~CameraEffect() override = default;
  // The configuration type number of the effect's class.
  virtual int32_t GetType() const = 0;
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
  // "type" (saved only), "obj" and "transform"; an effect's own members
  // follow in its override.
  LSError Serialize(ParamArchive& archive) override;

  // The class "CfgCameraEffects" >> "Array" >> name (a leading "@"
  // dropped), the mission's configuration before the program's; null with
  // the warning "Camera effect %s not found" when neither has it.
  static ParamEntryPtr FindClass(const char* name);
  // The effect the class of that name describes, for the object (may be
  // null), at one of the positions around it (CameraEffectPositionNames);
  // `infinite` keeps it from ending by time. A made effect is stepped once
  // by 0. Null for a missing class, type 4 and an unknown type.
  static Ref<CameraEffect> Create(Object* object, const char* name, int32_t position, bool infinite);

 protected:
  void SetTransform(const Matrix4& transform) { transform_ = transform; }
  Matrix4& TransformRef() { return transform_; }

 private:
  ObjectLink object_;
  Matrix4 transform_;
  bool showsUI_ = false;
};

// An effect reference as a member class of an archive: saving writes the
// effect's own archive (nothing for none); the first load pass reads its
// "type", "pos", "infinite" and (interpolated and chained) "name", makes
// an effect of that type without an object and lets it read the rest,
// later passes let the effect made read again. An unknown type is the
// error "Unknown camera effect" and loads none.
LSError SerializeCameraEffectRef(ParamArchive& archive, const char* name, Ref<CameraEffect>& effect,
                                 int minVersion);
