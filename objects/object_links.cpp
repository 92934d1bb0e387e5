#include <atomic>

#include "network/messages/network_object.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "objects/object_scripts.h"
#include "objects/object_type.h"
#include "objects/object_messages.h"
#include "objects/object_network.h"
#include "objects/object_remote_factory.h"
#include "objects/object_script_link.h"
#include "objects/object_world.h"
#include "network/manager/network_manager.h"

namespace {

// Without a landscape there is no object grid: a move changes the visual
// state only, and no cell is ever loaded.
class NoObjectLandscape final : public ObjectLandscape {
 public:
  void MoveObject(Object& object, const Matrix4& transform) override {
    notice_.Report();
    object.SetTransform(transform);
  }
  void MoveObjectTo(Object& object, const Vector3& position) override {
    notice_.Report();
    object.SetFramePosition(position);
  }
  float ObjectRandom(const Object&, int32_t) const override { return 0.0f; }
  Object* GetObject(int64_t) override { return nullptr; }
  void LinkStaticObject(Object&) override { notice_.Report(); }
  void AddCellRef(int32_t, int32_t) override {}
  void ReleaseCellRef(int32_t, int32_t) override {}
  bool IsCellInUse(int32_t, int32_t) const override { return false; }
  bool IsCellReady(int32_t, int32_t, int32_t) override { return false; }
  bool IsPresent() const override { return false; }

 private:
  MissingHookNotice notice_{"The landscape's object grid"};
};

NoObjectLandscape gNoLandscape;
std::atomic<ObjectLandscape*> gLandscape{nullptr};

// Without a World nothing waits for the end of a frame and no object is
// found by id.
class NoObjectWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override {
    notice_.Report();
    if (event != nullptr) event->Process();
  }
  ObjectLink FindObjectById(int64_t) override {
    notice_.Report();
    return ObjectLink();
  }

 private:
  MissingHookNotice notice_{"The World's postponed events and objects by id"};
};

// Without the manager's answer the process serves when its network
// manager says so, and map objects are not registered for replication.
class NoObjectNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return GetNetworkManager().IsServer(); }
  void CreateLocalObject(NetworkObject&) override { notice_.Report(); }

 private:
  MissingHookNotice notice_{"The replication of map objects"};
};

NoObjectNetwork gNoNetwork;
std::atomic<ObjectNetwork*> gNetwork{nullptr};

NoObjectWorld gNoWorld;
std::atomic<ObjectWorld*> gWorld{nullptr};

const ObjectScripts gNoScripts;
std::atomic<const ObjectScripts*> gScripts{nullptr};

}  // namespace

ObjectLandscape& CurrentObjectLandscape() {
  ObjectLandscape* const landscape = gLandscape.load(std::memory_order_acquire);
  return landscape != nullptr ? *landscape : gNoLandscape;
}

void InstallObjectLandscape(ObjectLandscape* landscape) { gLandscape.store(landscape, std::memory_order_release); }

ObjectNetwork& CurrentObjectNetwork() {
  ObjectNetwork* const network = gNetwork.load(std::memory_order_acquire);
  return network != nullptr ? *network : gNoNetwork;
}

void InstallObjectNetwork(ObjectNetwork* network) { gNetwork.store(network, std::memory_order_release); }

ObjectWorld& CurrentObjectWorld() {
  ObjectWorld* const world = gWorld.load(std::memory_order_acquire);
  return world != nullptr ? *world : gNoWorld;
}

void InstallObjectWorld(ObjectWorld* world) { gWorld.store(world, std::memory_order_release); }

const ObjectScripts& CurrentObjectScripts() {
  const ObjectScripts* const scripts = gScripts.load(std::memory_order_acquire);
  return scripts != nullptr ? *scripts : gNoScripts;
}

void InstallObjectScripts(const ObjectScripts* scripts) { gScripts.store(scripts, std::memory_order_release); }

void InstallObjectLinks() {
  InstallObjectLandscape(nullptr);
  InstallObjectScripts(nullptr);
  InstallObjectWorld(nullptr);
  InstallObjectNetwork(nullptr);
  RegisterObjectMessageFormats();
  // Scripts' links to world objects are the objects' own links.
  zrn::InstallScriptObjectLinkFactory(&MakeObjectScriptLink);
  // A client takes a plain object's creation message to its own map object.
  static ObjectRemoteFactory remoteObjects;
  InstallRemoteObjectFactory(&remoteObjects);
}

bool TypeDerivesFrom(const ObjectType* type, const ObjectType* other) {
  if (other == nullptr) return false;
  // A chain that loops back on itself is cut after this many parents.
  constexpr int kMaxDepth = 1024;
  int depth = 0;
  for (const ObjectType* current = type; current != nullptr && depth < kMaxDepth;
       current = current->GetParentType(), ++depth) {
    if (current == other) return true;
  }
  return false;
}
