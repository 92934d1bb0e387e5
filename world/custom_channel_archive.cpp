// The custom radio channels in a saved game: each descriptor's fields and
// its members' links, the ten under "CustomChannels".

#include <algorithm>
#include <cstdio>
#include <memory>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "entities/entity.h"
#include "world/world.h"

namespace {
namespace custom_channel_archive {

// A saved game is outside input: a member count beyond this is refused.
constexpr int32_t kMaxSavedUnits = 4096;

struct ItemName {
  char text[16];
};

ItemName Item(int index) {
  ItemName name{};
  std::snprintf(name.text, sizeof name.text, "Item%d", index);
  return name;
}

// The members as an array of links; read on the second pass only, when
// the entities they name exist.
LSError SerializeUnits(ParamArchive& archive, std::vector<ObjectLink>& units) {
  if (archive.IsSaving()) {
    ParamArchiveMember member(archive, "units");
    if (!member.IsOpen()) return LSStructure;
    int32_t count = static_cast<int32_t>(units.size());
    if (const LSError result = member.Child().SerializeInt("items", count, 1); result != LSOK) return result;
    for (int i = 0; i < count; ++i) {
      if (const LSError result = SerializeLink(member.Child(), Item(i).text, units[static_cast<size_t>(i)]);
          result != LSOK) {
        return result;
      }
    }
    return LSOK;
  }
  if (archive.GetPass() != 2) return LSOK;
  units.clear();
  if (!archive.Exists("units")) return LSOK;
  ParamArchiveMember member(archive, "units");
  if (!member.IsOpen()) return LSOK;
  // The typed reads answer on the first pass only: the count is taken from
  // the class itself.
  const ClassEntry* const unitsClass = member.Child().GetCurrentClass();
  const std::unique_ptr<ClassEntry> items = unitsClass != nullptr ? unitsClass->FindEntry("items") : nullptr;
  if (items == nullptr) return member.Child().OnError(LSNoEntry, "items");
  const int32_t count = items->GetInt();
  if (count < 0 || count > kMaxSavedUnits) return LSStructure;
  units.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (const LSError result = SerializeLink(member.Child(), Item(i).text, units[static_cast<size_t>(i)]);
        result != LSOK) {
      return result;
    }
  }
  return LSOK;
}

}  // namespace custom_channel_archive
}  // namespace

LSError CustomChannel::Serialize(ParamArchive& archive) {
  if (const LSError result = archive.SerializeBool("active", active, 1); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("callSign", callSign, 1); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("label", label, 1); result != LSOK) return result;
  if (const LSError result = archive.SerializeInt("color", color, 1); result != LSOK) return result;
  return custom_channel_archive::SerializeUnits(archive, units);
}

LSError SerializeCustomChannels(ParamArchive& archive) {
  std::array<CustomChannel, CustomChannel::kCount>& channels = CustomChannels();
  ParamArchiveMember member(archive, "CustomChannels");
  if (!member.IsOpen()) return archive.IsSaving() ? LSStructure : LSOK;
  ParamArchive& list = member.Child();
  int32_t count = CustomChannel::kCount;
  if (archive.IsSaving()) {
    if (const LSError result = list.SerializeInt("items", count, 1); result != LSOK) return result;
  }
  // Without "items" the list's entries are the channels by position,
  // whatever their names.
  if (!archive.IsSaving() && !list.Exists("items")) {
    ClassEntry* const entries = list.GetCurrentClass();
    const int32_t count = std::min(entries != nullptr ? entries->GetEntryCount() : 0, CustomChannel::kCount);
    for (int32_t i = 0; i < count; ++i) {
      ParamArchive item;
      if (!list.OpenSubclassEntry(entries->GetEntryByIndex(i), item)) continue;
      (void)channels[static_cast<size_t>(i)].Serialize(item);
    }
    return LSOK;
  }
  // Tolerant: a channel missing from the save, or unreadable, keeps its
  // state; the others are read.
  for (int i = 0; i < CustomChannel::kCount; ++i) {
    ParamArchiveMember item(list, custom_channel_archive::Item(i).text);
    if (!item.IsOpen()) {
      if (archive.IsSaving()) return LSStructure;
      continue;
    }
    const LSError result = channels[static_cast<size_t>(i)].Serialize(item.Child());
    if (archive.IsSaving() && result != LSOK) return result;
  }
  return LSOK;
}
