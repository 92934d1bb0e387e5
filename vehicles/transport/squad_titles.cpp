/*
 * Keeps the colour, font and selection name of a vehicle's squad title and maps the name to a
 * selection index for each model level. Init must come first, as it sizes the level table;
 * InitLevel and DeinitLevel then fill and reset single entries.
 */
#include "vehicles/transport/squad_titles.h"

#include "config/param_entry.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "vehicles/vehicle_config_reads.h"

void SquadTitles::Init(const LODShape* model, const ParamEntryPtr& vehicleClass, const FontDescription& font) {
  Clear();
  font_ = font;
  const ParamEntryPtr titles = vehicleClass ? vehicleClass->FindEntry("SquadTitles") : ParamEntryPtr();
  if (titles && titles->IsClass()) {
    configured_ = true;
    color_ = RequiredPackedColor(titles, "color");
    selectionName_ = RequiredText(titles, "name");
  }
  // Sized even when no title is configured. Before Init, or without a model, the table is empty
  // and the level calls change nothing.
  levelSelections_.Resize(model != nullptr ? model->LevelCount() : 0);
  for (int32_t& selection : levelSelections_) selection = -1;
}

void SquadTitles::InitLevel(const LODShape& model, int32_t level) {
  if (level < 0 || level >= levelSelections_.Size()) return;
  const Shape* const shape = model.LevelShape(level);
  // A missing condition writes -1 rather than keeping an index from an earlier load.
  levelSelections_[level] =
      configured_ && shape != nullptr && !selectionName_.IsEmpty() ? shape->FindNamedSel(selectionName_.CStr()) : -1;
}

void SquadTitles::DeinitLevel(int32_t level) {
  if (level >= 0 && level < levelSelections_.Size()) levelSelections_[level] = -1;
}

void SquadTitles::Clear() {
  configured_ = false;
  color_ = PackedColor();
  selectionName_ = RString();
  font_ = FontDescription{};
  levelSelections_.Clear();
}

int32_t SquadTitles::LevelSelection(int32_t level) const {
  return level >= 0 && level < levelSelections_.Size() ? levelSelections_[level] : -1;
}
