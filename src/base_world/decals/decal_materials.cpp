/*
 * Routes material calls to whichever implementation is installed, or to a base-class object that
 * does almost nothing.
 */
#include "src/base_world/decals/decal_materials.h"

#include <atomic>

#include "src/system/engine_log.h"

namespace zrn {
namespace decal_materials {

std::atomic<DecalMaterials*> gInstalled{nullptr};
std::atomic<bool> gToldMissing{false};

void TellMissing() {
  // The exchange lets only the first caller log, even when several threads arrive together.
  if (!gToldMissing.exchange(true))
    EngineLog(4, 0x8000, "decal materials: nothing behind this step yet");
}

DecalMaterials& StandIn() {
  static DecalMaterials standIn;
  return standIn;
}

}  // namespace decal_materials

void DecalMaterials::AddUse(Material&) {
  decal_materials::TellMissing();
}
void DecalMaterials::ReleaseUse(Material&) {}
float DecalMaterials::DrawDistance(const Material&) const {
  decal_materials::TellMissing();
  return 0;
}
uint8_t DecalMaterials::SortByte(const Material&) const {
  return 0;
}
// Answering true lets decal creation go on without reaching Load, which would fail.
bool DecalMaterials::IsLoaded(const Material&) const {
  return true;
}
bool DecalMaterials::Load(Material&) {
  decal_materials::TellMissing();
  return false;
}

// The pointer is not owned and must stay valid while installed. A use is given back to whatever is
// installed at that moment.
DecalMaterials* InstallDecalMaterials(DecalMaterials* materials) {
  return decal_materials::gInstalled.exchange(materials, std::memory_order_acq_rel);
}

DecalMaterials& TheDecalMaterials() {
  DecalMaterials* const installed = decal_materials::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : decal_materials::StandIn();
}

}  // namespace zrn
