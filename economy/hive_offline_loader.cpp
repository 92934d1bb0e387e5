/*
 * Reads the economy's data from four XML files of the current mission. The constructor resolves
 * the paths once, and each load step parses its own file afresh into a local document, so no
 * parsed XML is kept between calls. The results go into shared state: Connect fills the back-end
 * part of the central settings, while the other steps write into the one CentralEconomy, which
 * therefore has to exist before LoadInit or LoadTypes is called.
 */
#include "economy/hive_offline_loader.h"

#include <tinyxml.h>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_variables.h"
#include "economy/log_with_flags.h"
#include "economy/mission_paths.h"
#include "economy/offline_economy_files.h"
#include "economy/xml_readers.h"
#include "economy/xml_value_warnings.h"

namespace {

// The order has to match the File enum, because the constructor fills paths_ by position and Path
// indexes it by enum value: kEvents is 2, so entry 2 must be events.xml.
constexpr std::array<const char*, 4> kFileNames = {"db\\economy.xml", "db\\globals.xml",
                                                   "db\\events.xml", "db\\types.xml"};

// The line of a file that cannot be used; what names the data differs.
// The file as lines show it: where it lies on disk, also when it is
// missing (the look-up's path then leaves the missions folder out).
std::string Displayed(const std::string& enginePath, const char* name) {
  if (enginePath.starts_with(kMissionsPrefix)) return MissionDisplayPath(enginePath);
  return MissionDisplayPath(std::string(kMissionsPrefix) + MissionRelativePath(name));
}

void ReportUnreadable(const char* what, const std::string& enginePath, const char* name) {
  const std::string path = Displayed(enginePath, name);
  LstF("[misson][db][offline] warning :: failed to read %s data file (%s)", what, path.c_str());
  LogWithFlags(1, "[misson][db][offline] warning :: failed to read %s data file (%s)", what,
               path.c_str());
}

}  // namespace

// The paths stay as resolved here; a loader kept across a change of mission would still read the
// old mission's files.
HiveOfflineLoader::HiveOfflineLoader() {
  for (size_t i = 0; i < paths_.size(); ++i) paths_[i] = OpenMissionFile(kFileNames[i], false).path;
}

bool HiveOfflineLoader::Connect(bool) {
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, Path(kEconomy));
  if (root == nullptr) {
    ReportUnreadable("economy settings", Path(kEconomy), kFileNames[0]);
    return false;
  }
  XmlValueWarnings warnings(Path(kEconomy));
  ReadEconomyKindsXml(*root, GetCentralEconomySettings().backend, warnings);
  return true;
}

bool HiveOfflineLoader::LoadInit(bool) {
  // Nothing is rolled back: when globals.xml fails, the events already read stay in the economy
  // and types.xml is not opened.
  return LoadEvents() && LoadGlobals() && LoadTypes();
}

bool HiveOfflineLoader::LoadEvents() {
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, Path(kEvents));
  CentralEconomy* const economy = CentralEconomy::Get();
  // Without an economy there is nowhere to put the events, so this step fails with the same line
  // as for a file that cannot be read.
  if (root == nullptr || economy == nullptr) {
    ReportUnreadable("dynamic events", Path(kEvents), kFileNames[2]);
    return false;
  }
  DynamicEvents& events = economy->Events();
  {
    XmlValueWarnings warnings(Path(kEvents));
    ReadEventsXml(*root, events, warnings);
  }
  events.MarkEventClasses(economy->ClassHierarchy());
  events.ChainEvents();
  LogWithFlags(1, "  Loaded properly: %d dynamic events %d total types %d total positions",
               events.TypeCount(), events.CountChildren(), events.CountPositions());
  return true;
}

bool HiveOfflineLoader::LoadGlobals() {
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, Path(kGlobals));
  if (root == nullptr || CentralEconomy::Get() == nullptr) {
    ReportUnreadable("global variables", Path(kGlobals), kFileNames[1]);
    return false;
  }
  // The variables live only in this local set, which is gone on return; a further consumer of
  // globals has to be called from this method.
  EconomyVariables globals;
  {
    XmlValueWarnings warnings(Path(kGlobals));
    ReadGlobalsXml(*root, globals, warnings);
  }
  CentralEconomy::Get()->ReadCleanupGlobals(globals);
  CentralEconomy::ReadQueueTimeSameServer(GetCentralEconomySettings(), globals);
  // The offline files reach only the primary spawners; the back end's
  // initial data also reaches the secondary ones.
  CentralEconomy::Get()->Events().ReadSpawnerGlobals(globals, false);
  return true;
}

// Runs as the last part of LoadInit and also alone; it reads into the class hierarchy already in
// place.
bool HiveOfflineLoader::LoadTypes() {
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, Path(kTypes));
  if (root == nullptr || CentralEconomy::Get() == nullptr) {
    ReportUnreadable("spawnable types", Path(kTypes), kFileNames[3]);
    return false;
  }
  XmlValueWarnings warnings(Path(kTypes));
  ReadTypesXml(*root, CentralEconomy::Get()->ClassHierarchy(), warnings);
  return true;
}
