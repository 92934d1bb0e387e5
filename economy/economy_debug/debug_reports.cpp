// The "log" reports and "observe" files of the autotests: text lists of the
// economy's setup, CSV tables of its counts and daily CSV observations, all
// in the report category's folder tree.

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_hive.h"
#include "economy/event_spawner.h"
#include "economy/infected_spawner.h"
#include "economy/infected_zone.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/name_table.h"
#include "economy/report_text.h"
#include "economy/storage_category.h"
#include "economy/storage_text_files.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace debug_reports {

constexpr int32_t kReportCategory = 16;
constexpr const char* kCrLf = "\r\n";


// Reports end their lines with CR LF whatever the platform, so the text is built here with
// explicit endings instead of relying on a file's text mode.
void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out += kCrLf;
}

// Answers a reference, so a type without a class record needs a string that outlives the call: the
// static empty one. That also keeps the c_str() pointers taken from the result valid.
const std::string& TypeName(const WRStatItem& type) {
  static const std::string kNone;
  return type.economyClass != nullptr ? type.economyClass->name : kNone;
}

// The type's category: the class record's in data mode, its own in
// area-flag mode.
int32_t CategoryOf(const WRStatItem& type, bool areaFlagMode) {
  if (areaFlagMode || type.economyClass == nullptr) return type.category;
  return type.economyClass->category;
}

void ListTitled(std::string& out, const char* title, const WRNameTable& table) {
  AppendLine(out, title);
  AppendLine(out, "");
  table.WriteText(out);
}

// The four-digit number is the class's index in the economy. A class without a parent leaves
// nothing after the colon.
void ClassSetup(std::string& out, const CentralEconomy& economy) {
  AppendLine(out, "Class Setup");
  AppendLine(out, "");
  AppendFormat(out, "count=%d\r\n", economy.ClassCount());
  AppendLine(out, "");
  for (int32_t i = 0; i < economy.ClassCount(); ++i) {
    const WRClass* const record = economy.GetClass(i);
    const char* const parent = record->parent != nullptr ? record->parent->name.c_str() : "";
    AppendFormat(out, "%04d %s : %s\r\n", i, record->name.c_str(), parent);
  }
}

void StorageLines(std::string& out, CentralEconomy& economy) {
  AppendLine(out, "Class,Parent,StorageCategory");
  for (int32_t i = 0; i < economy.ClassCount(); ++i) {
    const WRClass* const record = economy.GetClass(i);
    const std::string name = record->name.empty() ? "_root" : record->name;
    const WRClass* const parent = record->parent;
    // "_root" covers three cases: no parent, the economy's root class as parent, and a parent with
    // an empty name. The column is therefore never blank.
    const std::string parentName =
        parent == nullptr || parent == economy.RootClass() || parent->name.empty() ? "_root"
                                                                                    : parent->name;
    // The range is checked before the lookup, so a class whose category is negative or beyond the
    // count gets an empty third column instead of a failed search.
    const WRStorageCategory* const category =
        record->storageCategory >= 0 && record->storageCategory < WRStorageCategory::kCount
            ? economy.FindStorageCategory(record->storageCategory)
            : nullptr;
    AppendFormat(out, "%s,%s,%s\r\n", name.c_str(), parentName.c_str(),
                 category != nullptr ? category->name.c_str() : "");
  }
}

// Walks all types once for each category name. A type whose category lies outside the name table
// is therefore listed nowhere.
void CategorySetup(std::string& out, CentralEconomy& economy, bool areaFlagMode) {
  AppendLine(out, "Category List");
  const WRNameTable& names = economy.CategoryNames();
  for (int32_t i = 0; i < names.Count(); ++i) {
    AppendFormat(out, "  [%d] %s\r\n", i, names.Name(i).c_str());
    // The numbering starts again under each category, so the last number plus one is that
    // category's type count.
    int32_t number = 0;
    economy.ClassHierarchy().ForEachType([&](const WRStatItem& type) {
      if (CategoryOf(type, areaFlagMode) == i)
        AppendFormat(out, " %04d %s\r\n", number++, TypeName(type).c_str());
    });
  }
}

void TagSetup(std::string& out, CentralEconomy& economy) {
  AppendLine(out, "Tag List");
  const WRNameTable& names = economy.TagNames();
  for (int32_t i = 0; i < names.Count(); ++i) {
    AppendFormat(out, "  [%d] %s\r\n", i, names.Name(i).c_str());
    int32_t number = 0;
    economy.ClassHierarchy().ForEachType([&](const WRStatItem& type) {
      // Tags are indices into the name table. A type with tags 0 and 2 is listed under both
      // headings, with a separate number in each.
      if (std::find(type.tags.begin(), type.tags.end(), i) != type.tags.end())
        AppendFormat(out, " %04d %s\r\n", number++, TypeName(type).c_str());
    });
  }
}

void AreaFlagSetup(std::string& out, CentralEconomy& economy, bool areaFlagMode) {
  AppendLine(out, "Area Flags List");
  AppendLine(out, "Classes with [Area Flags]");
  AppendLine(out, "");
  const WRClassHierarchy& types = economy.ClassHierarchy();
  for (int32_t bit = 0; bit < 32; ++bit) {
    // The shift is made on an unsigned one so that bit 31 is well defined. The value is printed
    // signed: bit 5 shows 32, bit 31 shows -2147483648.
    const uint32_t mask = 1u << bit;
    AppendLine(out, "");
    AppendFormat(out, "  [%d] flag:%d, value:%d\r\n", bit, bit, static_cast<int32_t>(mask));
    int32_t number = 0;
    types.ForEachType([&](const WRStatItem& type) {
      const auto has = [mask](int32_t flags) { return (static_cast<uint32_t>(flags) & mask) != 0; };
      // The pointer stays usable through the lambda because TypeName answers a reference and not a
      // temporary string.
      const char* const name = TypeName(type).c_str();
      if (areaFlagMode) {
        if (has(type.areaFlags)) AppendFormat(out, " %04d %s\r\n", number++, name);
        return;
      }
      // Usage and value flags are tested apart, so a type that has the bit in both appears twice
      // under the heading and takes two numbers.
      if (has(type.usageFlags)) AppendFormat(out, " %04d %s\r\n", number++, name);
      if (has(type.valueFlags)) AppendFormat(out, " %04d %s\r\n", number++, name);
    });
  }
  AppendLine(out, "");
  AppendLine(out, "Classes without [Area Flags]");
  AppendLine(out, "");
  int32_t number = 0;
  types.ForEachType([&](const WRStatItem& type) {
    // In area-flag mode this compares the whole number, not single bits: a type with flags 5 is
    // listed under bits 0 and 2 above and here as well, while one with 256 is left out here. In
    // data mode both flag sets must be zero.
    const bool without = areaFlagMode ? type.areaFlags < 256
                                      : type.usageFlags == 0 && type.valueFlags == 0;
    if (without) AppendFormat(out, " %04d %s\r\n", number++, TypeName(type).c_str());
  });
}

void CraftedSetup(std::string& out, CentralEconomy& economy) {
  AppendLine(out, "Crafted Loot List");
  AppendLine(out, "");
  int32_t number = 0;
  economy.ClassHierarchy().ForEachType([&](const WRStatItem& type) {
    // The crafted mark is read from the class record, so a type without a record can't be listed.
    if (type.economyClass != nullptr && (type.economyClass->flags & WRClass::kCrafted) != 0)
      AppendFormat(out, " %04d %s\r\n", number++, TypeName(type).c_str());
  });
}

// False until every event has finished its count.
bool InfectedZones(std::string& out, CentralEconomy& economy) {
  DynamicEvents& events = economy.Events();
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    // Every event is checked, not just the infected ones, and before the first append. A false
    // answer thus leaves the text untouched.
    if (!events.Type(i).countComplete) return false;
  }
  AppendLine(out, "Infected Zone");
  AppendLine(out, "");
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    const WRSpawner* const spawner = events.Type(i).primarySpawner.get();
    // The category check is what makes the static_cast valid. Events without a primary spawner, or
    // with one of another category, are skipped.
    if (spawner != nullptr && spawner->Category() == EventCategory::kInfected)
      static_cast<const WRSpawnerZombies*>(spawner)->WriteZoneReport(out);
  }
  return true;
}

// The place lines are appended under this header, so the order of columns here and the order in
// which WritePlaceLines writes its figures have to change together.
constexpr const char* kEconomyHeader =
    "Class,Nominal,Total,Map,Cargo,Attachment,Player,Infected,Animal,Vehicle";

// The local date ("%Y_%m_%d") and time ("%H:%M:%S") of the clock.
std::string LocalDate(std::time_t now) {
  std::tm local{};
  // The fallback has the same shape as a real date, so the file name built from it keeps its form
  // when the clock value can't be converted.
  if (!platform::LocalTime(now, local)) return "0000_00_00";
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y_%m_%d", &local);
  return std::string(text, length);
}

std::string LocalClockTime(std::time_t now) {
  std::tm local{};
  if (!platform::LocalTime(now, local)) return "00:00:00";
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace debug_reports

bool IsReportFileName(std::string_view name) {
  // The dot is an allowed character, so "." and ".." have to be refused by name. The limit of 128
  // applies to the bare name, before a date is added to it.
  if (name.empty() || name == "." || name == ".." || name.size() > 128) return false;
  for (const char c : name) {
    // Explicit ranges keep the answer independent of the locale. Neither '/' nor '\' nor ':' is in
    // the set, so an accepted name such as "zone_1.a" stays a single path component.
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// Each branch picks the file name and extension and fills the text; one call at the end writes it.
// False means that nothing was written and the report should be tried again. An unknown report
// name answers true, as waiting would not help it.
bool EconomyDebug::WriteLogReport(CentralEconomy& economy, const AutoTest& node) const {
  using namespace debug_reports;
  const std::string& report = node.name;
  const bool areaFlagMode = economy.Loot().DataMode() == EconomyDataMode::kAreaFlags;
  const bool separateData = TheEconomyHive().SeparateData();
  std::string text;
  const char* file = nullptr;
  const char* extension = "txt";
  // Stays -1 for reports without a number. The economy, respawn and infected zone reports pass the
  // node's execution count instead.
  int32_t index = -1;
  if (report == "economy" || report == "economy_respawn" || report == "respawn_queue") {
    // Checked before any text is built, so the attempt costs nothing while the economy is not
    // ready.
    if (!economy.IsReady()) return false;
    extension = "csv";
    if (report == "respawn_queue") {
      file = "respawn_queue";
      AppendLine(text, "Class,Nominal,Count,Total,Delay,Restock");
      economy.ClassHierarchy().WriteRestockLines(text);
    } else {
      // Points into the node's own name, which outlives the write below. The name has already
      // matched a literal, so no free text from a script gets into the file name.
      file = report.c_str();
      index = node.executions;
      AppendLine(text, kEconomyHeader);
      economy.ClassHierarchy().WritePlaceLines(text, report == "economy_respawn", separateData);
    }
  } else if (report == "storage") {
    file = "storagecategory";
    extension = "csv";
    StorageLines(text, economy);
  } else if (report == "class") {
    file = "list_class";
    ClassSetup(text, economy);
  } else if (report == "category") {
    file = "list_category";
    ListTitled(text, "Category List", economy.CategoryNames());
  } else if (report == "tag") {
    file = "list_tag";
    ListTitled(text, "Tag List", economy.TagNames());
  } else if (report == "proxy") {
    file = "list_proxy";
    ListTitled(text, "Proxy List", economy.Loot().ProxyModelNames());
  } else if (report == "container") {
    file = "list_container";
    ListTitled(text, "Container List", economy.Loot().LocationNames());
  } else if (report == "group") {
    file = "list_group";
    ListTitled(text, "Group List", economy.Loot().GroupNames());
  } else if (report == "s_category") {
    file = "setup_category";
    CategorySetup(text, economy, areaFlagMode);
  } else if (report == "s_tag") {
    file = "setup_tag";
    TagSetup(text, economy);
  } else if (report == "s_areaflags") {
    file = "setup_areaflags";
    AreaFlagSetup(text, economy, areaFlagMode);
  } else if (report == "s_crafted") {
    file = "setup_crafted";
    CraftedSetup(text, economy);
  } else if (report == "map_group" || report == "map_complete") {
    extension = "csv";
    file = report.c_str();
    if (report == "map_group") {
      economy.Loot().WriteMapGroupReport(text);
    } else {
      economy.Loot().WriteMapCompleteReport(text);
    }
  } else if (report == "infected_zone") {
    file = "infected_zone";
    index = node.executions;
    if (!InfectedZones(text, economy)) return false;
  } else {
    return true;
  }
  const WRStorageCategory* const reports = economy.FindStorageCategory(kReportCategory);
  // Without the report category the text is dropped, yet the report still counts as done and is
  // not asked for again.
  if (reports != nullptr) WriteStorageTextFile(*reports, "log", file, extension, index, text);
  return true;
}

// Adds one line to the day's file for a type or an infected event. False is answered only while
// the economy is not ready; an unknown target, a refused name or a file that won't open answers
// true, so the line is skipped and not retried.
bool EconomyDebug::WriteObservation(CentralEconomy& economy, const AutoTest& node) const {
  using namespace debug_reports;
  const bool type = node.name == "type";
  if (!type && node.name != "infected_zone") return true;
  if (!economy.IsReady()) return false;
  // The target becomes part of a file name further down, so it is checked before it is used for
  // anything else.
  if (!IsReportFileName(node.target)) {
    LogWithFlags(1, "[autotest:Error] Observation name \"%s\" refused: letters, digits, '_', "
                    "'.' and '-' only", node.target.c_str());
    return true;
  }
  std::string header;
  std::string line;
  // Read once for both the line's time and the file's date. Two readings around midnight could put
  // a line of 23:59:59 into the next day's file.
  const std::time_t now = clock ? clock() : platform::CalendarTimeNow();
  const std::string time = LocalClockTime(now);
  if (type) {
    const WRStatItem* const item = economy.ClassHierarchy().FindType(node.target);
    if (item == nullptr) return true;
    // The column titled "Date" holds the time of day, as the date is in the file name. World is
    // the type's count field, and the values below follow this order.
    header = "Date,Total,World,Player,Cargo,Attachment,Vehicle,Infected,Animal";
    AppendFormat(line, "%s,%d,%d,%d,%d,%d,%d,%d,%d", time.c_str(), WRClassHierarchy::Total(*item),
                 item->count, item->player, item->cargo, item->attachment, item->vehicle,
                 item->infected, item->animal);
  } else {
    DynamicEventType* const event = economy.Events().FindType(node.target);
    const WRSpawner* const spawner = event != nullptr ? event->primarySpawner.get() : nullptr;
    // Also guards the cast further down: only a spawner of the infected category is read as
    // WRSpawnerZombies.
    if (spawner == nullptr || spawner->Category() != EventCategory::kInfected) return true;
    // The one count drives the header, the sums and the row, so the columns line up. Three zones
    // give Z00, Z01 and Z02.
    const int32_t zones = spawner->GetZoneCount();
    header = "Date,Total,Players,Respawns";
    for (int32_t z = 0; z < zones; ++z) AppendFormat(header, ",Z%02d", z);
    const auto& infected = static_cast<const WRSpawnerZombies&>(*spawner);
    int32_t alive = 0;
    int32_t players = 0;
    int32_t spawned = 0;
    // Sums come before the row because the totals stand in front of the zones. With 4 and 7 alive
    // in two zones, Total is 11 and the row ends in ",4,7".
    for (int32_t z = 0; z < zones; ++z) {
      const InfectedZone& zone = infected.Zone(z);
      alive += zone.alive;
      players += zone.playersInside;
      spawned += zone.totalSpawned;
    }
    AppendFormat(line, "%s,%d,%d,%d", time.c_str(), alive, players, spawned);
    for (int32_t z = 0; z < zones; ++z) AppendFormat(line, ",%d", infected.Zone(z).alive);
  }
  const WRStorageCategory* const reports = economy.FindStorageCategory(kReportCategory);
  if (reports == nullptr) return true;
  const std::string name = node.target + "_" + LocalDate(now);
  // The file of a new day starts with the header, so each day's file reads
  // on its own.
  const std::string path = StorageTextFilePath(reports->root, "observe", name, "csv", -1);
  const std::optional<std::string> disk = platform::DiskPaths().Resolve(path);
  // Has to be settled before the log is opened, since opening may create the file and the header
  // would then be left out. A path that doesn't resolve counts as new.
  const bool fresh = !disk || !platform::FileExists(*disk);
  StorageTextLog log;
  if (!log.Open(*reports, "observe", name, "csv")) return true;
  if (fresh) log.WriteLine(header);
  log.WriteLine(line);
  log.Close();
  return true;
}
