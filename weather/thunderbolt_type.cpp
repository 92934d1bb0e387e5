/*
 * Loads a kind of thunderbolt: the model's name is normalised and checked, the shape bank is asked
 * for it, and the faces of its first level get the bolt's flags. A name that is empty or outside
 * the data, or a model the bank does not give, leaves the model null, and the sounds are loaded
 * all the same.
 */
#include "weather/thunderbolt_type.h"

#include <string>

#include "banks/search_paths.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/model_editing.h"
#include "models/shape.h"
#include "models/shape_bank.h"

namespace {

// Every face of a bolt shares these drawing flags.
constexpr uint32_t kBoltFaceFlags = 0x803D;

Ref<LODShape> BoltModel(const ParamEntry& boltClass) {
  const ParamEntryPtr entry = boltClass.GetEntry("model");
  const std::string given = entry->GetValueString().CStr();
  if (given.empty()) return nullptr;
  // Normalised before the check, so that the name checked is the very one the bank is given.
  const std::string name = NormalizeModelName(given.c_str()).CStr();
  // Only models inside the data are opened.
  if (!IsDataRootName(name)) {
    LstF("%s: '%s' lies outside the data, not loaded", entry->GetContext().CStr(), name.c_str());
    return nullptr;
  }
  Ref<LODShape> model(GShapeBank().New(name.c_str(), 0));
  if (!model) return nullptr;
  if (Shape* const level = model_editing::FirstLevel(*model)) {
    // One shared value for every face; the level's summary follows.
    for (int32_t face = 0; face < level->faceProperties.Size(); ++face) level->faceProperties[face].special = kBoltFaceFlags;
    model_editing::SetFaceFlags(*level, kBoltFaceFlags);
    // Built up from zero once the flags are set, so no bit of the level's former summary survives.
    uint32_t summary = 0;
    for (const ShapeSection& section : level->Sections()) summary |= section.special;
    level->special = summary;
  }
  return model;
}

}  // namespace

void ThunderboltType::Load(const ParamEntry& boltClass) {
  model = BoltModel(boltClass);
  soundFar.Load(*boltClass.GetEntry("soundFar"));
  soundNear.Load(*boltClass.GetEntry("soundNear"));
}
