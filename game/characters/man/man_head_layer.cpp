#include "game/characters/man/man_head_layer.h"

#include <atomic>

#include "game/characters/animation/missing_layer_notice.h"

namespace man_head_layer {
namespace {

MissingLayerNotice gHeadStepNotice("Man::BasicSimulation head upkeep");
std::atomic<ManHeadLayer*> gInstalledHeadLayer{nullptr};

ManHeadLayer& HeadLayerStandIn() {
  static ManHeadLayer standIn;
  return standIn;
}

}  // namespace
}  // namespace man_head_layer

bool ManHeadLayer::HasLipSyncFrames(const Man&) const { return false; }

void ManHeadLayer::Simulate(Man&, ManHeadState&, float, int32_t, bool) { man_head_layer::gHeadStepNotice.Report(); }

RString ManHeadLayer::DeadGrimace(const Man&) const { return RString(); }

ManHeadLayer& CurrentManHeadLayer() {
  ManHeadLayer* const layer = man_head_layer::gInstalledHeadLayer.load(std::memory_order_acquire);
  return layer != nullptr ? *layer : man_head_layer::HeadLayerStandIn();
}

ManHeadLayer* InstallManHeadLayer(ManHeadLayer* layer) {
  return man_head_layer::gInstalledHeadLayer.exchange(layer, std::memory_order_acq_rel);
}
