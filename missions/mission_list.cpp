#include "missions/mission_list.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/fileserver/unchanged_files_scope.h"
#include "banks/streams/file_helpers.h"
#include "banks/stringtable/stringtable_loader.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "missions/mission_location.h"
#include "missions/mission_text.h"
#include "missions/progress.h"
#include "missions/quoted_value.h"
#include "platform/path_resolver.h"

namespace {

constexpr const char* kHeaderStringTable = "Mission";
constexpr float kHeaderStringTablePriority = 2.0f;
constexpr const char* kBriefingStringTable = "Temporary";
constexpr float kBriefingStringTablePriority = 10.0f;
constexpr int32_t kListProgressDrawDelayMs = 250;
// The longest file name a mission folder's header reads.
constexpr const char* kLongestHeaderFile = "\\description.ext";

bool AddonLoaded(const RString& name) {
  const ParamEntryPtr patches = GlobalConfig().FindEntry("CfgPatches");
  return patches && patches->IsClass() && patches->FindEntry(name.CStr());
}

// The member's "condition": every addon it names must be loaded; a number
// (or anything else) sets no condition.
bool ConditionMet(const ParamEntry& member) {
  const ParamEntryPtr condition = member.FindEntry("condition");
  if (!condition) return true;
  if (condition->IsTextValue()) return AddonLoaded(condition->GetValueText());
  if (!condition->IsArray()) return true;
  const int size = condition->GetSize();
  if (size > kMaxListedMembers) {
    LstF("%s: more than %d items, the rest are refused", condition->GetContext().CStr(),
         kMaxListedMembers);
  }
  bool met = true;
  for (int i = 0; i < size && i < kMaxListedMembers; ++i) {
    if (!AddonLoaded(condition->GetItem(i).GetValue())) met = false;
  }
  return met;
}

RString EntryText(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry ? entry->GetValueText() : RString();
}

void ReadHeader(const ParamEntry& header, MissionListEntry& entry) {
  const auto readInt = [&](const char* name, int32_t& field) {
    if (const ParamEntryPtr value = header.FindEntry(name)) field = value->GetInt();
  };
  if (const ParamEntryPtr gameType = header.FindEntry("gameType")) {
    entry.gameType = gameType->GetValueText().CStr();
  }
  readInt("minPlayers", entry.minPlayers);
  readInt("maxPlayers", entry.maxPlayers);
  readInt("bandwidthPerClient", entry.bandwidthPerClient);
  readInt("playerCountMultipleOf", entry.playerCountMultipleOf);
}

void ReadDescription(const std::string& path, MissionListEntry& entry) {
  // The parse answers an absent file itself, without a line.
  ParamFile description;
  // Expressions of the file are evaluated in a namespace of their own.
  const Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), RString());
  description.Parse(path.c_str(), nullptr, nullptr, space.Get());
  const ParamEntryPtr header = description.FindEntry("Header");
  if (header && header->IsClass()) ReadHeader(*header, entry);
}

// The names a mission folder on disk holds, as the lookup batch's listing
// of it tells them: a name it lacks needs no probe through the file layers.
// A folder inside a bank, or one the listings do not hold, may hold any.
class MissionFolderNames {
 public:
  enum Name { kTableBinarized, kTableXml, kTableText, kOverviewInLanguage, kOverview, kNameCount };

  // Any name.
  MissionFolderNames() { mayHold_.fill(true); }
  MissionFolderNames(const std::string& directory, const std::string& language) {
    mayHold_.fill(true);
    if (FindBankByPrefix((directory + "\\").c_str()) != nullptr) return;
    // The description is read anyway; looking it up first has the batch
    // find the folder.
    if (!platform::DiskPaths().Lookup(directory + kLongestHeaderFile)) return;
    const std::string inLanguage = "overview." + language + ".html";
    const std::array<std::string_view, kNameCount> names = {
        "stringtable.bin", "stringtable.xml", "stringtable.csv", inLanguage, "overview.html"};
    std::array<platform::DiskPresence, kNameCount> presence;
    platform::DiskPaths().PresenceInRecentFolder(directory, names, presence);
    for (size_t i = 0; i < kNameCount; ++i) {
      mayHold_[i] = presence[i] != platform::DiskPresence::Absent;
    }
  }
  bool MayHold(Name name) const { return mayHold_[name]; }
  // In any of its three forms.
  bool MayHoldTable() const {
    return MayHold(kTableBinarized) || MayHold(kTableXml) || MayHold(kTableText);
  }

 private:
  std::array<bool, kNameCount> mayHold_;
};

// The overview page in the current language first, then the plain one.
std::string FindOverviewFileIn(const std::string& directory, const std::string& language,
                               const MissionFolderNames& names) {
  if (!language.empty() && names.MayHold(MissionFolderNames::kOverviewInLanguage)) {
    const std::string localized = directory + "overview." + language + ".html";
    if (FileExists(localized.c_str())) return localized;
  }
  if (names.MayHold(MissionFolderNames::kOverview)) {
    const std::string plain = directory + "overview.html";
    if (FileExists(plain.c_str())) return plain;
  }
  return std::string();
}

// Opens a mission's file for reading; false when it does not exist. A file
// on disk is probed by the open itself, which the reading needs anyway; a
// bank's entry is looked up in the bank's table first, as its reading would
// otherwise note the name in the bank's access log.
bool OpenMissionFile(const std::string& path, QIFStreamB& in) {
  if (FindBankByPrefix(path.c_str()) != nullptr && !FileExists(path.c_str())) return false;
  in.AutoOpen(path.c_str());
  return !in.IsFail();
}

struct MissionFileWindow {
  char bytes[kQuotedValueWindow];
  size_t size = 0;
};

// The briefing texts of a binarized "Mission" >> "Intel".
const ParamEntry* BinarizedIntel(const ParamFile& mission) {
  const ParamEntryPtr missionClass = mission.FindEntry("Mission");
  if (!missionClass || !missionClass->IsClass()) return nullptr;
  const ParamEntryPtr intel = missionClass->FindEntry("Intel");
  if (!intel || !intel->IsClass()) return nullptr;
  return intel.GetPointer();
}

// A mission file's first window, read once: the quick scan looks only at
// it, and the binarized reader (from the start again) gets only a file that
// begins with the binarized signature, which it refuses any other. True
// when the file loaded as binarized.
bool ReadMissionFileWindow(QIFStreamB& in, MissionFileWindow& window,
                           std::optional<ParamFile>& mission) {
  // No more than the file holds: a read past its end fills the rest.
  const uint64_t size = in.GetDataSize();
  const uint64_t held = size > in.Tell() ? size - in.Tell() : 0;
  const size_t wanted = held < sizeof window.bytes ? static_cast<size_t>(held) : sizeof window.bytes;
  window.size = static_cast<size_t>(in.Read(window.bytes, wanted));
  constexpr char kBinarizedSignature[4] = {'\0', 'r', 'a', 'P'};
  if (window.size < sizeof kBinarizedSignature ||
      std::memcmp(window.bytes, kBinarizedSignature, sizeof kBinarizedSignature) != 0) {
    return false;
  }
  in.Seek(0);
  // Made only for a binarized file: most are text.
  mission.emplace();
  return mission->LoadBinStream(in) == LSOK;
}

void ReadMissionFile(const std::string& directory, MissionListEntry& entry) {
  const std::string path = directory + "\\mission.sqm";
  // One open and one read of the window serve both forms.
  QIFStreamB in;
  if (!OpenMissionFile(path, in)) return;
  MissionFileWindow window;
  std::optional<ParamFile> mission;
  if (ReadMissionFileWindow(in, window, mission)) {
    if (const ParamEntry* intel = BinarizedIntel(*mission)) {
      const RString name = EntryText(*intel, "briefingName");
      if (!name.IsEmpty()) entry.displayName = LocalizeMissionText(name.CStr(), directory);
      const RString description = EntryText(*intel, "briefingDescription");
      if (!description.IsEmpty()) {
        entry.description = LocalizeMissionText(description.CStr(), directory);
      }
    }
    return;
  }
  const std::string name = ReadQuotedValueIn(window.bytes, window.size, "briefingName", 12);
  if (!name.empty()) entry.displayName = LocalizeMissionText(name, directory);
  const std::string description =
      ReadQuotedValueIn(window.bytes, window.size, "briefingDescription", 19);
  if (!description.empty()) entry.description = LocalizeMissionText(description, directory);
}

std::string LastPathPart(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The briefing name of a mission file already opened as a stream, when
// it is not binarized.
void ScanBriefingName(QIStream& in, const std::string& path, LocalizedString& result) {
  const std::string name = ReadQuotedValue(in, "briefingName", 12);
  if (!name.empty()) result = LocalizeMissionText(name, path);
}

bool BinarizedBriefingName(const ParamFile& mission, const std::string& path,
                           LocalizedString& result) {
  const ParamEntry* const intel = BinarizedIntel(mission);
  if (intel == nullptr) return true;
  if (const ParamEntryPtr name = intel->FindEntry("briefingName")) {
    result = LocalizeMissionText(name->GetValueText().CStr(), path);
  }
  return true;
}

void ReadFolderBriefingName(const std::string& path, LocalizedString& result) {
  LoadStringtable(kBriefingStringTable, (path + "\\stringtable.csv").c_str(),
                  kBriefingStringTablePriority, true);
  QIFStreamB in;
  if (!OpenMissionFile(path + "\\mission.sqm", in)) return;
  MissionFileWindow window;
  std::optional<ParamFile> mission;
  if (ReadMissionFileWindow(in, window, mission)) {
    BinarizedBriefingName(*mission, path, result);
    return;
  }
  const std::string name = ReadQuotedValueIn(window.bytes, window.size, "briefingName", 12);
  if (!name.empty()) result = LocalizeMissionText(name, path);
}

void ReadBankBriefingName(const std::string& path, LocalizedString& result) {
  const Ref<QFBank> bank = new QFBank();
  if (!bank->OpenBankFile(path.c_str(), nullptr, nullptr) || bank->HasFailed()) return;
  if (bank->FileExists("stringtable.csv")) {
    LoadStringtableForBank(kBriefingStringTable, *bank, "stringtable.csv",
                           kBriefingStringTablePriority, true);
  }
  if (!bank->FileExists("mission.sqm")) return;
  ParamFile mission;
  if (mission.ParseBinBank(*bank, "mission.sqm")) {
    BinarizedBriefingName(mission, path, result);
    return;
  }
  QIStreamDataSource in;
  OpenInBank(in, *bank, "mission.sqm");
  ScanBriefingName(in, path, result);
}

}  // namespace

void EnumerateMPMissions(MissionList& list) {
  const std::unique_ptr<Progress> progress = CreateProgressWithTitle(
      true, LocalizeStringByName("STR_LOAD_WORLD").CStr(), "%s", false, kListProgressDrawDelayMs, 0);
  list.clear();
  const ParamEntryPtr missions = GlobalConfig().FindEntry("CfgMissions");
  const ParamEntryPtr multiplayer =
      missions && missions->IsClass() ? missions->FindEntry("MPMissions") : ParamEntryPtr();
  if (multiplayer && multiplayer->IsClass()) {
    const int count = multiplayer->GetEntryCount();
    if (count > kMaxListedMembers) {
      LstF("%s: more than %d members, the rest are refused", multiplayer->GetContext().CStr(),
           kMaxListedMembers);
    }
    for (int i = 0; i < count && i < kMaxListedMembers; ++i) {
      const ParamEntryPtr member = multiplayer->GetEntryByIndex(i);
      if (!member || !member->IsClass() || !ConditionMet(*member)) continue;
      const ParamEntryPtr directoryEntry = member->FindEntry("directory");
      if (!directoryEntry) LstF("No entry '%s'.", member->GetContext("directory").CStr());
      const std::string directory =
          directoryEntry ? directoryEntry->GetValueText().CStr() : std::string();
      const size_t dot = directory.rfind('.');
      if (dot == std::string::npos) continue;
      AddMissionEntry(member->GetName().CStr() + directory.substr(dot), directory,
                      kConfiguredMissionPlacement, list, member.GetPointer());
    }
  }
  if (progress) progress->Finish();
}

void AddMissionEntry(const std::string& name, const std::string& directory, int32_t placement,
                     MissionList& list, const ParamEntry* missionClass) {
  MissionListEntry entry;
  entry.placement = placement;
  entry.displayName.text = RString(name.c_str());
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return;
  if (directory.size() + std::char_traits<char>::length(kLongestHeaderFile) >
      kMaxMissionPathLength) {
    LstF("Mission %s refused: the path of its folder is longer than %zu characters",
         name.c_str(), kMaxMissionPathLength);
    return;
  }
  entry.missionName = name.substr(0, dot);
  entry.worldName = name.substr(dot + 1);
  // Nothing is written while the header is read: its probes and reads take
  // the disk's change reports once, here, and each file is checked on disk
  // once however many layers probe and open it.
  const platform::DiskLookupBatch lookups(platform::DiskPaths());
  const UnchangedFilesScope unchanged;
  const std::string language = CurrentLanguage().CStr();
  const MissionFolderNames names(directory, language);
  // A mission without a readable table is never localized by the previous
  // one's.
  if (!names.MayHoldTable() ||
      !LoadStringtable(kHeaderStringTable, (directory + "\\stringtable.csv").c_str(),
                       kHeaderStringTablePriority, true)) {
    UnloadStringtable(kHeaderStringTable);
  }
  ReadDescription(directory + "\\description.ext", entry);
  entry.overviewFile = FindOverviewFileIn(directory + "\\", language, names);
  ReadMissionFile(directory, entry);
  if (missionClass != nullptr) {
    if (const ParamEntryPtr briefing = missionClass->FindEntry("briefingName")) {
      entry.displayName = LocalizeMissionText(briefing->GetValueText().CStr(), directory);
    }
  }
  list.push_back(std::move(entry));
}

LocalizedString FindMissionBriefingName(const std::string& path) {
  return ReadMissionBriefingName(!FileExistsOnDisk((path + ".pbo").c_str()), path);
}

std::string FindMissionBriefingNameText(const std::string& path) {
  return FindMissionBriefingName(path).Get().CStr();
}

LocalizedString ReadMissionBriefingName(bool isFolder, const std::string& path) {
  LocalizedString result;
  result.text = RString(LastPathPart(path).c_str());
  if (path.size() + std::char_traits<char>::length(kLongestHeaderFile) > kMaxMissionPathLength) {
    LstF("Mission path refused: longer than %zu characters", kMaxMissionPathLength);
    return result;
  }
  const platform::DiskLookupBatch lookups(platform::DiskPaths());
  const UnchangedFilesScope unchanged;
  if (isFolder) {
    ReadFolderBriefingName(path, result);
  } else {
    ReadBankBriefingName(path, result);
  }
  UnloadStringtable(kBriefingStringTable);
  return result;
}

std::string FindOverviewFile(const std::string& directory) {
  // Without a folder of a lookup batch every name is probed.
  return FindOverviewFileIn(directory, CurrentLanguage().CStr(), MissionFolderNames());
}
