/*
 * Reads what a type takes from its configuration and its loaded model: supply point and reach,
 * marker lights, hidden selection names and the damage point. Configuration readers answer a
 * missing or ill-shaped entry with a default, so an incomplete class still gives a usable result.
 * Named points come from the model's memory level, except the damage point, which is looked up in
 * the level the caller passes. The functions keep no state between calls, and results are returned
 * by value.
 */
#include "entities/type_model_bindings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"

namespace type_model_bindings {
namespace {

// A missing entry and a class of that name both give the empty string, which the callers take as
// "not configured".
RString OptionalModelText(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

// Arrays fall back too, so only a single value is read as a number.
float OptionalModelFloat(const ParamEntry& owner, const char* name, float fallback) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetFloat() : fallback;
}

// A negative memoryLevel means the model has none. Callers must test the result for null, which
// also covers a null model.
const Shape* MemoryLevel(const LODShape* model) {
  return model != nullptr && model->memoryLevel >= 0 ? model->LevelShape(model->memoryLevel) : nullptr;
}

// The positions of every point of the named selection in the level; none
// when the selection is missing or the level holds no positions.
std::vector<Vector3> SelectionPositions(const Shape& level, const char* name) {
  std::vector<Vector3> positions;
  const int32_t found = level.FindNamedSel(name);
  const VertexTableData* const data = level.Data();
  if (found < 0 || data == nullptr) return positions;
  const Selection& points = level.namedSelections[found].Points();
  for (int32_t i = 0; i < points.Size(); ++i) {
    // The stored index is read as unsigned 16 bits, so -1 would become 65535. The bounds test then
    // drops an index past the positions, and the result can hold fewer points than the selection.
    const auto index = static_cast<uint16_t>(points.Indices()[i]);
    if (index < data->positions.Size()) positions.push_back(data->positions[index]);
  }
  return positions;
}

uint32_t PackedComponent(float value) {
  // No number packs as 0, as the clamp below would leave it undefined.
  if (!(value == value)) return 0;
  return static_cast<uint32_t>(std::clamp(std::lround(value * 255.0f), 0L, 255L));
}

// Appends to out, so calls for several lists add up in call order. Members that are not classes,
// name no selection or find no points are skipped before their other entries are read.
void AddMarkers(const ParamEntry& typeClass, const char* listName, uint8_t nightVision, const Shape& memory,
                std::vector<MarkerLightInfo>& out) {
  const ParamEntryPtr list = typeClass.FindEntry(listName);
  if (!list || !list->IsClass()) return;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const RString selection = OptionalModelText(*member, "name");
    if (selection.IsEmpty()) continue;
    const std::vector<Vector3> points = SelectionPositions(memory, selection.CStr());
    if (points.empty()) continue;
    MarkerLightInfo info;
    info.color = ReadTypeColor(*member, "color");
    info.ambient = ReadTypeColor(*member, "ambient");
    info.radius = OptionalModelFloat(*member, "radius", 0.0f);
    const ParamEntryPtr blinking = member->FindEntry("blinking");
    info.blinking = blinking && !blinking->IsClass() && blinking->GetBool() ? 1 : 0;
    info.nightVision = nightVision;
    // The record is filled once and pushed per point with only the position changed, so a
    // selection of three points gives three lights alike in colour, radius and blinking.
    for (const Vector3& point : points) {
      info.position = point;
      out.push_back(info);
    }
  }
}

}  // namespace
}  // namespace type_model_bindings

// The model may be null: the point then stays -1 and the geometry radius counts as 0, which gives
// a reach of 1.1.
TypeSupplyPoint ReadTypeSupplyPoint(const ParamEntry& typeClass, const LODShape* model) {
  namespace tmb = type_model_bindings;
  TypeSupplyPoint supply;
  const RString name = tmb::OptionalModelText(typeClass, "memoryPointSupply");
  if (const Shape* const memory = tmb::MemoryLevel(model); memory != nullptr && !name.IsEmpty())
    supply.point = memory->PointIndex(name.CStr());
  const float geometryRadius = model != nullptr ? model->geometrySphere : 0.0f;
  // Also reached when the configured name is not found in the memory level. A geometry radius of 4
  // gives (4 + 1) × 1.1 = 5.5, and "supplyRadius" is not read.
  if (supply.point < 0) {
    supply.radius = (geometryRadius + 1.0f) * 1.1f;
    return supply;
  }
  const float configured = tmb::OptionalModelFloat(typeClass, "supplyRadius", 0.0f);
  // With a geometry radius of 4, a "supplyRadius" of 6 gives 6 and one of -1.5 gives 1.5 × 4 = 6.
  // A missing entry reads as 0 and gives a reach of 0.
  supply.radius = configured >= 0.0f ? configured : -configured * geometryRadius;
  // "Not at least 0" includes no number: taken as the factor 1.
  if (!(configured == configured)) supply.radius = geometryRadius;
  return supply;
}

// Packs alpha, red, green and blue from the high byte down, then unpacks them, so the result holds
// only multiples of 1/255. [1, 0.5, 0] packs as 0xFFFF8000 and comes back with green 128/255,
// about 0.502.
Color ReadTypeColor(const ParamEntry& owner, const char* name) {
  namespace tmb = type_model_bindings;
  const ParamEntryPtr entry = owner.FindEntry(name);
  uint32_t packed = 0xFFFFFFFFu;
  if (entry && entry->IsArray() && (entry->GetSize() == 3 || entry->GetSize() == 4)) {
    const uint32_t alpha = entry->GetSize() == 4 ? tmb::PackedComponent(entry->GetItem(3).GetFloat()) : 255u;
    packed = alpha << 24 | tmb::PackedComponent(entry->GetItem(0).GetFloat()) << 16 |
             tmb::PackedComponent(entry->GetItem(1).GetFloat()) << 8 | tmb::PackedComponent(entry->GetItem(2).GetFloat());
  }
  constexpr float kPerStep = 1.0f / 255.0f;
  return Color(static_cast<float>(packed >> 16 & 0xFF) * kPerStep, static_cast<float>(packed >> 8 & 0xFF) * kPerStep,
               static_cast<float>(packed & 0xFF) * kPerStep, static_cast<float>(packed >> 24 & 0xFF) * kPerStep);
}

// The order of the two calls puts the "MarkerLights" records ahead of the night vision ones.
std::vector<MarkerLightInfo> ReadTypeMarkerLights(const ParamEntry& typeClass, const LODShape& model) {
  namespace tmb = type_model_bindings;
  std::vector<MarkerLightInfo> markers;
  const Shape* const memory = tmb::MemoryLevel(&model);
  if (memory == nullptr) return markers;
  tmb::AddMarkers(typeClass, "MarkerLights", 0, *memory, markers);
  tmb::AddMarkers(typeClass, "NVGMarkers", 1, *memory, markers);
  return markers;
}

// The result's size follows the selections, not the names: surplus names are ignored, and a
// negative count gives an empty array. Only the letters A to Z are lowered.
AutoArray<RString> SizedHiddenNames(const AutoArray<RString>& names, int32_t selections,
                                    const char* defaultExtension) {
  AutoArray<RString> sized;
  sized.Resize(std::max(selections, 0));
  for (int32_t i = 0; i < selections && i < names.Size(); ++i) {
    if (names[i].IsEmpty()) continue;
    std::string name = names[i].CStr();
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const size_t file = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    // A dot counts only after the last separator. With ".paa", "v1.2\skin" has its dot in the
    // folder part and becomes "v1.2\skin.paa", while "skin.tga" stays as it is.
    const bool hasExtension = dot != std::string::npos && (file == std::string::npos || dot > file);
    if (!hasExtension && defaultExtension != nullptr) name += defaultExtension;
    sized[i] = RString(name.c_str());
  }
  return sized;
}

// An index outside the model's levels gives false before the resolutions are touched. The
// tolerance is 11, so resolutions from about 1089 to 1111 match.
bool IsDamagePointLevel(const LODShape& model, int32_t level) {
  if (level < 0 || level >= model.LevelCount()) return false;
  const float resolution = model.resolutions[static_cast<size_t>(level)];
  return std::fabs(resolution - kDamagePointResolution) <= kDamagePointResolution * 0.01f;
}

// Does not test the level's resolution itself; IsDamagePointLevel does that. A zero vector can
// mean no shape, no such selection or a point at the origin.
Vector3 DamagePointOfLevel(const LODShape& model, int32_t level) {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return Vector3();
  const std::vector<Vector3> points = type_model_bindings::SelectionPositions(*shape, "poskozeni");
  return points.empty() ? Vector3() : points.front();
}
