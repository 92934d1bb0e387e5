/*
 * Searches the tree of economy classes, resolves the item lists a class takes from its ancestors,
 * draws items from its groups, and writes and reads class records. Lookups and the duplicate count
 * walk down through the children, while inherited lists are sought up through the parents. In
 * storage the tree links are list indices, which loading turns back into pointers, so the whole
 * list of records must exist before the first one is loaded.
 */
#include "economy/economy_class.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/value_pack.h"
#include "economy/log_with_flags.h"
#include "economy/raw_vector.h"
#include "economy/storage_files.h"

namespace {

// The stored strings have an int16 length.
bool WriteString(ValuePackWriter& writer, std::string_view text) {
  return WriteStorageString(writer, text, static_cast<size_t>(std::numeric_limits<int16_t>::max()));
}

bool ReadString(ValuePackReader& reader, std::string& text) {
  return ReadStorageString(reader, text);
}


bool WriteNames(ValuePackWriter& writer, const std::vector<std::string>& names) {
  writer.WriteRawInt32(static_cast<int32_t>(names.size()));
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return WriteString(writer, name); });
}

// The 2 is the size of the int16 length that even an empty string takes, the least one name can
// occupy.
bool ReadNames(ValuePackReader& reader, std::vector<std::string>& names) {
  int32_t count;
  if (!ReadStorageCount(reader, 2, count)) return false;
  names.assign(static_cast<size_t>(count), std::string());
  for (std::string& name : names) {
    if (!ReadString(reader, name)) return false;
  }
  return true;
}

// A group is stored as its plain names alone; the weighted entries and the chance are not written.
bool WriteGroups(ValuePackWriter& writer,
                 const std::vector<std::unique_ptr<WRClass_ItemGroup>>& groups) {
  writer.WriteRawInt32(static_cast<int32_t>(groups.size()));
  return std::all_of(groups.begin(), groups.end(), [&](const auto& group) {
    return WriteNames(writer, group->plain);
  });
}

// The 4 is the int32 name count that even an empty group begins with. Old groups are dropped
// first, so a failure midway leaves only the groups read so far.
bool ReadGroups(ValuePackReader& reader, std::vector<std::unique_ptr<WRClass_ItemGroup>>& groups) {
  int32_t count;
  if (!ReadStorageCount(reader, 4, count)) return false;
  groups.clear();
  for (int32_t i = 0; i < count; ++i) {
    auto group = std::make_unique<WRClass_ItemGroup>();
    if (!ReadNames(reader, group->plain)) return false;
    groups.push_back(std::move(group));
  }
  return true;
}

// The nearest non-empty list wins whole; lists of different levels are never merged. When the
// entire chain is empty the record's own empty list is returned, so the reference is always valid,
// but the record itself must not be null.
template <typename List>
const List& Inherited(const WRClass* record, List WRClass::*member) {
  for (const WRClass* at = record; at != nullptr; at = at->parent) {
    if (!(at->*member).empty()) return at->*member;
  }
  return record->*member;
}

// Counts each name in the subtree and keeps the first record of each in visiting order, which the
// sorted map alone would lose. The keys are views into the records' names, so those must not
// change while the map is in use.
void CollectNames(const WRClass& record, std::map<std::string_view, int32_t>& counts,
                  std::vector<const WRClass*>& order) {
  // An explicit stack: a configuration tree may be deep.
  std::vector<const WRClass*> pending{&record};
  while (!pending.empty()) {
    const WRClass* at = pending.back();
    pending.pop_back();
    if (!at->name.empty()) {
      if (counts[at->name]++ == 0) order.push_back(at);
    }
    // Pushed in reverse so that the first child is popped first and the walk keeps the children's
    // order.
    for (auto child = at->children.rbegin(); child != at->children.rend(); ++child) {
      pending.push_back(*child);
    }
  }
}

// Tests the start record itself, then its descendants, each parent before its children; with
// several matches the first in that order is returned.
template <typename Match>
WRClass* FindDepthFirst(WRClass* start, Match match) {
  std::vector<WRClass*> pending{start};
  while (!pending.empty()) {
    WRClass* at = pending.back();
    pending.pop_back();
    if (match(*at)) return at;
    for (auto child = at->children.rbegin(); child != at->children.rend(); ++child) {
      pending.push_back(*child);
    }
  }
  return nullptr;
}

}  // namespace

const std::string* WRClass_ItemGroup::Pick(bool areaFlagMode,
                                           const std::function<float()>& uniform) const {
  if (areaFlagMode) {
    if (plain.empty()) return nullptr;
    if (plain.size() == 1) return &plain.front();
    const auto n = static_cast<float>(plain.size());
    // Gives each name an equal share of the draw: with 4 names, 0.6 becomes 1.9 and rounds to
    // index 2. The ends need the clamp, since a draw of 0 gives -0.5, rounded to -1, and a draw of
    // 1 gives 3.5, rounded to 4.
    const long at = std::lround(uniform() * n - 0.5f);
    return &plain[static_cast<size_t>(std::clamp<long>(at, 0, static_cast<long>(plain.size()) - 1))];
  }
  if (weighted.empty()) return nullptr;
  // The first draw decides whether the group yields anything, and a second, independent one
  // decides which entry.
  if (uniform() > chance) return nullptr;
  const float v = uniform();
  float sum = 0.0f;
  // Walks the running sum of the chances: with 0.2 and 0.3, a draw of 0.4 passes the first and
  // takes the second at 0.5, while 0.7 exceeds both and yields nothing.
  for (const Weighted& entry : weighted) {
    sum += entry.chance;
    if (v <= sum) return &entry.name;
  }
  return nullptr;
}

WRClass* WRClass::FindByName(std::string_view text) {
  return FindDepthFirst(this, [&](const WRClass& at) { return at.name == text; });
}

WRClass* WRClass::FindByHash(uint32_t hash) {
  return FindDepthFirst(this, [&](const WRClass& at) { return at.nameHash == hash; });
}

const std::vector<std::string>& WRClass::GetBaseAttachments() const {
  return Inherited(this, &WRClass::baseAttachments);
}

const std::vector<std::string>& WRClass::GetCargoItems() const {
  return Inherited(this, &WRClass::cargoItems);
}

const std::vector<std::unique_ptr<WRClass_ItemGroup>>& WRClass::GetAttachmentGroups() const {
  return Inherited(this, &WRClass::attachmentGroups);
}

const std::vector<std::unique_ptr<WRClass_ItemGroup>>& WRClass::GetCargoGroups() const {
  return Inherited(this, &WRClass::cargoGroups);
}

bool WRClass::HasAttachmentGroups() const {
  return !GetAttachmentGroups().empty();
}

bool WRClass::HasCargoGroups() const {
  return !GetCargoGroups().empty();
}

// Adds up all records that share a name, the first included: one name held by 3 records and
// another by 2 give 5. Unnamed records are not counted.
int32_t WRClass::CountDuplicates() const {
  std::map<std::string_view, int32_t> counts;
  std::vector<const WRClass*> order;
  CollectNames(*this, counts, order);
  int32_t withDuplicates = 0;
  for (const WRClass* record : order) {
    const int32_t count = counts[record->name];
    if (count < 2) continue;
    LogWithFlags(1, "!!! %s has %d duplicates.", record->name.c_str(), count);
    withDuplicates += count;
  }
  return withDuplicates;
}

// The order of the fields is the format and must match Load step by step. Results of the raw
// writes are not checked one by one; the writer's failed state is asked at the end.
bool WRClass::Save(ValuePackWriter& writer) const {
  writer.WriteRawInt32(level);
  writer.WriteRawInt32(index);
  writer.WriteRawInt32(static_cast<int32_t>(nameHash));
  writer.WriteRawInt32(category);
  writer.WriteRawInt32(flags);
  writer.WriteRawInt32(storageCategory);
  WriteRawVector(writer, boxMinimum);
  WriteRawVector(writer, boxMaximum);
  writer.WriteRawFloat(radius);
  const uint8_t hasName = name.empty() ? 0 : 1;
  if (!writer.Buffer().Put(&hasName, 1)) return false;
  if (hasName != 0 && !WriteString(writer, name)) return false;
  // Pointers mean nothing in a file, so relatives are stored by index, with -1 for no parent. Each
  // index must therefore equal the record's place in the list given to Load.
  writer.WriteRawInt32(parent != nullptr ? parent->index : -1);
  writer.WriteRawInt32(static_cast<int32_t>(children.size()));
  for (const WRClass* child : children) writer.WriteRawInt32(child->index);
  if (!WriteNames(writer, baseAttachments) || !WriteGroups(writer, attachmentGroups) ||
      !WriteGroups(writer, cargoGroups) || !WriteNames(writer, cargoItems)) {
    return false;
  }
  writer.WriteRawInt32(static_cast<int32_t>(tags.size()));
  for (const int32_t tag : tags) writer.WriteRawInt32(tag);
  return !writer.Failed();
}

// The record must stand at ownIndex in the list. A false return can leave it partly filled, so its
// contents are then not to be used.
bool WRClass::Load(ValuePackReader& reader, std::span<const std::unique_ptr<WRClass>> list,
                   int32_t ownIndex) {
  int32_t storedHash;
  int32_t storedFlags;
  if (!reader.ReadRawInt32(level) || !reader.ReadRawInt32(index) ||
      !reader.ReadRawInt32(storedHash) || !reader.ReadRawInt32(category) ||
      !reader.ReadRawInt32(storedFlags) || !reader.ReadRawInt32(storageCategory) ||
      !ReadRawVector(reader, boxMinimum) || !ReadRawVector(reader, boxMaximum) ||
      !reader.ReadRawFloat(radius)) {
    return false;
  }
  nameHash = static_cast<uint32_t>(storedHash);
  flags = storedFlags;
  uint8_t hasName;
  if (!reader.ReadBytesTo(1, &hasName)) return false;
  name.clear();
  if (hasName == 1 && !ReadString(reader, name)) return false;
  // The place in the list replaces the index just read, as the parent and child links are resolved
  // by place.
  index = ownIndex;
  const auto count = static_cast<int32_t>(list.size());
  int32_t parentIndex;
  if (!reader.ReadRawInt32(parentIndex)) return false;
  // A parent comes first and a child later: no cycle can form.
  if (parentIndex >= ownIndex || parentIndex < -1) return false;
  parent = parentIndex >= 0 ? list[static_cast<size_t>(parentIndex)].get() : nullptr;
  int32_t childCount;
  if (!ReadStorageCount(reader, 4, childCount)) return false;
  children.clear();
  for (int32_t i = 0; i < childCount; ++i) {
    int32_t childIndex;
    // For record 5 of 10, a child index must lie in 6 to 9 and the parent index in -1 to 4.
    if (!reader.ReadRawInt32(childIndex) || childIndex <= ownIndex || childIndex >= count) {
      return false;
    }
    children.push_back(list[static_cast<size_t>(childIndex)].get());
  }
  if (!ReadNames(reader, baseAttachments) || !ReadGroups(reader, attachmentGroups) ||
      !ReadGroups(reader, cargoGroups) || !ReadNames(reader, cargoItems)) {
    return false;
  }
  int32_t tagCount;
  if (!ReadStorageCount(reader, 4, tagCount)) return false;
  tags.assign(static_cast<size_t>(tagCount), 0);
  for (int32_t& tag : tags) {
    if (!reader.ReadRawInt32(tag)) return false;
  }
  return true;
}
