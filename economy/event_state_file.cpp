#include <algorithm>
#include <string>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/log_with_flags.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "platform/path_resolver.h"

namespace {

constexpr int32_t kEventsCategory = 3;
// The least an event record, a position and a child take in the file.
constexpr size_t kEventRecordBytes = 2 + 7 * 4 + 5 * 4 + 2 + 2 * 4;
constexpr size_t kPositionBytes = 16;
constexpr size_t kChildBytes = 24;

void WriteByte(ValuePackWriter& out, bool value) {
  const uint8_t byte = value ? 1 : 0;
  // Only a buffer of fixed capacity refuses a byte; the storage files grow.
  static_cast<void>(out.Buffer().Put(&byte, 1));
}

// A missing byte reads as false.
bool ReadByte(ValuePackReader& in) {
  uint8_t byte = 0;
  return in.ReadBytesTo(1, &byte) && byte > 0;
}

int32_t ReadInt32(ValuePackReader& in, bool& whole) {
  int32_t value = -1;
  whole = in.ReadRawInt32(value) && whole;
  return value;
}

float ReadFloat32(ValuePackReader& in, bool& whole) {
  float value = 0.0f;
  whole = in.ReadRawFloat(value) && whole;
  return value;
}


void WriteSpawnerBlock(ValuePackWriter& out, const WRSpawner* spawner) {
  WriteByte(out, spawner != nullptr);
  if (spawner == nullptr) return;
  const size_t at = out.Size();
  out.WriteRawInt32(-1);
  spawner->Save(out);
  out.PatchInt32(at, static_cast<int32_t>(out.Size()));
}

}  // namespace

void DynamicEvents::WriteState(ValuePackWriter& out) const {
  out.WriteRawInt32(currentSpawnId);
  out.WriteRawInt32(TypeCount());
  for (const auto& type : types_) {
    // Names never come near the 64 KiB a stored string may hold.
    if (!WriteStorageString(out, type->name)) (void)WriteStorageString(out, "");
    out.WriteRawInt32(static_cast<int32_t>(type->chainedNameHash));
    out.WriteRawInt32(type->flags);
    out.WriteRawInt32(type->waves);
    out.WriteRawInt32(type->currentCount);
    out.WriteRawInt32(type->nominal);
    out.WriteRawInt32(type->minimum);
    out.WriteRawInt32(type->maximum);
    out.WriteRawFloat(type->lifetime);
    out.WriteRawFloat(type->restock);
    out.WriteRawFloat(type->timer);
    out.WriteRawFloat(type->safeRadius);
    out.WriteRawFloat(type->distanceRadius);
    WriteByte(out, type->initialSpawnPending);
    WriteByte(out, type->spawnedSinceCount);
    out.WriteRawInt32(static_cast<int32_t>(type->positions.size()));
    for (const DynamicEventPosition& position : type->positions) {
      out.WriteRawFloat(position.x);
      out.WriteRawFloat(position.y);
      out.WriteRawFloat(position.z);
      out.WriteRawFloat(position.angle);
    }
    out.WriteRawInt32(static_cast<int32_t>(type->children.size()));
    for (const DynamicEventChild& child : type->children) {
      out.WriteRawInt32(static_cast<int32_t>(child.type));
      out.WriteRawInt32(child.minimum);
      out.WriteRawInt32(child.maximum);
      out.WriteRawInt32(child.lootMinimum);
      out.WriteRawInt32(child.lootMaximum);
      out.WriteRawInt32(child.flags);
    }
  }
  for (const auto& type : types_) {
    WriteSpawnerBlock(out, type->primarySpawner.get());
    WriteSpawnerBlock(out, type->secondarySpawner.get());
  }
}

bool DynamicEvents::ReadState(ValuePackReader& in, size_t contentStart, const std::string& path) {
  int32_t spawnId = 0;
  int32_t count = 0;
  if (!in.ReadRawInt32(spawnId) || !ReadStorageCount(in, kEventRecordBytes, count)) {
    LogWithFlags(1, "!!! DynamicEvent Types file [%s] refused: its event count does not fit it.",
                 platform::DisplayPath(path).c_str());
    return false;
  }
  currentSpawnId = spawnId;
  const int32_t first = TypeCount();
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    bool whole = ReadStorageString(in, name);
    DynamicEventType& type = AddType();
    type.SetName(name);
    type.chainedNameHash = static_cast<uint32_t>(ReadInt32(in, whole));
    type.flags = ReadInt32(in, whole);
    type.waves = ReadInt32(in, whole);
    type.currentCount = ReadInt32(in, whole);
    type.nominal = std::max(0, ReadInt32(in, whole));
    type.minimum = std::max(0, ReadInt32(in, whole));
    type.maximum = std::max(type.minimum, ReadInt32(in, whole));
    type.lifetime = ReadFloat32(in, whole);
    type.restock = ReadFloat32(in, whole);
    type.timer = ReadFloat32(in, whole);
    type.safeRadius = ReadFloat32(in, whole);
    type.distanceRadius = ReadFloat32(in, whole);
    type.initialSpawnPending = ReadByte(in);
    type.spawnedSinceCount = ReadByte(in);
    int32_t positions = 0;
    whole = whole && ReadStorageCount(in, kPositionBytes, positions);
    for (int32_t p = 0; whole && p < positions; ++p) {
      DynamicEventPosition position;
      position.x = ReadFloat32(in, whole);
      position.y = ReadFloat32(in, whole);
      position.z = ReadFloat32(in, whole);
      position.angle = ReadFloat32(in, whole);
      if (type.positions.size() < kMaxEventPositions) {
        type.positions.push_back(position);
      } else if (!type.positionsCut) {
        LogWithFlags(1, "[DynEvent] %s: more than %zu positions, the rest are dropped",
                     type.name.c_str(), kMaxEventPositions);
        type.positionsCut = true;
      }
    }
    int32_t children = 0;
    whole = whole && ReadStorageCount(in, kChildBytes, children);
    bool childrenCut = false;
    for (int32_t c = 0; whole && c < children; ++c) {
      DynamicEventChild child;
      child.type = static_cast<uint32_t>(ReadInt32(in, whole));
      child.minimum = std::max(0, ReadInt32(in, whole));
      child.maximum = std::max(child.minimum, ReadInt32(in, whole));
      child.lootMinimum = std::max(0, ReadInt32(in, whole));
      child.lootMaximum = std::max(child.lootMinimum, ReadInt32(in, whole));
      child.flags = ReadInt32(in, whole);
      if (type.children.size() < kMaxEventChildren) {
        type.AddChild(child);
      } else if (!childrenCut) {
        LogWithFlags(1, "[DynEvent] %s: more than %zu children, the rest are dropped",
                     type.name.c_str(), kMaxEventChildren);
        childrenCut = true;
      }
    }
    if (!whole) {
      LogWithFlags(1, "!!! DynamicEvent Types file [%s] refused: its records are cut.",
                   platform::DisplayPath(path).c_str());
      return false;
    }
  }
  ChainEvents();

  int32_t primaries = 0;
  int32_t secondaries = 0;
  const size_t contentEnd = contentStart + in.Position() + in.Remaining();
  // Each spawner's state lies in a block that ends where its stored offset
  // says; a block that does not end after its start and inside the file
  // stops the reading, as what follows cannot be trusted.
  const auto readBlock = [&](WRSpawner* spawner, int32_t& loaded) {
    if (!ReadByte(in)) return true;
    const size_t blockStart = contentStart + in.Position();
    int32_t end = 0;
    if (!in.ReadRawInt32(end)) return false;
    const auto endOffset = static_cast<int64_t>(end);
    if (endOffset < static_cast<int64_t>(blockStart + 4) ||
        endOffset > static_cast<int64_t>(contentEnd)) {
      LogWithFlags(1,
                   "!!! DynamicEvent Types file [%s]: a block ends at offset %d, outside the "
                   "file or before its start; the rest is not read.",
                   platform::DisplayPath(path).c_str(), end);
      return false;
    }
    ValuePackReader block(nullptr, 0);
    if (!in.SubReader(static_cast<size_t>(endOffset) - (blockStart + 4), block)) return false;
    if (spawner != nullptr) {
      spawner->Load(block);
      ++loaded;
    }
    return true;
  };
  for (int32_t i = 0; i < count; ++i) {
    DynamicEventType& type = Type(first + i);
    if (!readBlock(type.primarySpawner.get(), primaries)) break;
    if (!readBlock(type.secondarySpawner.get(), secondaries)) break;
  }
  LogWithFlags(1, "  Events:[%d] Primary spawners: %d Secondary spawners: %d", count, primaries,
               secondaries);
  return true;
}

bool DynamicEvents::SaveTypes(WRStorageCategory& category, int32_t lootHistory,
                              StorageFileWriter* writer) {
  StorageFileOut file(category);
  WriteState(file.Content());
  const std::string path = category.currentFilePath;
  if (!file.Commit(path, writer)) return false;
  category.Advance(lootHistory);
  LogWithFlags(1, "Saved [DynamicEvent Types] file [%s] [%d] event types.", platform::DisplayPath(path).c_str(),
               TypeCount());
  return true;
}

bool DynamicEvents::LoadTypes(const WRStorageCategory& category, int32_t lootHistory,
                              bool autoFix) {
  StorageFileIn file;
  if (OpenNewestStorageCopy(category, lootHistory, false, autoFix, file) != kStorageValid) {
    return false;
  }
  if (logEvents) LogWithFlags(1, "Loading [DynamicEvent Types] file:[%s]", platform::DisplayPath(file.Path()).c_str());
  ValuePackReader in = file.Content();
  ReadState(in, file.ContentStart(), file.Path());
  return true;
}

bool DynamicEvents::SaveFile() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return true;
  WRStorageCategory& events = *economy->FindStorageCategory(kEventsCategory);
  if (events.root.empty()) economy->UpdateStoragePaths();
  return SaveTypes(events, std::max(1, GetCentralEconomySettings().lootHistory),
                   economy->SaveWriter());
}

bool DynamicEvents::LoadFile(bool autoFix) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  const WRStorageCategory& events = *economy->FindStorageCategory(kEventsCategory);
  if (events.root.empty()) economy->UpdateStoragePaths();
  return LoadTypes(events, std::max(1, GetCentralEconomySettings().lootHistory), autoFix);
}
