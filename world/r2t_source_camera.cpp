/*
 * Saves and restores the render-to-texture source cameras, and resets one for a new effect. The
 * array function hands each element to the camera's own Serialize, which reads plain members on
 * the first load pass. The target index is not saved: the second pass derives it by asking the
 * installed lookup about the object the effect is attached to, so the effect reference must be
 * handled first.
 */
#include "world/r2t_source_camera.h"

#include <utility>

#include "config/param_archive.h"
#include "world/world_item_array.h"

namespace r2t_source_camera {

const RenderTargetLookup* installedLookup = nullptr;

// A member with a default: left out at the default, the default taken when
// a first pass finds nothing; read on the first pass only.
template <class T, class Serializer>
LSError WithDefault(ParamArchive& archive, const char* name, T& value, T defaultValue, Serializer serialize) {
  if (archive.IsSaving()) return value == defaultValue ? LSOK : serialize(name, value);
  // A later pass must leave the value alone, or it would overwrite what the first pass read or
  // defaulted.
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return serialize(name, value);
}

}  // namespace r2t_source_camera

const RenderTargetLookup& TheRenderTargetLookup() {
  static const RenderTargetLookup standIn;
  return r2t_source_camera::installedLookup != nullptr ? *r2t_source_camera::installedLookup : standIn;
}
const RenderTargetLookup* InstallRenderTargetLookup(const RenderTargetLookup* lookup) {
  // The pointer is a plain one without synchronisation, and the previous lookup is returned
  // without being deleted.
  return std::exchange(r2t_source_camera::installedLookup, lookup);
}

void R2TSourceCamera::Reset(Ref<CameraEffect> effect, int32_t index) {
  // A null effect keeps the current camera and its target index; the settings below are reset
  // either way.
  if (effect != nullptr) {
    camEffect = std::move(effect);
    camEffect->SetTargetIndex(index);
  }
  rtid = kNoTarget;
  deltaT = 0.0f;
  allowCockpitDrawing = false;
  custom = false;
  eyeAccom = 1.0f;
  eyeAccomCut = true;
  // This and the cut flag differ from the defaults Serialize uses (0 and false), so a freshly
  // reset camera writes both to the save.
  customEyeAccom = -1.0f;
}

LSError R2TSourceCamera::Serialize(ParamArchive& archive) {
  using r2t_source_camera::WithDefault;
  if (const LSError result = SerializeCameraEffectRef(archive, "camEffect", camEffect, 1);
      result != LSOK)
    return result;
  const auto asInt = [&archive](const char* name, int32_t& value) { return archive.SerializeInt(name, value, 1); };
  const auto asFloat = [&archive](const char* name, float& value) { return archive.SerializeFloat(name, value, 1); };
  const auto asBool = [&archive](const char* name, bool& value) { return archive.SerializeBool(name, value, 1); };
  if (const LSError result = WithDefault(archive, "rtid", rtid, kNoTarget, asInt); result != LSOK) return result;
  // Brings a loaded target outside 0 to 3 back to none: 3 stays, 4 becomes -1. Saving writes the
  // member as it is.
  if (archive.IsLoading() && (rtid < 0 || rtid > kLastTarget)) rtid = kNoTarget;
  if (const LSError result = WithDefault(archive, "deltaT", deltaT, 0.0f, asFloat); result != LSOK) return result;
  if (const LSError result = WithDefault(archive, "eyeAccom", eyeAccom, 1.0f, asFloat); result != LSOK) return result;
  if (const LSError result = WithDefault(archive, "eyeAccomCut", eyeAccomCut, false, asBool); result != LSOK)
    return result;
  if (const LSError result = WithDefault(archive, "customEyeAccom", customEyeAccom, 0.0f, asFloat); result != LSOK)
    return result;
  if (const LSError result = WithDefault(archive, "allowCockpitDrawing", allowCockpitDrawing, false, asBool);
      result != LSOK)
    return result;
  if (const LSError result = WithDefault(archive, "custom", custom, false, asBool); result != LSOK) return result;
  // Done on the second pass, after the effect reference has been through its own serialization.
  // Without an effect the lookup is asked about a null object, so an installed one has to accept
  // null.
  if (archive.IsLoading() && archive.GetPass() == 2) {
    const Object* const object = camEffect != nullptr ? camEffect->AttachedObject() : nullptr;
    targetIndex = TheRenderTargetLookup().HasTargets(object) ? 0 : kNoTarget;
  }
  return LSOK;
}

LSError SerializeR2TSourceCameras(ParamArchive& archive, std::vector<R2TSourceCamera>& cameras) {
  ItemArrayAccess access;
  access.size = [&cameras] { return static_cast<int32_t>(cameras.size()); };
  access.resize = [&cameras](int32_t count) {
    // Clearing first gives each element its member defaults, rather than the state of a camera
    // already at that index.
    cameras.clear();
    cameras.resize(static_cast<size_t>(count));
  };
  access.element = [&cameras](ParamArchive& item, int32_t index) {
    return cameras[static_cast<size_t>(index)].Serialize(item);
  };
  return SerializeItemArray(archive, "r2tSourceCamera", 1, true, access);
}
