#include "economy/economy_model_bounds.h"

#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/strings/rstring.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "models/shape_bank_hooks.h"
#include "models/shape_ref.h"
#include "models/vertex_table.h"
#include "world/missing_step.h"

namespace {

const IEconomyModelBounds* installedBounds = nullptr;

MissingStepNotice shapeNotice("Load a model's loot box for the economy");

// Calls use with the model's level of that index, its geometry in memory
// for the call; false when the level is not there.
template <typename Use>
bool WithLevel(LODShape& model, int32_t index, const Use& use) {
  if (index < 0) return false;
  ShapeRef* const reference = model.LevelRef(index);
  if (reference == nullptr) return false;
  const ShapeRefLock lock(reference);
  ::Shape* const level = lock.GetShape();
  if (level == nullptr) return false;
  // Made before the geometry is checked or loaded, and kept until use has returned.
  const GeometryHold hold(level->loadSource ? level : nullptr);
  // LoadGeometry is asked only when the data is not in memory yet; if it fails, the level counts
  // as not there.
  if (!level->HasData() && !level->LoadGeometry(reference)) return false;
  use(*level);
  return true;
}

// The first point of the named selection, when the level has one.
std::optional<Vector3> SelectionPoint(const ::Shape& level, const char* name) {
  const VertexTableData* const data = level.Data();
  if (data == nullptr) return std::nullopt;
  for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
    const NamedSelection& selection = level.namedSelections[i];
    // Names match in any letter case. An empty selection is passed over, so a later one of the
    // same name can still answer.
    if (strcasecmp(selection.GetName().CStr(), name) != 0 || selection.Points().Size() == 0) continue;
    // The cast keeps the index between 0 and 65535, so the check against the table's size is the
    // only one needed.
    const auto vertex = static_cast<uint16_t>(selection.Points().Indices()[0]);
    if (vertex >= data->positions.Size()) return std::nullopt;
    return data->positions[vertex];
  }
  return std::nullopt;
}

}  // namespace

EconomyModelShape ShapeBankModelBounds::Shape(std::string_view modelPath) const {
  EconomyModelShape shape;
  if (modelPath.empty()) return shape;
  // A string_view need not end in a null character, and New is given a C string.
  const std::string path(modelPath);
  const Ref<LODShape> model(GShapeBank().New(path.c_str(), 0));
  if (model == nullptr || model->LevelCount() <= 0) return shape;
  shape.loaded = true;
  shape.radius = model->boundingSphere;
  // True once the level could be opened, even if it has no points and the box stays at zero.
  shape.hasMemoryLevel = WithLevel(*model, model->memoryLevel, [&](const ::Shape& level) {
    shape.memoryMinimum = SelectionPoint(level, "boundingbox_min");
    shape.memoryMaximum = SelectionPoint(level, "boundingbox_max");
    const VertexTableData* const data = level.Data();
    if (data == nullptr || data->positions.Size() == 0) return;
    // Both corners start at the first point, not at zero: x values 2 and 5 must give 2 to 5, not 0
    // to 5.
    Vector3 low = data->positions[0];
    Vector3 high = low;
    for (int32_t i = 1; i < data->positions.Size(); ++i) {
      const Vector3& point = data->positions[i];
      low = Vector3(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
      high = Vector3(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
    }
    shape.boxMinimum = low;
    shape.boxMaximum = high;
  });
  // The answer is not needed: without a geometry level, house keeps its default of false.
  WithLevel(*model, model->geometryLevel, [&](const ::Shape& level) {
    shape.house = strcasecmp(level.GetPropertyValue("class").CStr(), "house") == 0;
  });
  return shape;
}

EconomyModelShape IEconomyModelBounds::Shape(std::string_view) const {
  shapeNotice.Report();
  return EconomyModelShape{};
}

const IEconomyModelBounds& TheEconomyModelBounds() {
  static const IEconomyModelBounds standIn;
  return installedBounds != nullptr ? *installedBounds : standIn;
}

const IEconomyModelBounds* InstallEconomyModelBounds(const IEconomyModelBounds* bounds) {
  const IEconomyModelBounds* const previous = installedBounds;
  installedBounds = bounds;
  return previous;
}

void InstallShapeBankModelBounds() {
  // Static, because the installed pointer must outlive this call.
  static const ShapeBankModelBounds bounds;
  InstallEconomyModelBounds(&bounds);
}
