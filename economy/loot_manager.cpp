#include "economy/loot_manager.h"

#include <tinyxml.h>

#include "app/command_line.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "economy/central_economy.h"
#include "economy/economy_hive.h"
#include "economy/mission_paths.h"
#include "economy/name_hash.h"
#include "economy/spawnable_types_xml.h"
#include "economy/xml_readers.h"
#include "world/missing_step.h"

namespace {
MissingStepNotice groupNotice("Find the loot group at a position");
MissingStepNotice categoryGroupsNotice("Count the loot groups of a category");
}  // namespace

WRLootGroup* WRLoot::FindGroupAt(const Vector3&) {
  groupNotice.Report();
  return nullptr;
}

void WRLoot::OccupyPointAt(WRLootGroup&, const Vector3&) {}

void WRLoot::ReleasePointAt(WRLootGroup&, const Vector3&) {}

int32_t WRLoot::CountGroupsWithCategory(int32_t) const {
  categoryGroupsNotice.Report();
  return 0;
}

void WRLoot::ReadSpawnableTypes(CentralEconomy& economy) {
  const MissionFileRecord file = MissionFileInfo(kSpawnableTypesFile);
  if (!file.found) return;
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, file.path);
  if (root == nullptr) return;
  const SpawnableTypesTarget target{
      [&economy](std::string_view name) { return economy.FindClass(name); },
      economy.CategoryNames(), economy.TagNames()};
  ::ReadSpawnableTypes(*root, target);
}

bool WRLoot::InitTypes(CentralEconomy& economy, const ParamClass& config, EconomyDataMode mode,
                       bool exportTypes) {
  WRClass& root = economy.CreateRootClass();
  WRClass::BuildFromConfig(economy, config, WRClass::kTopLevel, mode);
  if (mode == EconomyDataMode::kUsageValue) ReadSpawnableTypes(economy);
  root.CountDuplicates();
  if (exportTypes) economy.ExportSpawnableTypes();
  typesReady_ = true;
  economy.ListClasses();
  return true;
}

bool WRLoot::InitTypes(CentralEconomy& economy) {
  const EconomyDataMode mode =
      TheEconomyHive().SeparateData() ? EconomyDataMode::kUsageValue : EconomyDataMode::kAreaFlags;
  return InitTypes(economy, GlobalConfig(), mode,
                   CommandLineParams::FromProcess().Has("createMissionXML"));
}
