/*
 * Passes the application's statistics steps on to the process's single StatisticsManager.
 * InstallStatisticsLink enters a static link object in the application's links, and Init on that
 * link turns the endpoint into a target before it starts the manager.
 */
#include "services/telemetry/statistics_link.h"

#include <utility>

#include "core/diagnostics.h"
#include "services/telemetry/statistics_manager.h"
#include "services/telemetry/telemetry_target.h"

namespace {

class ManagerStatisticsLink final : public StatisticsLink {
 public:
  explicit ManagerStatisticsLink(std::function<StatisticsMachine()> machine) : machine_(std::move(machine)) {}

  void Init(const std::string& commandLine, bool fileAccess, const StatisticsEndpoint& endpoint) override {
    std::string refusal;
    const TelemetryTarget target = MakeTelemetryTarget(endpoint.host, endpoint.writeKey, &refusal);
    // A refusal is only logged; the manager still starts with the returned target.
    if (!refusal.empty()) LstF("Statistics are not posted: %s.", refusal.c_str());
    // Calling an empty std::function would throw, so a default machine is used instead.
    GetStatisticsManager().Init(commandLine, fileAccess, machine_ ? machine_() : StatisticsMachine{}, target);
  }
  void SetEnabled(bool enabled) override { GetStatisticsManager().SetEnabled(enabled); }
  void Simulate() override { GetStatisticsManager().Simulate(); }
  void Destroy() override { GetStatisticsManager().Destroy(); }

 private:
  std::function<StatisticsMachine()> machine_;
};

}  // namespace

void InstallStatisticsLink(std::function<StatisticsMachine()> machine) {
  // Static because the links hold its bare address. It is built on the first call only, so a later
  // call's `machine` has no effect.
  static ManagerStatisticsLink link(std::move(machine));
  // Changing a copy keeps the other links as they were.
  AppLinks links = Links();
  links.statistics = &link;
  InstallLinks(links);
}
