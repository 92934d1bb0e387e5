/*
 * Turns the Landscape's live object lists into the plain records the world file is built from,
 * then derives typed placements from them. CellObjects and CellMapObjects answer for one grid cell
 * at a time. CollectTypedPlacements works later on the collected cells and needs no Landscape: it
 * relies on the model name and simulation class that CellObjects stored in each record.
 */
#include "landscape/world_file/landscape_world_objects.h"

#include "banks/serialize_bin_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "network/messages/network_object.h"
#include "objects/object_visual_state.h"

namespace {

// The simulation classes are compared as they are written, case included.
bool IsBushOrTree(const std::string& simulation) {
  // A spelling such as "TreeSoft" would not match, and its object would go on to get a placement
  // if its class exists.
  return simulation == "bushsoft" || simulation == "bushhard" || simulation == "treesoft" ||
         simulation == "treehard";
}

bool ExpectsVehicleClass(const std::string& simulation) {
  return simulation == "house" || simulation == "church" || simulation == "tower" || simulation == "vehicle";
}

}  // namespace

std::vector<WorldObject> LandscapeWorldObjects::CellObjects(int x, int z) const {
  std::vector<WorldObject> objects;
  const ObjectListRef list = landscape_.UseObjects(x, z, 0);
  if (list.IsNull()) return objects;
  for (const Ref<Object>& object : list->Objects()) {
    const LODShape* const shape = object->GetShape();
    // The name is needed later: it sorts the cell's objects, selects the model index and forms the
    // vehicle class name. Objects without one are left out.
    if (!IsWorldFileKind(*object) || shape == nullptr || shape->name.IsEmpty()) continue;
    WorldObject written;
    written.fileId = object->CreationId();
    written.modelName = shape->name.CStr();
    written.transform = object->GetVisualState().Transform();
    written.shapeFlags = shape->bankFlags;
    // Both classes come from virtual methods, so a derived source can classify objects differently
    // without repeating this loop.
    written.modelClass = SimulationClassOf(*object);
    written.roadClass = IsRoadClass(*object);
    written.objectId = object->GetObjectIdValue();
    objects.push_back(std::move(written));
  }
  return objects;
}

std::vector<uint8_t> LandscapeWorldObjects::CellMapObjects(int x, int z) const {
  const MapObjectListRef list = landscape_.GetMapObjects(x, z);
  if (list.IsNull()) return {};
  QOStrStream out;
  SerializeBinStream stream(out);
  // The map objects write themselves one after another into a memory stream, with no count or
  // separator added here.
  for (const std::unique_ptr<MapObject>& object : list->Objects()) object->Serialize(stream);
  const auto* const data = reinterpret_cast<const uint8_t*>(out.GetData());
  // Copied out because the buffer belongs to the local stream; Tell gives the number of bytes
  // written.
  return std::vector<uint8_t>(data, data + out.Tell());
}

std::string LandscapeWorldObjects::SimulationClassOf(const Object& object) const {
  return object.GetShape() != nullptr ? ModelSimulation(*object.GetShape()).CStr() : "";
}

bool LandscapeWorldObjects::IsRoadClass(const Object& object) const {
  return object.IsKindOf(NetworkObjectKind::Road) || object.IsKindOf(NetworkObjectKind::TerrainDecal);
}

// Placements keep the order of the cells and of the objects in them. A house with a class is
// placed, a house without one is only reported, and a "treesoft" with a class is passed over
// silently.
std::vector<TypedObjectPlacement> CollectTypedPlacements(const ObjectCells& cells, const ParamEntry* vehicleClasses) {
  std::vector<TypedObjectPlacement> placements;
  for (const ObjectCell& cell : cells.cells) {
    for (const WorldObject& object : cell.objects) {
      const RString className = MakeLandClassName(object.modelName.c_str());
      // With no vehicle classes every lookup stays empty, so no placement results, yet houses,
      // churches, towers and vehicles are still reported as missing their class.
      const ParamEntryPtr found = vehicleClasses != nullptr && !className.IsEmpty()
                                      ? vehicleClasses->FindEntry(className.CStr())
                                      : ParamEntryPtr();
      const bool hasClass = found && found->IsClass();
      const std::string& simulation = object.modelClass;
      // Tested before the missing-class case, since an empty simulation class is worth a message
      // only when the config class exists.
      if (hasClass && simulation.empty()) {
        LstF("Class %s exists, but there is no property class in %s", className.CStr(), object.modelName.c_str());
        continue;
      }
      if (!hasClass) {
        if (ExpectsVehicleClass(simulation)) {
          LstF("%s: %s, config class '%s' missing", object.modelName.c_str(), simulation.c_str(), className.CStr());
        }
        continue;
      }
      if (IsBushOrTree(simulation)) continue;
      placements.push_back({className.CStr(), object.modelName, object.transform.position, object.objectId});
    }
  }
  return placements;
}
