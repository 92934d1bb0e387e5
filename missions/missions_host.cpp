/*
 * Serves the server's mission cycle: it finds a template's mission, makes it the current one,
 * reads its description and then loads its main part. Find decides the kind of mission for both
 * Locate and LoadDescription, so the two follow the same precedence. LoadDescription has to
 * succeed first: loaded_ records it, and the main load, the start and the init scripts depend on
 * that flag. The built-in empty mission goes through its own host and gets a dummy mission as its
 * main part.
 */
#include "missions/missions_host.h"

#include "app/difficulty.h"
#include "app/frame_functions.h"
#include "banks/streams/file_helpers.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/mission_loading.h"
#include "missions/mission_list.h"
#include "missions/mission_location.h"
#include "missions/save_slots.h"
#include "missions/start_scripts.h"
#include "world/world_mission.h"

namespace {

// Also caps the arrays read below: one of 3,000 items gives its first 1,024, so a mission's file
// cannot grow the description without bound.
constexpr int kMaxParamsClasses = 1024;

// Each level must exist and be a class. A miss at any level gives an empty entry, which tests
// false, so callers see one kind of "not configured".
ParamEntryPtr ConfiguredMissionClass(const std::string& name) {
  const ParamEntryPtr missions = GlobalConfig().FindEntry("CfgMissions");
  if (!missions || !missions->IsClass()) return {};
  const ParamEntryPtr multiplayer = missions->FindEntry("MPMissions");
  if (!multiplayer || !multiplayer->IsClass()) return {};
  ParamEntryPtr found = multiplayer->FindEntry(name.c_str());
  if (!found || !found->IsClass()) return {};
  return found;
}

std::vector<float> Floats(const ParamEntry& array) {
  std::vector<float> values;
  const int count = std::min(array.GetSize(), kMaxParamsClasses);
  for (int i = 0; i < count; ++i) values.push_back(array.GetItem(i).GetFloat());
  return values;
}

std::vector<std::string> Texts(const ParamEntry& array) {
  std::vector<std::string> texts;
  const int count = std::min(array.GetSize(), kMaxParamsClasses);
  for (int i = 0; i < count; ++i) texts.emplace_back(array.GetItem(i).GetValue().CStr());
  return texts;
}

// The callback runs only for an entry that exists, so a field whose entry is absent keeps its
// default.
template <typename Read>
void IfEntry(const ParamEntry& owner, const char* name, Read read) {
  if (const ParamEntryPtr entry = owner.FindEntry(name)) read(*entry);
}

// An entry of the right name that is no array is skipped as if absent, because the readers index
// its items.
void IfArray(const ParamEntry& owner, const char* name, auto read) {
  if (const ParamEntryPtr entry = owner.FindEntry(name); entry && entry->IsArray()) read(*entry);
}

}  // namespace

// Builds a fresh description in which absent members stay at their defaults. "Header" and "Params"
// are looked into only when they are classes.
MissionDescription ReadMissionDescription(const ParamFile& file) {
  MissionDescription description;
  if (const ParamEntryPtr header = file.FindEntry("Header"); header && header->IsClass()) {
    IfEntry(*header, "gameType",
            [&](const ParamEntry& e) { description.gameType = e.GetValueText().CStr(); });
    IfEntry(*header, "maxPlayers",
            [&](const ParamEntry& e) { description.maxPlayers = e.GetInt(); });
  }
  IfEntry(file, "titleParam1",
          [&](const ParamEntry& e) { description.titleParam1 = e.GetValueText().CStr(); });
  IfArray(file, "valuesParam1", [&](const ParamEntry& e) { description.valuesParam1 = Floats(e); });
  IfArray(file, "textsParam1", [&](const ParamEntry& e) { description.textsParam1 = Texts(e); });
  IfEntry(file, "defValueParam1",
          [&](const ParamEntry& e) { description.defValueParam1 = e.GetFloat(); });
  IfEntry(file, "titleParam2",
          [&](const ParamEntry& e) { description.titleParam2 = e.GetValueText().CStr(); });
  IfArray(file, "valuesParam2", [&](const ParamEntry& e) { description.valuesParam2 = Floats(e); });
  IfArray(file, "textsParam2", [&](const ParamEntry& e) { description.textsParam2 = Texts(e); });
  IfEntry(file, "defValueParam2",
          [&](const ParamEntry& e) { description.defValueParam2 = e.GetFloat(); });
  if (const ParamEntryPtr params = file.FindEntry("Params"); params && params->IsClass()) {
    const int count = params->GetEntryCount();
    if (count > kMaxParamsClasses) {
      LstF("%s: more than %d members, the rest are refused", params->GetContext().CStr(),
           kMaxParamsClasses);
    }
    // The limit counts all members, not just classes: of 1,030 members the last six are not read,
    // even if they are classes and some earlier ones are not.
    for (int i = 0; i < count && i < kMaxParamsClasses; ++i) {
      const ParamEntryPtr param = params->GetEntryByIndex(i);
      if (!param->IsClass()) continue;
      MissionParamDescription read;
      read.name = param->GetName().CStr();
      IfEntry(*param, "title", [&](const ParamEntry& e) { read.title = e.GetValueText().CStr(); });
      IfArray(*param, "values", [&](const ParamEntry& e) { read.values = Floats(e); });
      IfArray(*param, "texts", [&](const ParamEntry& e) { read.texts = Texts(e); });
      IfEntry(*param, "default", [&](const ParamEntry& e) { read.defaultValue = e.GetFloat(); });
      description.params.push_back(std::move(read));
    }
  }
  IfArray(file, "disableChannels", [&](const ParamEntry& e) {
    for (const float channel : Floats(e)) {
      // Channels arrive as floats and lose their fraction: 3.7 becomes 3.
      description.disableChannels.push_back(static_cast<int32_t>(channel));
    }
  });
  IfEntry(file, "disabledAI", [&](const ParamEntry& e) { description.disabledAI = e.GetInt() != 0; });
  IfEntry(file, "aiKills", [&](const ParamEntry& e) { description.aiKills = e.GetInt() != 0; });
  IfEntry(file, "destroyDisconnected",
          [&](const ParamEntry& e) { description.destroyDisconnected = e.GetInt() != 0; });
  return description;
}

MissionsHost::MissionsHost(const DifficultySettings& difficulties) : builtIn_(difficulties) {}

MissionsHost::MissionsHost() : MissionsHost(TheDifficultySettings()) {}

// The order of the tests is the precedence: a configured class wins over a bank, a bank over a
// folder, and a folder over the built-in mission. The names are checked before anything else
// because they become part of disk paths. For "duel" on "isle" the disk tests look for
// "duel.isle.pbo", then for a mission file inside "duel.isle", both below the multiplayer
// directory.
MissionsHost::Found MissionsHost::Find(const std::string& name, const std::string& world) const {
  if (name.empty() || world.empty() || !IsSafeMissionName(name) || !IsSafeMissionName(world)) {
    LstF("Mission template refused (a name of at most %zu characters without \"..\", a path "
         "separator or a drive is needed): %s.%s",
         kMaxMissionNameLength, name.c_str(), world.c_str());
    return Found::None;
  }
  // A configured class is matched by name alone; the world plays no part in it.
  if (ConfiguredMissionClass(name)) return Found::Configured;
  const std::string folder = std::string(kMultiplayerMissionsDirectory) + name + "." + world;
  if (FileExistsOnDisk((folder + ".pbo").c_str())) return Found::Bank;
  if (FileExistsOnDisk((folder + "\\mission.sqm").c_str()) ||
      FileExistsOnDisk((folder + "\\mission.sqf").c_str())) {
    return Found::Folder;
  }
  // Tested last, so a real mission of this name replaces the built-in one.
  if (name == kBuiltInEmptyMission) return Found::BuiltIn;
  return Found::None;
}

// A configured mission is reported as a folder, and a mission not found leaves the location at its
// defaults.
MissionLocation MissionsHost::Locate(const std::string& name, const std::string& world) {
  MissionLocation location;
  switch (Find(name, world)) {
    case Found::None:
      break;
    case Found::BuiltIn:
      location.source = MissionSource::BuiltIn;
      break;
    case Found::Bank:
      location.source = MissionSource::Bank;
      // The bank's own name, which the header lists among the addons.
      location.bankName = name + "." + world;
      break;
    case Found::Configured:
    case Found::Folder:
      location.source = MissionSource::Folder;
      break;
  }
  return location;
}

bool MissionsHost::LoadDescription(const std::string& world, const std::string& name,
                                   const std::string& currentName) {
  // All state of the previous selection is dropped before the search, so each failing return below
  // leaves loaded_ false and no earlier description behind.
  loaded_ = false;
  builtInLoaded_ = false;
  bankFile_.clear();
  description_ = MissionDescription{};
  SetCurrentMission(false, std::string(), true);
  // Nothing reads the previous mission's folder once it is forgotten.
  bankMount_.Unmount();
  const Found found = Find(name, world);
  bool selected = false;
  switch (found) {
    case Found::None:
      return false;
    case Found::BuiltIn:
      UnloadMission();
      // The flag kept here tells LoadMainMission later that there are no mission files to load.
      builtInLoaded_ = builtIn_.LoadDescription(world, name, currentName);
      description_ = builtIn_.Description();
      loaded_ = builtInLoaded_;
      return loaded_;
    case Found::Configured:
      // The dereference relies on Find having just seen this class under the same name.
      selected = SelectConfigMission(*ConfiguredMissionClass(name));
      break;
    case Found::Bank: {
      // With "duel" on "isle" and the current name "cur", the bank "mpmissions\duel.isle" is
      // mounted as "mpmissions\cur.isle\". The selection therefore has to use the current name,
      // and the template's own name is set afterwards as the shown one.
      const std::string bank = std::string(kMultiplayerMissionsDirectory) + name + "." + world;
      // The temporary copy: the folder the selection reads is the bank.
      if (!bankMount_.Mount(bank, std::string(kMultiplayerMissionsDirectory) + currentName + "." +
                                      world + "\\")) {
        return false;
      }
      bankFile_ = bank + ".pbo";
      selected = SelectMission(world, currentName, kMultiplayerMissionsDirectory, true);
      if (selected) SetMissionShownName(name);
      break;
    }
    case Found::Folder:
      selected = SelectMission(world, name, kMultiplayerMissionsDirectory, true);
      break;
  }
  // A bank may already be mounted when its selection fails, so it is released here and its file
  // name forgotten; otherwise CurrentBankFile would name a mission that is not selected.
  if (!selected) {
    bankMount_.Unmount();
    bankFile_.clear();
    return false;
  }
  // Needs the selection above, since it reads the current mission's description tree. It replaces
  // the whole description, so serverName can only be set after it.
  ReadDescription();
  description_.serverName = name;
  loaded_ = true;
  return true;
}

void MissionsHost::ReadDescription() {
  description_ = ReadMissionDescription(CurrentMissionDescription());
}

// The result overwrites loaded_: after a failed main load, StartMission answers false and the init
// scripts are skipped until a new LoadDescription succeeds.
bool MissionsHost::LoadMainMission() {
  if (!loaded_) return false;
  if (builtInLoaded_) {
    InstallCurrentMission(std::make_unique<DummyMission>());
    return true;
  }
  loaded_ = ::LoadMainMission();
  return loaded_;
}

// Level and text are both taken before the reset clears them, so each warning is handed over once.
std::string MissionsHost::TakeErrorText(int32_t& level) {
  level = GetMaxWarningLevel();
  std::string text = GetLastWarningMessage();
  ResetWarnings();
  return text;
}

std::vector<MPMissionEntry> MissionsHost::EnumerateMPMissions() {
  MissionList list;
  ::EnumerateMPMissions(list);
  std::vector<MPMissionEntry> entries;
  entries.reserve(list.size());
  for (const MissionListEntry& mission : list) {
    MPMissionEntry entry;
    entry.name = mission.missionName;
    entry.world = mission.worldName;
    // The name is resolved to plain text here, so the entry holds one language's text and no
    // string-table key.
    entry.displayName = mission.displayName.Get().CStr();
    // These are told apart by position alone, so the order must match what the reader of the entry
    // expects.
    entry.values = {mission.placement, mission.minPlayers, mission.maxPlayers,
                    mission.bandwidthPerClient};
    entries.push_back(std::move(entry));
  }
  return entries;
}

void MissionsHost::DeleteSaveGames() {
  ::DeleteSaveGames();
  DeleteWeaponsFile();
}

// Does nothing unless a mission is loaded, so a failed selection or main load runs no scripts.
void MissionsHost::RunStartScripts() {
  if (loaded_) RunMissionInitScripts();
}
