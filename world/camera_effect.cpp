#include "world/camera_effect.h"

#include "config/param_archive.h"
#include "entities/entity.h"
#include "game/weapons/render_target_cameras.h"

CameraEffect::CameraEffect(Object* object) : object_(object) { transform_.SetIdentity(); }

LSError CameraEffect::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    int32_t type = GetType();
    if (const LSError result = archive.SerializeInt("type", type, 1); result != LSOK) return result;
  }
  // The object is found by its id once every entity of the save exists.
  if (const LSError result = SerializeLink(archive, "obj", object_); result != LSOK) return result;
  // A damaged effect keeps the identity rather than failing the load.
  if (!archive.IsSaving() && !archive.Exists("transform")) return LSOK;
  if (const LSError result = archive.SerializeMatrix4("transform", transform_, 1); result != LSOK)
    return result;
  if (archive.IsLoading() && !transform_.IsFinite()) transform_.SetIdentity();
  return LSOK;
}

render_targets::R2TTgtDescription& CameraEffect::RenderTargetDescription() {
  static render_targets::R2TTgtDescription shared;
  return shared;
}
