// cfgSpawnableTypes.xml written from the economy classes: the mission
// makers' starting point, in the form the spawnable types reader reads.

#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/economy_class.h"
#include "economy/mission_paths.h"
#include "economy/name_table.h"
#include "economy/spawnable_types_xml.h"
#include "platform/file.h"

namespace spawnable_types_export {

// The 37-hash of the name as it is, letter case kept.
uint32_t CaseSensitiveHash(std::string_view name) {
  // Bytes are taken as signed, so one above 127 lowers the sum instead of raising it, and the sum
  // wraps at 32 bits. "ab" gives 97 * 37 + 98 = 3687. The value picks the slot a name lands in and
  // with it the order of the written entries.
  uint32_t hash = 0;
  for (const char c : name) hash = hash * 37u + static_cast<uint32_t>(static_cast<int8_t>(c));
  return hash;
}

// The names of one group with their counts, in slot order: open addressing
// over a power-of-two table, so every odd step reaches every slot.
class NameCounts {
 public:
  struct Slot {
    bool used = false;
    std::string name;
    int32_t count = 0;
  };

  // Has to run before Add, which takes the hash modulo the table size. With at least two slots per
  // entry, Add finds a free one for each new name: 8 entries get 16 slots, 9 get 32. The names of
  // the previous group are dropped.
  void Reset(size_t entries) {
    size_t size = 16;
    while (size < entries * 2) size *= 2;
    slots_.assign(size, Slot{});
  }
  void Add(const std::string& name) {
    const uint32_t hash = CaseSensitiveHash(name);
    const size_t size = slots_.size();
    size_t index = hash % size;
    // The size is even, so the remainder of an odd number stays odd: hash 3687 in 16 slots starts
    // at 7 and steps by 15. A repeated name follows the same path and so meets its own slot before
    // a free one.
    const size_t step = (2u * static_cast<size_t>(hash) + 1u) % size;
    for (size_t probe = 0; probe < size; ++probe) {
      Slot& slot = slots_[index];
      if (!slot.used) {
        slot = Slot{true, name, 1};
        return;
      }
      if (slot.name == name) {
        ++slot.count;
        return;
      }
      index = (index + step) % size;
    }
  }
  const std::vector<Slot>& Slots() const { return slots_; }

 private:
  std::vector<Slot> slots_;
};

// Two decimals round the shares: three names with a third each are written as 0.33 and add up to
// 0.99.
std::string Chance(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The parent owns the linked element and frees it with the tree; callers only borrow the pointer.
TiXmlElement* AddChild(TiXmlElement& parent, const char* name) {
  return parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

// A null chance leaves the attribute out, which ReadGroups takes as 1.
void AddType(TiXmlElement& group, const std::string& name, const std::string* chance) {
  TiXmlElement* const type = AddChild(group, "type");
  type->SetAttribute("name", name.c_str());
  if (chance != nullptr) type->SetAttribute("chance", chance->c_str());
}

void AddGroup(TiXmlElement& list, const char* groupName, const WRClass_ItemGroup& group,
              NameCounts& counts) {
  TiXmlElement* const element = AddChild(list, groupName);
  if (group.plain.empty() && !group.weighted.empty()) {
    // A group read from a spawnable types file keeps its own chances.
    element->SetAttribute("chance", Chance(group.chance).c_str());
    for (const WRClass_ItemGroup::Weighted& entry : group.weighted) {
      const std::string chance = Chance(entry.chance);
      AddType(*element, entry.name, &chance);
    }
    return;
  }
  // Empty names lower the chance of the whole group and stay out of the shares of the others.
  // Knife, Knife, Rag and one empty name give the group 1 - 1/4 = 0.75, Knife 2/3 = 0.67 and Rag
  // 1/3 = 0.33.
  const size_t entries = group.plain.size();
  counts.Reset(entries);
  size_t empty = 0;
  for (const std::string& name : group.plain) {
    if (name.empty()) {
      ++empty;
    } else {
      counts.Add(name);
    }
  }
  const double n = static_cast<double>(entries);
  element->SetAttribute("chance",
                        Chance(entries > 0 ? 1.0 - static_cast<double>(empty) / n : 0.0).c_str());
  // Zero when no entry has a name, but then no slot is used and the division below is not reached.
  const double named = static_cast<double>(entries - empty);
  for (const NameCounts::Slot& slot : counts.Slots()) {
    if (!slot.used) continue;
    const std::string chance = Chance(static_cast<double>(slot.count) / named);
    AddType(*element, slot.name, &chance);
  }
}

// Groups when the class has them, else its plain list, one sure group per
// name.
void AddContents(TiXmlElement& type, const char* listName, const char* groupName,
                 const std::vector<std::unique_ptr<WRClass_ItemGroup>>& groups,
                 const std::vector<std::string>& plain, NameCounts& counts) {
  if (groups.empty() && plain.empty()) return;
  TiXmlElement* const list = AddChild(type, listName);
  if (!groups.empty()) {
    for (const auto& group : groups) AddGroup(*list, groupName, *group, counts);
    return;
  }
  // A name listed twice gets two groups here, whereas AddGroup merges repeats into a larger share.
  for (const std::string& name : plain) {
    TiXmlElement* const group = AddChild(*list, groupName);
    group->SetAttribute("chance", "1");
    AddType(*group, name, nullptr);
  }
}

// The pointer leads into the table's own string. An index out of range gives null, and the callers
// then leave the element out.
const std::string* NameAt(const WRNameTable& table, int32_t index) {
  return index >= 0 && index < table.Count() ? &table.Name(index) : nullptr;
}

}  // namespace spawnable_types_export

bool CentralEconomy::ExportSpawnableTypes() {
  using namespace spawnable_types_export;
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
  TiXmlElement* const root = document.LinkEndChild(new TiXmlElement("spawnabletypes"))->ToElement();
  // Shared by the groups of all classes, since AddGroup resets it before counting.
  NameCounts counts;
  for (const std::unique_ptr<WRClass>& record : classes_) {
    // Either of the two flags is enough for a named class to be written.
    if (record->name.empty() || (record->flags & (WRClass::kCrafted | WRClass::kPublic)) == 0)
      continue;
    TiXmlElement* const type = AddChild(*root, "type");
    type->SetAttribute("name", record->name.c_str());
    if (const std::string* const category = NameAt(*categoryNames_, record->category))
      AddChild(*type, "category")->SetAttribute("name", category->c_str());
    if (!record->tags.empty()) {
      TiXmlElement* const tags = AddChild(*type, "tags");
      for (const int32_t tag : record->tags) {
        if (const std::string* const name = NameAt(*tagNames_, tag))
          AddChild(*tags, "tag")->SetAttribute("name", name->c_str());
      }
    }
    AddContents(*type, "attachments", "attgroup", record->attachmentGroups,
                record->baseAttachments, counts);
    AddContents(*type, "cargo", "cgroup", record->cargoGroups, record->cargoItems, counts);
  }
  TiXmlPrinter printer;
  document.Accept(&printer);
  const std::string text = printer.CStr();
  const MissionFileRecord file = OpenMissionFile(kSpawnableTypesFile, true);
  if (!file.found) return false;
  platform::WritableFile out =
      platform::WritableFile::Open(file.path, platform::WritableFile::Mode::Replace);
  // Evaluated left to right, so nothing is written to a file that did not open, and a short write
  // or a failed Close counts as a failure too.
  if (!out.IsOpen() || out.Write(text.data(), text.size()) != text.size() || !out.Close()) {
    out.Abandon();
    LstF("!!! Failed to write \"%s\"", MissionDisplayPath(file.path).c_str());
    return false;
  }
  return true;
}
