#include "world/world_object_services.h"

#include "core/time.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace {

// An object's event run at the World's postponed-event pass.
class PostponedForObject final : public PostponedEvent {
 public:
  explicit PostponedForObject(Ref<PostponedObjectEvent> event) : event_(std::move(event)) {}
  void Run() override { event_->Process(); }

 private:
  Ref<PostponedObjectEvent> event_;
};

}  // namespace

void WorldObjectServices::PostponeEvent(Ref<PostponedObjectEvent> event) {
  if (event == nullptr) return;
  world_.AddPostponedEvent(Ref<PostponedEvent>(new PostponedForObject(std::move(event))));
}

ObjectLink WorldObjectServices::FindObjectById(int64_t objectId) { return world_.FindObjectById(objectId); }

float WorldObjectServices::ViewDistance() const { return TheGameGlobals().visibility.currentViewDistance; }

float WorldObjectServices::TerrainViewDistance() const { return TheGameGlobals().visibility.currentViewDistance; }

std::string WorldObjectServices::WorldName() const { return TheGameGlobals().worldName.CStr(); }

double WorldObjectServices::GameTime() const { return static_cast<double>(GlobalGameTime.Milliseconds()) * 0.001; }

void WorldObjectServices::VisitEntities(const std::function<void(NetworkObject& entity)>& visit) {
  world_.ForEachEntity(World::kListedEntities | World::kOutVehicles, [&visit](WorldEntity& entity) { visit(entity); });
}

void WorldObjectServices::Install() {
  InstallObjectWorld(this);
  previousLandscapeWorld_ = InstallLandscapeWorld(this);
  InstallWorldEntityLists(this);
}

void WorldObjectServices::Uninstall() {
  if (&CurrentObjectWorld() == this) InstallObjectWorld(nullptr);
  if (&TheLandscapeWorld() == this) InstallLandscapeWorld(previousLandscapeWorld_);
  if (&CurrentWorldEntityLists() == this) InstallWorldEntityLists(nullptr);
}
