#pragma once
// The server's registry of object records: every record by network id, and
// filed by where its object is so that a player's bubble finds what is
// near. Inventory items, other world objects and entities that are filed
// by position each have a tree of points (x, z); records of items and
// entities that are not filed by position, and records without a world
// object, each have a list. World objects are always filed by position:
// an untracked one (a map object) stays on a client that leaves it.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "network/server/object_info_map.h"
#include "network/server/point_rtree.h"
#include "network/server/server_records.h"

// What a record was filed with.
struct RegistryPlacement {
  Vector3 position{0.0f, 0.0f, 0.0f};
  float range = 3.40282347e38f;
  bool placed = false;

  static RegistryPlacement Of(const NetworkObjectInfo& record) {
    return {record.position, record.bubbleRadius, record.flag};
  }
  bool operator==(const RegistryPlacement&) const = default;
};

class NetworkObjectRegistry {
 public:
  // Query half-sizes of the three trees, in metres.
  static constexpr float kItemQueryHalfSize = 150.0f;
  static constexpr float kObjectQueryHalfSize = 1000.0f;
  static constexpr float kEntityQueryHalfSize = 1000.0f;

  NetworkObjectRegistry();
  ~NetworkObjectRegistry();
  NetworkObjectRegistry(const NetworkObjectRegistry&) = delete;
  NetworkObjectRegistry& operator=(const NetworkObjectRegistry&) = delete;

  // Files the record by its object and placement, then maps it by id. A
  // record already mapped under its id is re-filed.
  void Add(Ref<NetworkObjectInfo> record);
  // Takes the record out of the map and of wherever it was filed; false
  // when the id was not mapped. The stored placement is the caller's
  // record of it; the registry remembers the filing itself, so a record is
  // always found where it went.
  bool Remove(const NetworkId& id, const RegistryPlacement& stored);
  // Re-files a record whose position, range or placement flag changed.
  void Move(NetworkObjectInfo& record, const RegistryPlacement& old, const RegistryPlacement& now);
  void Clear();

  NetworkObjectInfo* Find(const NetworkId& id) const { return map_.Find(id); }
  const NetworkObjectInfoMap& Map() const { return map_; }
  uint32_t Size() const { return map_.Size(); }

  const RTree& Items() const { return items_; }
  const RTree& Objects() const { return objects_; }
  const RTree& Entities() const { return entities_; }
  const std::vector<Ref<NetworkObjectInfo>>& Unplaced() const { return unplaced_; }
  const std::vector<Ref<NetworkObjectInfo>>& Global() const { return global_; }

  // Where a record with this object and placement flag belongs.
  static NetworkObjectInfo::Filing FilingFor(const NetworkObjectInfo& record);

 private:
  void File(NetworkObjectInfo& record);
  void TakeOut(NetworkObjectInfo& record);
  RTree* TreeOf(NetworkObjectInfo::Filing filing);
  std::vector<Ref<NetworkObjectInfo>>* ListOf(NetworkObjectInfo::Filing filing);

  RTree items_;
  RTree objects_;
  RTree entities_;
  std::vector<Ref<NetworkObjectInfo>> unplaced_;
  std::vector<Ref<NetworkObjectInfo>> global_;
  NetworkObjectInfoMap map_;
};
