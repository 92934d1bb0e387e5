#pragma once
// The steps of the economy's start-up that other parts of the economy
// carry out, one row each, so that the sequence's order and branches stand
// on their own. The default rows call what the economy has; a row whose
// part is not built yet answers "not present" (false: the step is not
// done) and says once in the report log that nothing is behind it.

#include <cstdint>
#include <string>

class CentralEconomy;

// What restoring the storage counted.
struct EconomyStorageRestore {
  int32_t total = 0;
  int32_t withoutLifetime = 0;
  int32_t skipped = 0;
};

// What reading the proxy file came to.
struct ProxyFileImport {
  enum Result { kLoaded, kAbsent, kFailed };
  Result result = kFailed;
  // The file read or looked for, as lines show it.
  std::string path;
};

class IEconomyStartupSteps {
 public:
  virtual ~IEconomyStartupSteps() = default;

  // The loot spawn definitions: whether the loot manager holds them, read
  // from the mission's XML file or from the configuration tree (which
  // writes the XML file with "createMissionXML").
  virtual bool HasLootSpawns(CentralEconomy& economy);
  virtual bool LoadLootSpawnsXml(CentralEconomy& economy);
  virtual bool LoadLootSpawnsConfig(CentralEconomy& economy);
  // The proxy file: read back, and written after the building classes were
  // registered and the area's spawnable types exported. A file that is not
  // there yet is told apart from one that does not read.
  virtual ProxyFileImport LoadProxyFile(CentralEconomy& economy);
  virtual bool RegisterLootSpawns(CentralEconomy& economy);
  virtual bool ExportAreaSpawnableTypes(CentralEconomy& economy);
  virtual bool ExportProxyFile(CentralEconomy& economy);
  // The class statistics: read, and initialised from the class tree.
  virtual bool LoadStatistics(CentralEconomy& economy);
  virtual void InitStatistics(CentralEconomy& economy);
  // The dynamic events: their types from the state file (positions
  // shuffled), their spawners, their positions and the listing.
  virtual bool LoadEventTypes(CentralEconomy& economy);
  virtual void InitSpawners(CentralEconomy& economy);
  virtual bool LoadEventSpawnsXml(CentralEconomy& economy);
  virtual bool LoadEventSpawnsConfig(CentralEconomy& economy);
  virtual void ShuffleEventPositions(CentralEconomy& economy);
  virtual void DumpEvents(CentralEconomy& economy);
  // The loot manager's definitions bound, counted, linked and started.
  virtual void BindDefinitions(CentralEconomy& economy);
  virtual void CollectDefinitionStatistics(CentralEconomy& economy);
  virtual void LinkGroups(CentralEconomy& economy);
  virtual void OnLootInit(CentralEconomy& economy);
  // The class tree from the configuration.
  virtual bool InitTypes(CentralEconomy& economy);
  // The stored world objects of the categories of the mask.
  virtual bool LoadStorage(CentralEconomy& economy, int32_t categoryMask,
                           EconomyStorageRestore& counted);
  // The debug object's autotests: how many are pending, run once.
  virtual int32_t AutotestCount(CentralEconomy& economy);
  virtual void RunAutotests(CentralEconomy& economy);
  // The clean-up of objects outside the map and of damaged ones.
  virtual void RemoveOutsideMap(CentralEconomy& economy, int32_t margin);
  virtual void RemoveDamaged(CentralEconomy& economy, float damage);
};

// The default rows.
IEconomyStartupSteps& TheEconomyStartupSteps();
