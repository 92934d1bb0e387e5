// The proxy file (proxyexport.bin): the three loot name tables and every
// static group with its containers and points, so that the groups of the
// map's buildings need not be read out of their models at every start.
// Little-endian throughout; strings are an int16 length and their bytes.

#include <array>
#include <string>
#include <utility>

#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/loot_models.h"
#include "economy/mission_paths.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/path_resolver.h"

namespace {

constexpr int32_t kProxyFileVersion = 23;
constexpr std::string_view kProxyFileTag = "BINARIZED_PROXY_EXPORT";
constexpr std::string_view kProxyFileName = "proxyexport.bin";
constexpr std::string_view kAreaFlagsFileName = "areaflags.map";
// The smallest records: a container's name and count, a point's record.
constexpr size_t kContainerBytes = 8;
constexpr size_t kPlainPointBytes = 24;
// Files larger than this are not a map's groups.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 31;
constexpr uint64_t kMaxAreaFlagsFileBytes = uint64_t{256} << 20;

// The version and the format tag, whose length is 16-bit.
std::vector<uint8_t> FileHead() {
  std::vector<uint8_t> head;
  const uint32_t version = kProxyFileVersion;
  for (int shift = 0; shift < 32; shift += 8) head.push_back(static_cast<uint8_t>(version >> shift));
  head.push_back(static_cast<uint8_t>(kProxyFileTag.size() & 0xFF));
  head.push_back(static_cast<uint8_t>(kProxyFileTag.size() >> 8));
  head.insert(head.end(), kProxyFileTag.begin(), kProxyFileTag.end());
  return head;
}

bool ReadTag(ValuePackReader& reader, std::string& tag) {
  uint8_t lengthBytes[2] = {0, 0};
  if (!reader.ReadBytesTo(2, lengthBytes)) return false;
  const size_t length = static_cast<size_t>(lengthBytes[0]) | (static_cast<size_t>(lengthBytes[1]) << 8);
  if (length > reader.Remaining()) return false;
  tag = reader.ReadBytesAsString(length);
  return true;
}

bool ReadFileBytes(const platform::ReadOnlyFile& file, std::vector<uint8_t>& bytes) {
  if (file.Size() > kMaxFileBytes) return false;
  bytes.resize(static_cast<size_t>(file.Size()));
  return file.ReadAt(bytes.data(), 0, bytes.size()) == bytes.size();
}

void DropNameOutsideTable(int32_t& index, const WRNameTable& table) {
  if (index < 0 || index >= table.Count()) index = -1;
}

// Reads the groups after the name tables into a list of their own, so that
// a file refused half way changes nothing.
bool ReadGroups(ValuePackReader& reader, const WRLoot& loot, bool usageValue,
                std::vector<std::unique_ptr<WRLoot_Group>>& groups) {
  int32_t count = 0;
  if (!reader.ReadRawInt32(count)) return false;
  // name, container count, position, radius, height (and two flag words)
  const size_t groupBytes = usageValue ? 36 : 28;
  if (count > 0 && static_cast<size_t>(count) > reader.Remaining() / groupBytes) return false;
  for (int32_t g = 0; g < count; ++g) {
    auto group = std::make_unique<WRLoot_Group>();
    int32_t containerCount = 0;
    if (!reader.ReadRawInt32(group->name) || !reader.ReadRawInt32(containerCount)) return false;
    DropNameOutsideTable(group->name, loot.GroupNames());
    if (containerCount < 0 || static_cast<size_t>(containerCount) > reader.Remaining() / kContainerBytes)
      return false;
    for (int32_t c = 0; c < containerCount; ++c) {
      int32_t name = -1;
      int32_t pointCount = 0;
      if (!reader.ReadRawInt32(name) || !reader.ReadRawInt32(pointCount)) return false;
      DropNameOutsideTable(name, loot.LocationNames());
      WRLoot_Container& container = group->AddContainer(name);
      if (pointCount < 0 || static_cast<size_t>(pointCount) > reader.Remaining() / kPlainPointBytes)
        return false;
      for (int32_t p = 0; p < pointCount; ++p) {
        int32_t flags = 0;
        if (!reader.ReadRawInt32(flags)) return false;
        std::unique_ptr<WRLoot_Point> point;
        if ((static_cast<uint32_t>(flags) & kLootPointMemory) != 0)
          point = std::make_unique<WRLoot_Point>();
        else
          point = std::make_unique<WRLoot_Proxy>();
        point->flags = static_cast<uint32_t>(flags);
        if (!point->Load(reader)) return false;
        DropNameOutsideTable(point->proxyModel, loot.ProxyModelNames());
        if ((point->flags & kLootPointOccupied) != 0) ++container.occupied;
        container.AddPoint(std::move(point));
      }
    }
    if (!reader.ReadRawFloat(group->position.x) || !reader.ReadRawFloat(group->position.y) ||
        !reader.ReadRawFloat(group->position.z) || !reader.ReadRawFloat(group->radius) ||
        !reader.ReadRawFloat(group->height))
      return false;
    if (usageValue && (!reader.ReadRawInt32(group->usageFlags) || !reader.ReadRawInt32(group->valueFlags)))
      return false;
    groups.push_back(std::move(group));
  }
  return true;
}

}  // namespace

std::string WRLoot::ProxyFilePath() const {
  if (mode_ == EconomyDataMode::kUsageValue) return OpenMissionFile(kProxyFileName, false).path;
  const std::string world = TheEconomyWorld().WorldName();
  // The world's name makes a file name of the working folder, never a path.
  if (!IsPlainFileName(world)) return std::string();
  return "proxyexport." + world;
}

std::vector<uint8_t> WRLoot::ProxyFileBytes() {
  ValuePackWriter writer;
  if (!proxyModelNames_.Save(writer) || !groupNames_.Save(writer) || !locationNames_.Save(writer))
    return {};
  writer.WriteRawInt32(static_cast<int32_t>(staticGroups_.size()));
  const bool usageValue = mode_ == EconomyDataMode::kUsageValue;
  for (const auto& group : staticGroups_) {
    writer.WriteRawInt32(group->name);
    writer.WriteRawInt32(static_cast<int32_t>(group->containers.size()));
    for (const auto& container : group->containers) {
      writer.WriteRawInt32(container->name);
      writer.WriteRawInt32(container->PointCount());
      for (const auto& point : container->points) point->Save(writer);
    }
    writer.WriteRawFloat(group->position.x);
    writer.WriteRawFloat(group->position.y);
    writer.WriteRawFloat(group->position.z);
    writer.WriteRawFloat(group->radius);
    writer.WriteRawFloat(group->height);
    if (usageValue) {
      writer.WriteRawInt32(group->usageFlags);
      writer.WriteRawInt32(group->valueFlags);
    }
  }
  if (writer.Failed()) return {};
  std::vector<uint8_t> bytes = FileHead();
  bytes.insert(bytes.end(), writer.Data(), writer.Data() + writer.Size());
  return bytes;
}

bool WRLoot::SaveProxyFile() {
  std::string path;
  if (mode_ == EconomyDataMode::kUsageValue) {
    const MissionFileRecord file = OpenMissionFile(kProxyFileName, true);
    if (!file.found) return false;
    path = file.path;
  } else {
    path = ProxyFilePath();
  }
  const std::vector<uint8_t> bytes = ProxyFileBytes();
  platform::WritableFile file =
      path.empty() ? platform::WritableFile()
                   : platform::WritableFile::Open(path, platform::WritableFile::Mode::Replace);
  if (!file.IsOpen()) {
    LstF("!!! Failed to save [Proxy] data to file \"%s\" - failed to open the file.",
         platform::DisplayPath(path).c_str());
    return false;
  }
  // Written under a temporary name that takes the old file's place only
  // once complete, so a failed export leaves the last good file.
  if (bytes.empty() || file.Write(bytes.data(), bytes.size()) != bytes.size() || !file.Close()) {
    file.Abandon();
    LstF("!!! Failed to save [Proxy] data to file \"%s\" - failed to write the file.",
         platform::DisplayPath(path).c_str());
    return false;
  }
  return true;
}

namespace {

// A file that is not there, as against one that is there and cannot be
// opened.
// "[ProxyFile]" with the file's name when the bytes came from a file.
std::string ProxyFileLabel(const std::string& shown) {
  return shown.empty() ? std::string("[ProxyFile]") : "[ProxyFile] \"" + shown + "\"";
}

bool IsAbsent(const platform::ReadOnlyFile& file) {
  return file.Error() == platform::kErrorFileNotFound ||
         file.Error() == platform::kErrorPathNotFound;
}

}  // namespace

bool WRLoot::LoadProxyFile() {
  proxyFileAbsent_ = false;
  platform::ReadOnlyFile file;
  // A file that is there and does not open is named with the system's
  // reason; one that is not there was not written yet.
  const auto unopened = [&](const std::string& shown) {
    proxyFileShown_ = shown;
    LstF("!!! Failed to load [ProxyFile] \"%s\" - %s", shown.c_str(),
         platform::SystemErrorDescription(file.Error()));
    return false;
  };
  if (mode_ == EconomyDataMode::kUsageValue) {
    const MissionFileRecord record = OpenMissionFile(kProxyFileName, false);
    proxyFileShown_ = MissionDisplayPath(record.found ? record.path
                                                      : std::string(kMissionsPrefix) + record.path);
    if (record.found) file = platform::ReadOnlyFile::Open(record.path);
    if (!file.IsOpen()) {
      if (record.found && !IsAbsent(file)) return unopened(proxyFileShown_);
      LstF("ERROR : WR LOOT : proxy file \"%s\" not found", proxyFileShown_.c_str());
      proxyFileAbsent_ = true;
      return false;
    }
  } else {
    const std::string local = ProxyFilePath();
    proxyFileShown_ = platform::DisplayPath(local);
    if (!local.empty()) file = platform::ReadOnlyFile::Open(local);
    if (file.IsOpen()) {
      LstF("Local [ProxyFile] found, loading ... ");
    } else {
      if (!local.empty() && !IsAbsent(file)) return unopened(proxyFileShown_);
      LstF("Local [ProxyFile] \"%s\" not found, trying to load a default one ...",
           proxyFileShown_.c_str());
      std::string fallback;
      const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
      const ParamEntryPtr world =
          worlds && worlds->IsClass() ? worlds->FindEntry(TheEconomyWorld().WorldName().c_str()) : ParamEntryPtr();
      const ParamEntryPtr entry = world && world->IsClass() ? world->FindEntry("proxyExportFile") : ParamEntryPtr();
      if (entry && !entry->IsClass()) fallback = entry->GetValueText().CStr();
      if (!fallback.empty()) file = platform::ReadOnlyFile::Open(fallback);
      if (!file.IsOpen()) {
        if (!fallback.empty() && !IsAbsent(file)) return unopened(platform::DisplayPath(fallback));
        LstF("Default [ProxyFile] not found, regeneration process will be executed...");
        // Named as the local file, which this start writes.
        proxyFileAbsent_ = true;
        return false;
      }
      LstF("Default [ProxyFile] found, loading ... ");
      proxyFileShown_ = platform::DisplayPath(fallback);
    }
  }
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(file, bytes)) {
    LstF("!!! Failed to load %s - Structure fail!", ProxyFileLabel(proxyFileShown_).c_str());
    return false;
  }
  return ReadProxyFile(bytes.data(), bytes.size());
}

bool WRLoot::ReadProxyFile(const uint8_t* data, size_t size) {
  const bool usageValue = mode_ == EconomyDataMode::kUsageValue;
  // The maps stay loaded after the read: "areaFlags" answers from them
  // while the mission runs. Each is at most the size of its file, which is
  // bounded where it is read.
  if (usageValue) LoadAreaFlags();

  ValuePackReader reader(data, size);
  int32_t version = 0;
  if (!reader.ReadRawInt32(version)) {
    LstF("!!! Failed to load %s - Structure fail!", ProxyFileLabel(proxyFileShown_).c_str());
    return false;
  }
  if (version != kProxyFileVersion) {
    LstF("!!! Failed to load %s - version %d, expected %d... Please regenerate!",
         ProxyFileLabel(proxyFileShown_).c_str(), version, kProxyFileVersion);
    return false;
  }
  std::string tag;
  if (!ReadTag(reader, tag) || tag != kProxyFileTag) {
    LstF("!!! Failed to load %s - Invalid format!", ProxyFileLabel(proxyFileShown_).c_str());
    return false;
  }
  // Read into tables of their own; a table of no names keeps the current
  // one, as its reader does.
  WRNameTable proxies;
  WRNameTable groupNames;
  WRNameTable locations;
  if (!proxies.Load(reader) || !groupNames.Load(reader) || !locations.Load(reader)) {
    LstF("!!! Failed to load %s - Structure fail!", ProxyFileLabel(proxyFileShown_).c_str());
    return false;
  }
  const std::array<std::pair<WRNameTable*, WRNameTable*>, 3> tables = {
      {{&proxies, &proxyModelNames_}, {&groupNames, &groupNames_}, {&locations, &locationNames_}}};
  std::array<bool, 3> replaced{};
  for (size_t t = 0; t < tables.size(); ++t) {
    replaced[t] = tables[t].first->Count() > 0;
    if (replaced[t]) std::swap(*tables[t].first, *tables[t].second);
  }
  GroupList groups;
  // A file of the other data mode (two flag words more or fewer per group)
  // would be misread from its first group on: the groups must end exactly
  // at the end of the file.
  if (!ReadGroups(reader, *this, usageValue, groups) || reader.Remaining() != 0) {
    for (size_t t = 0; t < tables.size(); ++t)
      if (replaced[t]) std::swap(*tables[t].first, *tables[t].second);
    LstF("!!! Failed to load %s - Structure fail!", ProxyFileLabel(proxyFileShown_).c_str());
    return false;
  }
  const WRLoot_AreaFlagMap* const landscapeMap = TheEconomySurface().LandscapeAreaFlags();
  for (const auto& group : groups) {
    if (usageValue) {
      if (usageMap_) group->usageFlags |= usageMap_->ValueAt(group->position.x, group->position.z);
      if (valueMap_) group->valueFlags |= valueMap_->ValueAt(group->position.x, group->position.z);
    } else if (landscapeMap != nullptr && landscapeMap->HasData()) {
      group->areaFlags = landscapeMap->ValueAt(group->position.x, group->position.z);
    }
  }
  if (!groups.empty()) {
    staticGroups_ = std::move(groups);
    staticGridValid_ = false;
  }
  return true;
}

bool WRLoot::ExportProxies() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  economy->Loot().SaveProxyFile();
  LstF("PROXY_EXPORT: saved to file...");
  return true;
}

void WRLoot::LoadAreaFlags() {
  DropAreaFlagMaps();
  const MissionFileRecord record = MissionFileInfo(kAreaFlagsFileName);
  platform::ReadOnlyFile file;
  if (record.found) file = platform::ReadOnlyFile::Open(record.path);
  std::vector<uint8_t> bytes;
  // The maps are kept while the mission runs: a file beyond any world's two
  // layers is not read.
  const bool bounded = file.IsOpen() && file.Size() <= kMaxAreaFlagsFileBytes;
  if (!bounded || !ReadFileBytes(file, bytes) || !ReadAreaFlags(bytes.data(), bytes.size())) {
    LstF("[mission][economy] warning :: failed to read area flags map file (%s)", kAreaFlagsFileName.data());
    LogWithFlags(1, "[mission][economy] warning:: failed to read area flags map (%s)", kAreaFlagsFileName.data());
  }
}

bool WRLoot::ReadAreaFlags(const uint8_t* data, size_t size) {
  DropAreaFlagMaps();
  ValuePackReader reader(data, size);
  int32_t width = 0, height = 0, sizeX = 0, sizeZ = 0;
  if (!reader.ReadRawInt32(width) || !reader.ReadRawInt32(height) || !reader.ReadRawInt32(sizeX) ||
      !reader.ReadRawInt32(sizeZ) || width < 0 || height < 0)
    return false;
  auto usage = std::make_unique<WRLoot_AreaFlagMap>(width, height);
  auto value = std::make_unique<WRLoot_AreaFlagMap>(width, height);
  if (!usage->ReadLayer(reader, AreaFlagLayerForm::kUsageValue) ||
      !value->ReadLayer(reader, AreaFlagLayerForm::kUsageValue))
    return false;
  usage->SetWorldSize(static_cast<float>(sizeX), static_cast<float>(sizeZ));
  value->SetWorldSize(static_cast<float>(sizeX), static_cast<float>(sizeZ));
  usageMap_ = std::move(usage);
  valueMap_ = std::move(value);
  return true;
}

void WRLoot::DropAreaFlagMaps() {
  usageMap_.reset();
  valueMap_.reset();
}
