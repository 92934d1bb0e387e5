#include "entities/entity_type_links.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "core/diagnostics.h"
#include "models/lod_shape.h"

bool EntityModelLinks::HasSkeletonBones(const LODShape& model) const { return false; }

int32_t EntityModelLinks::SelectShapeLevel(const LODShape&, float, float) {
  ReportAbsentOnce("The scene's level choice", "preloads");
  return 127;
}

namespace {
EntityModelLinks gModelStandIn;
EntityHostLinks gHostStandIn;
std::atomic<EntityModelLinks*> gModelLinks{nullptr};
std::atomic<EntityHostLinks*> gHostLinks{nullptr};
}  // namespace

// The acquire load pairs with the release store of the install function, so a thread that sees the
// new pointer also sees the object's finished construction.
EntityModelLinks& CurrentEntityModelLinks() {
  EntityModelLinks* const links = gModelLinks.load(std::memory_order_acquire);
  return links != nullptr ? *links : gModelStandIn;
}
EntityHostLinks& CurrentEntityHostLinks() {
  EntityHostLinks* const links = gHostLinks.load(std::memory_order_acquire);
  return links != nullptr ? *links : gHostStandIn;
}
// Only the pointer is stored, so the installer must keep the object alive while it is in use.
void InstallEntityModelLinks(EntityModelLinks* links) { gModelLinks.store(links, std::memory_order_release); }
void InstallEntityHostLinks(EntityHostLinks* links) { gHostLinks.store(links, std::memory_order_release); }

namespace {
std::mutex gReportedMutex;
std::set<std::string> gReported;
}  // namespace

void ForgetAbsentReports() {
  const std::lock_guard<std::mutex> lock(gReportedMutex);
  gReported.clear();
}

void ReportAbsentOnce(const char* what, const char* word) {
  // The newline keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share a key.
  std::string key = std::string(what) + '\n' + word;
  {
    const std::lock_guard<std::mutex> lock(gReportedMutex);
    // Insertion fails for a known pair. The lock ends with this block, so logging runs without it.
    if (!gReported.insert(std::move(key)).second) return;
  }
  LstF("%s (%s): not present in this build", what, word);
}
