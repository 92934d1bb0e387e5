/*
 * Copies the memory level of an entity's model into plain data that the economy can read without
 * touching the shape bank. The level is locked, its geometry loaded if need be, and its vertices,
 * selections and proxies are copied out while both are held. The result therefore stays valid
 * after the lock is gone.
 */
#include "bindings/commands/handlers/economy_mission_models.h"

#include "entities/entity.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/proxy_object.h"
#include "models/shape_bank_hooks.h"
#include "models/shape_ref.h"
#include "models/vertex_table.h"
#include "objects/object_visual_state.h"

namespace economy_mission_models {

std::vector<int32_t> IndicesOf(const Selection& selection) {
  std::vector<int32_t> indices;
  indices.reserve(static_cast<size_t>(selection.Size()));
  // Indices are stored as 16 bits and read as unsigned, as everywhere else.
  for (int32_t i = 0; i < selection.Size(); ++i) indices.push_back(static_cast<uint16_t>(selection.Indices()[i]));
  return indices;
}

std::shared_ptr<const LootModelMemoryLevel> ReadMemoryLevel(const LODShape& model) {
  // A negative index means that the model has no memory level; it must not reach LevelRef.
  if (model.memoryLevel < 0) return nullptr;
  ShapeRef* const reference = model.LevelRef(model.memoryLevel);
  if (reference == nullptr) return nullptr;
  // Declared before the hold, so it is released after it and the shape stays locked for the whole
  // copy.
  const ShapeRefLock lock(reference);
  Shape* const level = lock.GetShape();
  if (level == nullptr) return nullptr;
  // A level read on demand may have let its geometry go.
  const GeometryHold hold(level->loadSource ? level : nullptr);
  if (!level->HasData() && !level->LoadGeometry(reference)) return nullptr;
  auto described = std::make_shared<LootModelMemoryLevel>();
  // Without a vertex table the vertices stay empty, but selections and proxies are still
  // described.
  if (const VertexTableData* const data = level->Data()) {
    described->vertices.assign(data->positions.Data(), data->positions.Data() + data->positions.Size());
  }
  for (int32_t i = 0; i < level->namedSelections.Size(); ++i) {
    const NamedSelection& selection = level->namedSelections[i];
    described->selections.push_back(
        {selection.GetName().CStr(), IndicesOf(selection.Points()), IndicesOf(selection.Faces())});
  }
  for (int32_t i = 0; i < level->proxies.Size(); ++i) {
    const ProxyObject* const proxy = level->proxies[i].Get();
    // Empty slots are left out, so a proxy's index in the description can be lower than in the
    // model.
    if (proxy == nullptr) continue;
    described->proxies.push_back({proxy->selection, proxy->name.CStr(), proxy->transform});
  }
  return described;
}

}  // namespace economy_mission_models

LootObject MissionEconomyModels::Describe(const Entity& object) const {
  LootObject described;
  described.transform = object.GetVisualState().Transform();
  if (const LODShape* const model = object.GetShape()) {
    described.memoryLevel = economy_mission_models::ReadMemoryLevel(*model);
  }
  return described;
}

void InstallMissionEconomyModels() {
  static const MissionEconomyModels models;
  InstallEconomyModels(&models);
}
