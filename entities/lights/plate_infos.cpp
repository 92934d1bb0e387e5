/*
 * Turns the polygons of a model's named selection into plate faces. Loading makes one empty list
 * per model level and reads the font, colour and selection name; InitLevel then fills a level's
 * list and DeinitLevel empties it. Loading has to come first, because InitLevel leaves at once for
 * a level without a list or an empty selection name.
 */
#include "entities/lights/plate_infos.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/color_readers.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "models/vertex_table.h"

namespace plate_infos {
namespace {

// The summed normal is as long as twice the polygon's area: a plate of 0.5 by 0.1 gives 0.1, and
// so a size of 0.04.
constexpr float kSizePerNormalLength = 0.4f;

}  // namespace
}  // namespace plate_infos

void PlateInfos::Load(const LODShape& model, const ParamEntry& plates, FontDescription font) {
  levels_.assign(static_cast<size_t>(std::max(model.LevelCount(), 0)), {});
  font_ = std::move(font);
  color_ = Color(1.0f, 1.0f, 1.0f, 1.0f);
  ColorFromConfig(plates.GetEntry("color"), color_);
  name_ = plates.GetEntry("name")->GetValueText();
}

// Starts from an empty object, so that each early return leaves nothing of a type loaded before.
void PlateInfos::LoadFromType(const LODShape* model, const ParamEntryPtr& typeClass, const char* className) {
  *this = PlateInfos{};
  if (model == nullptr || !typeClass) return;
  const ParamEntryPtr plates = typeClass->FindEntry(className);
  if (!plates || !plates->IsClass()) return;
  // The font entry is looked up at the top of the configuration tree, so climb until no parent is
  // left.
  ParamEntryPtr root = typeClass;
  while (ParamEntryPtr parent = root->GetParent()) root = parent;
  const ParamEntryPtr fontPlate = root->FindEntry("fontPlate");
  const RString fontName = fontPlate && !fontPlate->IsClass() ? fontPlate->GetValueText() : RString();
  Load(*model, *plates, LoadFontConfig(fontName.CStr()));
}

void PlateInfos::InitLevel(const LODShape& model, int32_t level) {
  if (level < 0 || static_cast<size_t>(level) >= levels_.size()) return;
  std::vector<PlateFace>& faces = levels_[static_cast<size_t>(level)];
  // Emptied before the other checks, so a repeated call rebuilds the list instead of doubling it.
  faces.clear();
  if (name_.IsEmpty()) return;
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  const int32_t selection = shape->FindNamedSel(name_.CStr());
  const VertexTableData* const data = shape->Data();
  const FaceData* const store = shape->Faces();
  if (selection < 0 || data == nullptr || store == nullptr) return;
  const Selection& selected = shape->namedSelections[selection].Faces();
  const AutoArray<int32_t>& offsets = shape->FaceOffsets();
  std::vector<Vector3> polygon;
  for (int32_t i = 0; i < selected.Size(); ++i) {
    // Taken as unsigned, so the bounds check below needs no test for a negative number.
    const int32_t face = static_cast<uint16_t>(selected.Indices()[i]);
    if (face >= offsets.Size()) continue;
    const int32_t offset = offsets[face];
    const int16_t count = store->VertexCountAt(offset);
    polygon.clear();
    for (int32_t v = 0; v < count; ++v) {
      const uint16_t vertex = store->VertexAt(offset, v);
      // A vertex beyond the table is dropped; the polygon still counts if three others remain.
      if (vertex < data->positions.Size()) polygon.push_back(data->positions[vertex]);
    }
    if (polygon.size() >= 3) faces.push_back(FaceOf(polygon));
  }
}

void PlateInfos::DeinitLevel(int32_t level) {
  if (level >= 0 && static_cast<size_t>(level) < levels_.size()) levels_[static_cast<size_t>(level)].clear();
}

std::span<const PlateFace> PlateInfos::Faces(int32_t level) const {
  if (level < 0 || static_cast<size_t>(level) >= levels_.size()) return {};
  return levels_[static_cast<size_t>(level)];
}

PlateFace PlateInfos::FaceOf(std::span<const Vector3> polygon) {
  PlateFace face;
  if (polygon.empty()) return face;
  Vector3 sum;
  Vector3 normal;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vector3& a = polygon[i];
    const Vector3& b = polygon[(i + 1) % polygon.size()];
    sum = sum + a;
    // Newell's sum uses all edges, so no three corners have to be picked and a slightly bent
    // polygon still gets a mean normal.
    normal = normal + Vector3((b.y - a.y) * (a.z + b.z), (b.z - a.z) * (a.x + b.x), (b.x - a.x) * (a.y + b.y));
  }
  face.centre = sum * (1.0f / static_cast<float>(polygon.size()));
  const float length = normal.Size();
  // A polygon without area keeps the zero normal, which avoids a division by zero, and gets size
  // 0.
  face.normal = length > 0.0f ? normal * (1.0f / length) : normal;
  face.size = plate_infos::kSizePerNormalLength * length;
  return face;
}
