#pragma once
// A small world of objects for the inventory checks: each object with its
// parent, kind, position and reach, persons with or without brains. Kept in
// hash maps, as a world's lookups by id would be, so that a benchmark of
// the checks measures the checks.

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "network/manager/input_steppable.h"
#include "network/server/inventory_access.h"

namespace vorn::test {

class RequestInventoryWorld final : public IInventoryAccess {
 public:
  enum class Kind { Item, Container, Person, Vehicle };
  struct Object {
    Kind kind = Kind::Item;
    NetworkId parent;
    Vector3 position{0.0f, 0.0f, 0.0f};
  };

  NetworkId Add(int64_t id, Kind kind, Vector3 position, NetworkId parent = {}) {
    const NetworkId object{1000, id};
    objects[object.id] = Object{kind, parent, position};
    return object;
  }

  std::optional<NetworkId> HierarchyRoot(const NetworkId& object) override {
    const Object* found = Find(object);
    if (found == nullptr) return std::nullopt;
    NetworkId at = object;
    for (int depth = 0; depth < 64 && !found->parent.IsNull(); ++depth) {
      at = found->parent;
      found = Find(at);
      if (found == nullptr) return std::nullopt;
    }
    return at;
  }
  bool IsInventoryItem(const NetworkId& object) override { return Is(object, Kind::Item); }
  bool IsEntity(const NetworkId& object) override { return Find(object) != nullptr; }
  bool IsInventoryEntity(const NetworkId& object) override { return Find(object) != nullptr; }
  bool IsPerson(const NetworkId& object) override { return Is(object, Kind::Person); }
  // Each object is a box of half-size 0.5; within reach when the widened
  // boxes overlap on every axis.
  bool IsInReach(const NetworkId& a, const NetworkId& b, float margin) override {
    const Object* first = Find(a);
    const Object* second = Find(b);
    if (first == nullptr || second == nullptr) return false;
    const float span = 2.0f * (0.5f + margin);
    return std::fabs(first->position.x - second->position.x) <= span &&
           std::fabs(first->position.y - second->position.y) <= span &&
           std::fabs(first->position.z - second->position.z) <= span;
  }
  std::optional<BrainFlags> Brain(const NetworkId& person) override {
    const auto found = brains.find(person.id);
    if (found == brains.end()) return std::nullopt;
    return found->second;
  }
  std::optional<Vector3> Position(const NetworkId& object) override {
    const Object* found = Find(object);
    if (found == nullptr) return std::nullopt;
    return found->position;
  }
  std::optional<Vector3> ProxyPosition(const NetworkId& target, int32_t proxy) override {
    const auto found = proxies.find({target.id, proxy});
    if (found == proxies.end()) return std::nullopt;
    return found->second;
  }
  std::optional<NetworkId> DrivenVehicle(const NetworkId& person) override {
    const auto found = drives.find(person.id);
    if (found == drives.end()) return std::nullopt;
    return found->second;
  }
  bool CanSwapEntities(const NetworkId&, const NetworkId&) override { return true; }

  std::unordered_map<int64_t, Object> objects;
  std::unordered_map<int64_t, BrainFlags> brains;
  std::map<std::pair<int64_t, int32_t>, Vector3> proxies;
  std::unordered_map<int64_t, NetworkId> drives;

 private:
  Object* Find(const NetworkId& object) {
    if (object.creator != 1000) return nullptr;
    const auto found = objects.find(object.id);
    return found == objects.end() ? nullptr : &found->second;
  }
  bool Is(const NetworkId& object, Kind kind) {
    const Object* found = Find(object);
    return found != nullptr && found->kind == kind;
  }
};

// The objects most request tests stand on: the requester's person with an
// item, a neighbour one metre away who keeps others out, a box in reach with
// an item, and an item in a box 50 m away.
struct RequestScene {
  explicit RequestScene(RequestInventoryWorld& world) {
    using Kind = RequestInventoryWorld::Kind;
    me = world.Add(1, Kind::Person, {0, 0, 0});
    myItem = world.Add(2, Kind::Item, {0, 0, 0}, me);
    neighbour = world.Add(10, Kind::Person, {1, 0, 0});
    neighbourItem = world.Add(11, Kind::Item, {1, 0, 0}, neighbour);
    world.brains[neighbour.id] = {};
    box = world.Add(20, Kind::Container, {2, 0, 0});
    boxItem = world.Add(21, Kind::Item, {2, 0, 0}, box);
    farItem = world.Add(31, Kind::Item, {50, 0, 0}, world.Add(30, Kind::Container, {50, 0, 0}));
  }
  NetworkId me, myItem, neighbour, neighbourItem, box, boxItem, farItem;
};

// One entity the input replay steps, the player's person on foot, which
// counts its simulated steps and offers one action on every object.
class RequestSteppedEntity final : public SteppedEntity, public IInputSteppable {
 public:
  int32_t StepCounter() const override { return counter; }
  void SetStepCounter(int32_t step) override { counter = step; }
  void SimulateStep() override { ++simulated; }
  float FixedStepSeconds() const override { return 0.01f; }
  bool IsSteppedByPlayer(int32_t) const override { return true; }
  bool ControllerSendsState() const override { return true; }
  void SendBacktrackingState(int32_t) override {}
  ActionStart StartAction(int32_t, const InputAction&, bool) override { return ActionStart::kPerformed; }

  SteppedEntity* PersonOf(int32_t) override { return this; }
  SteppedEntity* ControlledBy(int32_t) override { return this; }
  NetworkId PersonId(int32_t) override { return person; }
  NetworkId ControlledId(int32_t) override { return person; }
  NetworkId HandsItem(int32_t) override { return {}; }
  bool InVehicle(int32_t) override { return false; }
  bool Exists(const NetworkId& object) override { return object.creator == 1000; }
  void ListActions(int32_t, const NetworkId& of, std::vector<OfferedAction>& out) override {
    OfferedAction offered;
    offered.action = InputAction{1, of, {}};
    out.push_back(std::move(offered));
  }
  std::optional<Vector3> PersonPosition(int32_t) override { return Vector3{0, 0, 0}; }
  void SurfaceActions(int32_t, const std::string&, const Vector3&,
                      std::vector<OfferedAction>& out) override {
    OfferedAction offered;
    offered.action = InputAction{98, {}, {}};
    out.push_back(std::move(offered));
  }

  int32_t counter = 0;
  int64_t simulated = 0;
  NetworkId person{1000, 1};
};

}  // namespace vorn::test
