// The grid's static objects that are more than scenery: the simulated
// entities handed to the World's slow lists, the listed objects the World's
// draw preparation reads, and the preload of the cells around a position.

#include <atomic>

#include "core/global_alive.h"
#include "core/memory/free_on_demand.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/static_entity_lists.h"
#include "landscape/terrain_grid.h"
#include "network/messages/network_object.h"
#include "objects/object_visual_state.h"

namespace {

class NoStaticEntityLists final : public StaticEntityLists {
 public:
  void AddSlowVehicle(Object&) override { notice_.Report(); }

 private:
  MissingHookNotice notice_{"The World's slow lists for the landscape's static entities"};
};

std::atomic<StaticEntityLists*> gStaticEntityLists{nullptr};

// Every few cells of a preload the caches may give memory back.
constexpr int kCellsBetweenMemoryPasses = 11;
// The margin ObjectGridRange adds to every radius, in metres.
constexpr float kGridRangeMargin = 25.0f;

// The entity type of a placed object of the world file whose model names a
// class; null for any other object.
const EntityType* ClassTypeOf(const Object& object) {
  if (object.GetObjectKind() != ObjectKind::Primary) return nullptr;
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr || ModelClass(*shape).IsEmpty()) return nullptr;
  return dynamic_cast<const EntityType*>(object.GetType());
}

}  // namespace

StaticEntityLists& CurrentStaticEntityLists() {
  static NoStaticEntityLists none;
  StaticEntityLists* const installed = gStaticEntityLists.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : none;
}

void InstallStaticEntityLists(StaticEntityLists* lists) { gStaticEntityLists.store(lists, std::memory_order_release); }

void Landscape::RegisterStaticEntities() {
  StaticEntityLists& lists = CurrentStaticEntityLists();
  for (int x = 0; x < _objectGrid.Width(); ++x) {
    for (int z = 0; z < _objectGrid.Height(); ++z) {
      const ObjectListRef list = UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      for (const Ref<Object>& object : list->Objects()) {
        const EntityType* const type = ClassTypeOf(*object);
        if (type == nullptr || !(type->SimulatesAsMapObject() || type->SimulatesAsEntity())) continue;
        lists.AddSlowVehicle(*object);
      }
    }
  }
}

void Landscape::CollectListedObjects() {
  _listedObjects.clear();
  // The static entity records of the world file come with its objects'
  // lazy loading; the grid's objects are all there is until then.
  for (int z = 0; z < _objectGrid.Height(); ++z) {
    for (int x = 0; x < _objectGrid.Width(); ++x) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      for (const Ref<Object>& object : list->Objects()) {
        const EntityType* const type = ClassTypeOf(*object);
        if (type == nullptr || type->GetListingValue() <= 0) continue;
        ListedObject& listed = _listedObjects.emplace_back(
            ListedObject{ObjectLink(object.Get()), object->GetVisualState().Position(), const_cast<EntityType*>(type)});
        // The list keeps the object's id only; whoever reads it locks it.
        listed.object.Unlock();
      }
    }
  }
  _listedObjects.shrink_to_fit();
}

GridRect Landscape::ObjectGridRange(const Vector3& p, const Vector3& q, float radius) const {
  const float reach = radius + kGridRangeMargin;
  const float k = _scenery->_invLandGrid;
  const int last = _scenery->_landRangeMask;
  // CellOf's index clamped to the grid, without its fraction: a coordinate
  // that is not a number reads cell 0.
  const auto cell = [&](float coordinate) {
    const float shifted = coordinate * k - 0.5f;
    if (shifted > 0.0f && shifted < static_cast<float>(last)) return RoundToEven(shifted);
    return shifted >= static_cast<float>(last) ? last : 0;
  };
  GridRect rect;
  rect.xBeg = cell(std::min(p.x, q.x) - reach);
  rect.zBeg = cell(std::min(p.z, q.z) - reach);
  rect.xEnd = cell(std::max(p.x, q.x) + reach) + 1;
  rect.zEnd = cell(std::max(p.z, q.z) + reach) + 1;
  return rect;
}

void Landscape::PreloadObjectsAround(const Vector3& position) {
  const GridRect rect = ObjectGridRange(position, position, WorldOrStandIn().ObjectPreloadDistance());
  FreeOnDemandGarbageCollectMain();
  int visited = 0;
  for (int z = rect.zBeg; z < rect.zEnd; ++z) {
    for (int x = rect.xBeg; x < rect.xEnd; ++x) {
      if (visited > 0 && visited % kCellsBetweenMemoryPasses == 0) FreeOnDemandGarbageCollectMain();
      { const ObjectListRef list = UseObjects(x, z, 0); }
      GlobalAlive();
      ++visited;
    }
  }
  FreeOnDemandGarbageCollectMain();
}
