/*
 * Finds the model file behind a cloudlet's shape name and loads models, with an extra check for
 * those drawn as sprites. ResolveCloudletShapeName only works on names, while LoadSpriteShape asks
 * the shape bank for the model.
 */
#include "effects/smoke/sprite_shape.h"

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"

namespace sprite_shape {
namespace {

// The bank's time limit of a model not loaded at once.
constexpr int32_t kPreloadPriority = 200;

// Stops at the first mismatch, so one line is logged per call. A null level is reported as a wrong
// section count.
bool IsSingleQuad(const LODShape& model, const char* name) {
  if (model.LevelCount() != 1) {
    LstF("Error: Model %s cannot be used as a sprite - it has not just one LOD level", name);
    return false;
  }
  const Shape* const level = model.LevelShape(0);
  if (level == nullptr || level->Sections().Size() != 1) {
    LstF("Error: Model %s cannot be used as a sprite - it has not just 1 section", name);
    return false;
  }
  if (level->VertexCount() != 4) {
    LstF("Error: Model %s cannot be used as a sprite - it has not just 4 vertices", name);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace sprite_shape

bool LoadSpriteShape(const char* name, int32_t flags, Ref<LODShape>& shape, bool asSprite, bool loadNow) {
  if (name == nullptr) return false;
  // Has to be added before either bank call, as both pass the flags on.
  if (asSprite) flags |= kSpriteShapeFlag;
  Ref<LODShape> model;
  if (loadNow) {
    model = GShapeBank().New(name, flags);
  } else if (!GShapeBank().Preload(sprite_shape::kPreloadPriority, name, flags, model)) {
    return false;
  }
  if (model == nullptr) return false;
  model->MakeLevelsPermanent();
  if (asSprite && !sprite_shape::IsSingleQuad(*model, name)) return false;
  shape = model;
  return true;
}

RString ResolveCloudletShapeName(const char* name) {
  // A null name is treated as an empty one. The lookup is made once: text found in the config is
  // not looked up again as another name.
  RString resolved = name != nullptr ? name : "";
  const ParamEntryPtr shapes = GlobalConfig().FindEntry("CfgCloudletShapes");
  if (shapes.IsValid() && shapes->IsClass()) {
    const ParamEntryPtr member = shapes->FindEntry(resolved.CStr());
    if (member.IsValid() && member->IsTextValue()) resolved = member->GetValueText();
  }
  return NormalizeModelName(resolved.CStr());
}
