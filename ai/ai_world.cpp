#include "ai/ai_world.h"

#include <atomic>

#include "app/app_links.h"

namespace ai_world {

IAiWorld* installedWorld = nullptr;
std::atomic<bool> reported{false};

// Every question of the stand-in comes here; the frame asks every turn, so
// after the first line a use costs one load.
void ReportAbsent() {
  if (reported.load(std::memory_order_relaxed)) return;
  reported.store(true, std::memory_order_relaxed);
  ReportMissingStep("Agent AI world (groups, behaviours, navigation)");
}

}  // namespace ai_world

void IAiWorld::RegisterType(AiRegistry, std::string_view) { ai_world::ReportAbsent(); }

bool IAiWorld::HasGroupBehaviourTemplate(uint32_t) const {
  ai_world::ReportAbsent();
  return false;
}

zrn::AIGroup* IAiWorld::CreateGroup(std::optional<uint32_t>) {
  ai_world::ReportAbsent();
  return nullptr;
}

void IAiWorld::DeleteGroup(zrn::AIGroup&) { ai_world::ReportAbsent(); }

void IAiWorld::AddGroupDeletedListener(void*, GroupDeleted) {}

void IAiWorld::RemoveGroupDeletedListener(void*) {}

int32_t IAiWorld::CountGroupsWithEventMark(uint32_t) const {
  ai_world::ReportAbsent();
  return 0;
}

std::span<zrn::AIAgent* const> IAiWorld::Members(const zrn::AIGroup&) const { return {}; }

std::span<zrn::AIAgent* const> IAiWorld::DepartedMembers(const zrn::AIGroup&) const { return {}; }

Vector3 IAiWorld::HomePosition(const zrn::AIGroup&) const { return {}; }

void IAiWorld::SetHomePosition(zrn::AIGroup&, const Vector3&) {}

uint32_t IAiWorld::EventMark(const zrn::AIGroup&) const { return 0; }

void IAiWorld::SetEventMark(zrn::AIGroup&, uint32_t) {}

VXSpawner::SpawnableBehaviour* IAiWorld::Spawnable(zrn::AIGroup&) { return nullptr; }

bool IAiWorld::IsAmbientLifeGroup(const zrn::AIGroup&) const { return false; }

void IAiWorld::MoveAgentToGroup(zrn::AIAgent&, zrn::AIGroup&) {}

Entity* IAiWorld::AgentEntity(const zrn::AIAgent&) const { return nullptr; }

std::optional<Vector3> IAiWorld::NearestNavMeshPoint(const Vector3&, float) const {
  ai_world::ReportAbsent();
  return std::nullopt;
}

IAiWorld& TheAiWorld() {
  static IAiWorld standIn;
  // The installed pointer is read on each call, so a reference kept across InstallAiWorld still
  // names the earlier world.
  return ai_world::installedWorld != nullptr ? *ai_world::installedWorld : standIn;
}

// Only the pointer is stored, so the installer keeps the object alive until it is replaced;
// passing the returned pointer back restores the earlier state.
IAiWorld* InstallAiWorld(IAiWorld* world) {
  IAiWorld* const previous = ai_world::installedWorld;
  ai_world::installedWorld = world;
  return previous;
}

void ForgetAiWorldReport() {
  ai_world::reported.store(false, std::memory_order_relaxed);
  ForgetReportedMissingSteps();
}
