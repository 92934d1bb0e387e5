#include "game/characters/soldier/soldier_control_link.h"

#include <atomic>

#include "core/diagnostics.h"

namespace soldier_control_link {
namespace {

class StandInSoldierControl final : public SoldierControlLink {
 public:
  bool HasAIUnit(const Soldier&) const override { return false; }
  bool IsPlayerSuspended() const override { return false; }
  void InputPilot(Soldier&, float, int32_t) override { ReportOnce(inputReported_, "Soldier::InputPilot"); }
  void SuspendedPilot(Soldier&, float, int32_t) override {
    ReportOnce(suspendedReported_, "Soldier::SuspendedPilot");
  }
  void ProxyPilot(Soldier&, float, int32_t) override { ReportOnce(proxyReported_, "Soldier::ProxyPilot"); }
  void AIPilot(Soldier&, float, int32_t) override { ReportOnce(aiReported_, "Soldier::AIPilot"); }
  void ControlZoom(Soldier&, float, bool) override { ReportOnce(zoomReported_, "Soldier::ControlZoom"); }

 private:
  // The exchange returns the old value, so only the first caller sees false and logs, even when
  // threads race. Each step passes its own flag, so a silent zoom step does not hide a later
  // report from a pilot.
  static void ReportOnce(std::atomic<bool>& reported, const char* step) {
    if (!reported.exchange(true)) LstF("%s: nothing behind this step yet", step);
  }
  std::atomic<bool> inputReported_{false};
  std::atomic<bool> suspendedReported_{false};
  std::atomic<bool> proxyReported_{false};
  std::atomic<bool> aiReported_{false};
  std::atomic<bool> zoomReported_{false};
};

StandInSoldierControl gStandInControl;
std::atomic<SoldierControlLink*> gInstalledControl{nullptr};

}  // namespace
}  // namespace soldier_control_link

SoldierControlLink& CurrentSoldierControl() {
  SoldierControlLink* const installed = soldier_control_link::gInstalledControl.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : soldier_control_link::gStandInControl;
}

// The link is not owned here: the caller keeps it alive while installed and can put the returned
// one back later.
SoldierControlLink* InstallSoldierControl(SoldierControlLink* link) {
  return soldier_control_link::gInstalledControl.exchange(link, std::memory_order_acq_rel);
}
