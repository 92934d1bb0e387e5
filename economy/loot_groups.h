#pragma once
// The places where loot may lie: group and container definitions from the
// loot spawns configuration, and the placed groups (one per building or
// object), their containers (one per loot location of the model) and their
// points (memory points and proxies). Placed things refer to names by their
// index in the loot manager's three name tables, -1 for none.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "economy/economy_class.h"

class ValuePackReader;
class ValuePackWriter;
struct WRLoot_ContainerDef;
struct WRLoot_GroupDef;
class WRLoot_Container;
class WRLoot_Group;

// A uniform number in [0, 1): the global generator unless a test gives one.
using LootUniform = std::function<float()>;
float GlobalLootUniform();

// The lowest and highest index of a set, -1 while empty.
struct LootIndexRange {
  int32_t lowest = -1;
  int32_t highest = -1;
  void Widen(int32_t index);
  bool Contains(int32_t index) const {
    return lowest != -1 && index >= lowest && index <= highest;
  }
};

struct WRLoot_Location {
  std::string name;  // lower case
  WRLoot_ContainerDef* container = nullptr;
  int32_t count = 0;
};

struct WRLoot_ContainerDef {
  std::string name;
  std::vector<std::unique_ptr<WRLoot_Location>> locations;
  std::vector<int32_t> categories;
  LootIndexRange categoryRange;
  std::vector<int32_t> tags;
  LootIndexRange tagRange;
  int32_t lootmax = 2;

  // Adds a category (or tag) once; answers whether it was new.
  bool AddCategory(int32_t category);
  bool AddTag(int32_t tag);
  bool HasCategory(int32_t category) const;
  bool HasTag(int32_t tag) const;
  // Whether an item of that category (-1 for none) and tags may lie here.
  bool Accepts(int32_t category, const std::vector<int32_t>& itemTags, EconomyDataMode mode) const;
  // The category within the range and listed; then no tags, or some tag
  // within the tag range and listed.
  bool MatchesCategoryAndTags(int32_t category, const std::vector<int32_t>& itemTags) const;
  bool ListsCategory(int32_t category) const {
    return categoryRange.Contains(category) && HasCategory(category);
  }
  // The spawn analysis: 0 unless the category is listed; then 1 without
  // tags, else the equal pairs of the tags and the tags listed in range.
  int32_t CountTagMatches(int32_t category, const std::vector<int32_t>& itemTags) const;
};

struct WRLoot_GroupDef {
  std::string name;
  std::vector<std::unique_ptr<WRLoot_ContainerDef>> containers;
  LootIndexRange categoryRange;
  LootIndexRange tagRange;
  int32_t usageFlags = 0;
  int32_t valueFlags = 0;
  // Filled by the statistics pass.
  int32_t instances = 0;
  int32_t lastContainers = 0;
  int32_t lastPoints = 0;
  int32_t lastMemoryPoints = 0;
  int32_t lastProxies = 0;
  int32_t sumContainers = 0;
  int32_t sumPoints = 0;
  int32_t sumMemoryPoints = 0;
  int32_t sumProxies = 0;
  int32_t lootmax = 4;
  bool abandoned = false;

  // The location of that name in any container (exact bytes), or null.
  const WRLoot_Location* FindLocation(std::string_view locationName) const;
  // The loot spawner's tests of a type against the definition: a negative
  // category passes; else within the range and some container lists no
  // categories or lists it.
  bool AcceptsCategory(int32_t category) const;
  // Within the range; with tags some container matches category and tags,
  // without some container lists the category.
  bool AcceptsCategoryAndTags(int32_t category, const std::vector<int32_t>& itemTags) const;
  // No tags; or some tag within the range that a container lists, or any
  // tag within it while a container lists no tags.
  bool AcceptsTags(const std::vector<int32_t>& itemTags) const;
  // The spawn analysis: the containers that would take the category (and
  // tags); 0 outside the category range.
  int32_t CountAcceptingContainers(int32_t category, const std::vector<int32_t>& itemTags) const;
};

// Point flags.
inline constexpr uint32_t kLootPointOccupied = 0x1;
inline constexpr uint32_t kLootPointMemory = 0x2;
inline constexpr uint32_t kLootPointPoorlyPlaced = 0x4;
inline constexpr uint32_t kLootPointFlaggedSurface = 0x10;
inline constexpr uint32_t kLootPointOnTerrain = 0x20;
inline constexpr uint32_t kLootPointNoSurface = 0x400;
inline constexpr uint32_t kLootPointTooClose = 0x800;
inline constexpr uint32_t kLootPointOverHeightLimit = 0x1000;
inline constexpr uint32_t kLootPointInvalid = 0x1C00;

class WRLoot_Point {
 public:
  WRLoot_Point() = default;
  virtual ~WRLoot_Point() = default;
  WRLoot_Point(const WRLoot_Point&) = delete;
  WRLoot_Point& operator=(const WRLoot_Point&) = delete;

  // The point record of the proxy file (24 bytes; a proxy's 52).
  virtual void Save(ValuePackWriter& writer) const;
  // Reads the record after its flags; false when the data ends first.
  [[nodiscard]] virtual bool Load(ValuePackReader& reader);
  virtual void SetDirection(const Vector3&) {}
  virtual void SetUp(const Vector3&) {}
  virtual Vector3 GetDirection() const { return {0.0f, 0.0f, 1.0f}; }
  virtual Vector3 GetUp() const { return {0.0f, 1.0f, 0.0f}; }

  bool IsValid() const { return (flags & kLootPointInvalid) == 0; }
  bool IsFree() const { return IsValid() && (flags & kLootPointOccupied) == 0; }
  bool IsMemoryPoint() const { return (flags & kLootPointMemory) != 0; }

  int32_t proxyModel = -1;
  WRLoot_Container* container = nullptr;
  Vector3 position{0.0f, 0.0f, 0.0f};
  float reserved = 0.0f;
  float headroom = 0.0f;
  uint32_t flags = 0;
};

class WRLoot_Proxy final : public WRLoot_Point {
 public:
  void Save(ValuePackWriter& writer) const override;
  [[nodiscard]] bool Load(ValuePackReader& reader) override;
  void SetDirection(const Vector3& direction) override { direction_ = direction; }
  void SetUp(const Vector3& up) override { up_ = up; }
  Vector3 GetDirection() const override { return direction_; }
  Vector3 GetUp() const override { return up_; }

 private:
  Vector3 direction_{0.0f, 0.0f, 1.0f};
  Vector3 up_{0.0f, 1.0f, 0.0f};
};

class WRLoot_Container {
 public:
  explicit WRLoot_Container(WRLoot_Group& group, int32_t nameIndex = -1)
      : name(nameIndex), group(&group) {}

  // A free point, from a random start walking the list circularly; null
  // when none.
  WRLoot_Point* PickFreePoint(const LootUniform& uniform = GlobalLootUniform);
  // Books an item at (or off) a position: a point strictly closer than the
  // limit. Answers whether a point was found.
  bool OccupyNear(const Vector3& position, float limitSquared);
  bool ReleaseNear(const Vector3& position, float limitSquared);
  WRLoot_Point& AddPoint(std::unique_ptr<WRLoot_Point> point);
  int32_t PointCount() const { return static_cast<int32_t>(points.size()); }

  int32_t name;
  std::vector<std::unique_ptr<WRLoot_Point>> points;
  WRLoot_Group* group;
  const WRLoot_ContainerDef* definition = nullptr;
  int32_t occupied = 0;
  int32_t lootmax = 1;
  bool hasClosePoints = false;

 private:
  WRLoot_Point* NearPoint(const Vector3& position, float limitSquared, bool occupiedOnes) const;
};

class WRLoot_Group {
 public:
  static constexpr float kDefaultHeight = 2.0f;
  static constexpr int32_t kDefaultSlots = 4;
  // Positions within this distance of a point book it.
  static constexpr float kBookingDistanceSquared = 0.25f;

  explicit WRLoot_Group(int32_t nameIndex = -1) : name(nameIndex) {}

  // A container accepting the item, or null (see the definitions' Accepts).
  WRLoot_Container* PickContainer(int32_t category, const std::vector<int32_t>& itemTags,
                                  EconomyDataMode mode,
                                  const LootUniform& uniform = GlobalLootUniform);
  bool AcceptsAreaFlags(int32_t areaFlagsOfItem) const {
    return areaFlagsOfItem == 0 || (areaFlagsOfItem & areaFlags) != 0;
  }
  // An item appearing at (leaving) a position: the loot count inside the
  // radius, the nearest (or first) point within 0.5 m of the first container
  // that has one, and with propagate the linked groups too.
  void OccupyAt(const Vector3& at, bool propagate);
  void ReleaseAt(const Vector3& at, bool propagate);
  // Centre, height and radius from the points, the vertical margins for the
  // radius and the close-point flags.
  void Finalize();
  WRLoot_Container* FindContainer(int32_t nameIndex) const;
  WRLoot_Container& AddContainer(int32_t nameIndex);

  float Bottom() const { return position.y - height * 0.5f; }
  float Top() const { return position.y + height * 0.5f; }
  // Inside the group's vertical cylinder: the rim and the top included.
  bool Contains(const Vector3& at) const;
  // The cylinders share a point.
  bool Overlaps(const WRLoot_Group& other) const;

  int32_t PointCount() const;
  int32_t MemoryPointCount() const;

  int32_t name;
  Vector3 position{0.0f, 0.0f, 0.0f};
  bool dynamic = false;
  bool hasClosePoints = false;
  float radius = 0.0f;
  float height = kDefaultHeight;
  int32_t lootCount = 0;
  int32_t slots = kDefaultSlots;
  int32_t areaFlags = 0;
  int32_t usageFlags = 0;
  int32_t valueFlags = 0;
  std::vector<std::unique_ptr<WRLoot_Container>> containers;
  std::vector<WRLoot_Group*> links;
  const WRLoot_GroupDef* definition = nullptr;

 private:
  void ApplyVerticalMargins();
};

inline float LootHorizontalDistanceSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}
inline float LootDistanceSquared(const Vector3& a, const Vector3& b) {
  const float dy = a.y - b.y;
  return LootHorizontalDistanceSquared(a, b) + dy * dy;
}

// Where a random-start walk over n candidates begins.
size_t LootRandomStart(size_t count, float uniform);
