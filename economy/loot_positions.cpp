// Loot groups read out of building models, and the passes over their points
// and links.

#include <algorithm>
#include <cmath>

#include "economy/central_economy.h"
#include "economy/economy_class.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/loot_models.h"

namespace {

// Vertices closer than 0.1 m to a point of their container add nothing.
constexpr float kDuplicateDistanceSquared = 0.01f;
// Reach of the collision lines below and above a point. They also serve as the drop and the room
// when nothing is found within them.
constexpr float kLookDown = 3.0f;
constexpr float kLookUp = 2.0f;

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WRLoot::HasLootModel(const LootObject& object) {
  return object.memoryLevel != nullptr && !object.memoryLevel->selections.empty();
}

// Moves the point onto the object hit below it or, without a hit, onto the walkable surface, and
// records flags and headroom. All measurements start from p, the position before the move.
void WRLoot::PlaceMemoryPoint(WRLoot_Point& point) const {
  const IEconomySurface& surface = TheEconomySurface();
  const Vector3 p = point.position;
  const LootSurfaceHit below = surface.CollisionLine(p, Vector3(p.x, p.y - kLookDown, p.z));
  const float walkable = surface.RoadSurfaceY(p.x, p.z);
  const float terrain = surface.SurfaceY(p.x, p.z);
  float drop = 0.0f;
  if (!below.hit) {
    // From y 10, a walkable surface at 6 is too far down: the point stays and is flagged. At 9.2
    // the point moves there with a drop of 0.8; at 10.5 it is lifted and the drop is -0.5.
    if (p.y - walkable >= kLookDown) {
      point.flags |= kLootPointNoSurface;
      drop = kLookDown;
    } else {
      point.position = Vector3(p.x, walkable, p.z);
      drop = p.y - walkable;
    }
  } else {
    point.position = below.position;
    drop = p.y - below.position.y;
    if (below.flagged) point.flags |= kLootPointFlaggedSurface;
  }
  const LootSurfaceHit above = surface.CollisionLine(p, Vector3(p.x, p.y + kLookUp, p.z));
  const float room = above.hit ? above.position.y - p.y : kLookUp;
  // The room was measured from the old height, so the drop is added. With a drop of 0.8, nothing
  // hit above gives 2 + 0.8 = 2.8, and a ceiling 1.5 above gives 2.3.
  point.headroom = room + drop;
  if (std::fabs(walkable - terrain) < 0.01f) point.flags |= kLootPointOnTerrain;
  point.reserved = 0.0f;
}

WRLoot_Group* WRLoot::AddGroupForObject(std::string_view className, const Entity& object,
                                        bool isStatic) {
  return AddGroupForObject(className, TheEconomyModels().Describe(object), isStatic);
}

WRLoot_Group* WRLoot::AddGroupForObject(uint32_t classHash, const LootObject& object,
                                        bool isStatic) {
  if (!HasLootModel(object)) return nullptr;
  // The group names come first, so a hash they know needs no economy. If neither they nor the
  // economy's classes know it, no group is made.
  const int32_t entry = groupNames_.IndexOfHash(classHash);
  if (entry >= 0) return AddGroupForObject(groupNames_.Name(entry), object, isStatic);
  CentralEconomy* const economy = CentralEconomy::Get();
  const WRClass* const economyClass = economy != nullptr ? economy->FindClassByHash(classHash) : nullptr;
  if (economyClass == nullptr) return nullptr;
  const std::string name = economyClass->name;
  return AddGroupForObject(name, object, isStatic);
}

// Each selection named after a known location becomes a container: one with faces collects
// proxies, one without turns its vertices into memory points. The location names have to be loaded
// before; with none known the group gets no container and RegisterGroup turns it down.
WRLoot_Group* WRLoot::AddGroupForObject(std::string_view className, const LootObject& object,
                                        bool isStatic) {
  if (!HasLootModel(object)) return nullptr;
  const LootModelMemoryLevel& level = *object.memoryLevel;
  auto group = std::make_unique<WRLoot_Group>(groupNames_.FindOrAddIndex(className));
  group->position = object.transform.position;
  const std::string groupName(className);
  int32_t groupDuplicates = 0;

  for (const LootModelSelection& selection : level.selections) {
    const int32_t location = locationNames_.IndexOf(selection.name);
    if (location < 0) continue;
    WRLoot_Container& container = group->AddContainer(location);
    if (!selection.faces.empty()) {
      for (const int32_t face : selection.faces) {
        for (const LootModelProxy& proxy : level.proxies) {
          if (proxy.selection < 0 || static_cast<size_t>(proxy.selection) >= level.selections.size())
            continue;
          const std::vector<int32_t>& proxyFaces =
              level.selections[static_cast<size_t>(proxy.selection)].faces;
          // A proxy belongs here when its own selection is exactly one face and this selection
          // holds that face: faces 4 and 7 match a proxy selection of face 7 alone.
          if (proxyFaces.size() != 1 || proxyFaces.front() != face) continue;
          const Matrix4 world = object.transform * proxy.transform;
          auto point = std::make_unique<WRLoot_Proxy>();
          point->position = world.position;
          point->SetDirection(world.orientation.Direction());
          point->SetUp(world.orientation.Up());
          point->proxyModel = proxyModelNames_.FindOrAddIndex(FileNameOf(proxy.modelPath));
          container.AddPoint(std::move(point));
        }
      }
      continue;
    }
    int32_t duplicates = 0;
    for (const int32_t vertex : selection.vertices) {
      if (vertex < 0 || static_cast<size_t>(vertex) >= level.vertices.size()) continue;
      const Vector3 at = object.transform.TransformPoint(level.vertices[static_cast<size_t>(vertex)]);
      // Only this container's points are tested, so another container may hold a point at the same
      // place. A distance of 0.08 m gives 0.0064, under the limit of 0.01.
      const bool duplicate =
          std::any_of(container.points.begin(), container.points.end(), [&](const auto& point) {
            return LootDistanceSquared(point->position, at) < kDuplicateDistanceSquared;
          });
      if (duplicate) {
        ++duplicates;
        continue;
      }
      auto point = std::make_unique<WRLoot_Point>();
      point->position = at;
      point->flags = kLootPointMemory;
      PlaceMemoryPoint(container.AddPoint(std::move(point)));
    }
    if (duplicates > 0) {
      LstF("  !!! Container duplicate points: \"%s\" contain %d duplicate proxies.",
           locationNames_.Name(location).c_str(), duplicates);
      groupDuplicates += duplicates;
    }
  }

  // Static groups are left for the pass of BindDefinitions over the whole list; a dynamic group is
  // bound as it is made.
  if (!isStatic && group->definition == nullptr) BindDefinitions(*group);

  int32_t poorlyPlaced = 0;
  for (const auto& container : group->containers)
    for (const auto& point : container->points)
      poorlyPlaced += (point->flags & kLootPointPoorlyPlaced) != 0 ? 1 : 0;
  if (poorlyPlaced > 0) {
    LstF("!!! Group named: \"%s\" contain %d poorly placed proxies of %d.", groupName.c_str(),
         poorlyPlaced, group->PointCount() - group->MemoryPointCount());
  }
  if (groupDuplicates > 0)
    LstF("!!! Group named: \"%s\" contain %d duplicate proxies.", groupName.c_str(), groupDuplicates);
  return RegisterGroup(std::move(group), isStatic);
}

WRLoot_Group* WRLoot::RegisterGroup(std::unique_ptr<WRLoot_Group> group, bool isStatic) {
  const Vector3& p = group->position;
  // A position of exactly 0, 0, 0 counts as no place. One container is enough to pass, even
  // without points. On null the group is destroyed, but its name stays in groupNames_.
  if ((p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) || group->containers.empty()) {
    const std::string* const name = Entry(groupNames_, group->name);
    LstF("!!! Failed to parse group \"%s\" ...", name != nullptr ? name->c_str() : "");
    return nullptr;
  }
  group->Finalize();
  return isStatic ? &AddStaticGroup(std::move(group)) : &AddDynamicGroup(std::move(group));
}

// Tests every ordered pair, so an overlap gives one link from each side: three groups that all
// overlap make 6 links. Links are plain pointers to groups that staticGroups_ owns.
int32_t WRLoot::LinkGroupsLinear() {
  int32_t links = 0;
  for (const auto& group : staticGroups_) {
    group->links.clear();
    for (const auto& other : staticGroups_) {
      if (other.get() == group.get() || !group->Overlaps(*other)) continue;
      group->links.push_back(other.get());
      ++links;
    }
  }
  LogWithFlags(4, "  found %d total links between groups, of %d", links,
               static_cast<int32_t>(staticGroups_.size()));
  return links;
}

// The grid only narrows the pairs down; Overlaps still decides. It is rebuilt even when valid, and
// FindGroupAt can go on using it afterwards.
int32_t WRLoot::LinkGroups() {
  staticGrid_.Build(staticGroups_);
  staticGridValid_ = true;
  int32_t links = 0;
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < staticGroups_.size(); ++i) {
    WRLoot_Group& group = *staticGroups_[i];
    group.links.clear();
    staticGrid_.OverlapCandidates(i, candidates);
    for (const uint32_t j : candidates) {
      WRLoot_Group& other = *staticGroups_[j];
      if (!group.Overlaps(other)) continue;
      group.links.push_back(&other);
      ++links;
    }
  }
  LogWithFlags(4, "  found %d total links between groups, of %d", links,
               static_cast<int32_t>(staticGroups_.size()));
  return links;
}

// Only flags points; DeleteInvalidPoints removes them. Only memory points are flagged, though a
// valid proxy can push out a memory point near it. With allSelections only points of different
// containers are compared, otherwise only points of the same one, so covering both takes two
// calls.
int32_t WRLoot::InvalidateClosePoints(float distance, bool allSelections) {
  const float limit = distance * distance;
  int32_t invalidated = 0;
  const auto closeMemoryPoint = [&](const WRLoot_Point& from, WRLoot_Point& to) {
    // Compares squares to spare the root: 0.5 m gives a limit of 0.25, and a point exactly at the
    // distance stays.
    if (!to.IsValid() || !to.IsMemoryPoint() || LootDistanceSquared(from.position, to.position) >= limit)
      return;
    to.flags |= kLootPointTooClose;
    ++invalidated;
  };
  for (const auto& group : staticGroups_) {
    if (!allSelections) {
      for (const auto& container : group->containers) {
        auto& points = container->points;
        for (size_t i = 0; i < points.size(); ++i) {
          if (!points[i]->IsValid()) continue;
          for (size_t j = i + 1; j < points.size(); ++j) closeMemoryPoint(*points[i], *points[j]);
        }
      }
      continue;
    }
    for (const auto& a : group->containers) {
      for (const auto& b : group->containers) {
        if (a.get() == b.get()) continue;
        for (const auto& from : a->points) {
          if (!from->IsValid()) continue;
          for (const auto& to : b->points) closeMemoryPoint(*from, *to);
        }
      }
    }
  }
  LogWithFlags(4, "  invalidated %d points, close than %0.2fm, selections:%s", invalidated,
               static_cast<double>(distance), allSelections ? "All" : "Same Only");
  return invalidated;
}

// Each valid memory point counts the later ones of its container at about its height and flags
// those past the limit. With limit 2 and five points at one height, the first point counts the
// other four as 1 to 4 and flags the last two, so limit + 1 points remain.
int32_t WRLoot::InvalidateByElevation(int32_t limit, float elevationDiff) {
  int32_t invalidated = 0;
  for (const auto& group : staticGroups_) {
    for (const auto& container : group->containers) {
      auto& points = container->points;
      for (size_t i = 0; i < points.size(); ++i) {
        const WRLoot_Point& point = *points[i];
        if (!point.IsValid() || !point.IsMemoryPoint()) continue;
        int32_t sameHeight = 0;
        for (size_t j = i + 1; j < points.size(); ++j) {
          WRLoot_Point& later = *points[j];
          if (!later.IsValid() || !later.IsMemoryPoint() ||
              !(std::fabs(later.position.y - point.position.y) < elevationDiff))
            continue;
          if (++sameHeight > limit) {
            later.flags |= kLootPointOverHeightLimit;
            ++invalidated;
          }
        }
      }
    }
  }
  LogWithFlags(4, "  invalidated %d points, limit %d, elevation diff: %0.2f", invalidated, limit,
               static_cast<double>(elevationDiff));
  return invalidated;
}

int32_t WRLoot::DeleteInvalidPoints() {
  int32_t deleted = 0;
  int32_t before = 0;
  for (const auto& group : staticGroups_) {
    for (const auto& container : group->containers) {
      auto& points = container->points;
      before += static_cast<int32_t>(points.size());
      // Walking backwards makes the swap with the last point sound: whatever moves into slot i was
      // checked before. Of points 0 to 3 with 1 and 3 invalid, 3 is popped, 2 is kept, then 2
      // moves into slot 1. The order of the points is not kept.
      for (size_t i = points.size(); i-- > 0;) {
        if ((points[i]->flags & kLootPointInvalid) == 0) continue;
        // The container's count has to fall with the occupied point that goes, but not below 0.
        if ((points[i]->flags & kLootPointOccupied) != 0)
          container->occupied = std::max(container->occupied - 1, 0);
        points[i] = std::move(points.back());
        points.pop_back();
        ++deleted;
      }
    }
  }
  LogWithFlags(4, "  deleted %d points of %d", deleted, before);
  return deleted;
}
