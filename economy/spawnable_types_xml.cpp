/*
 * Walks the type elements below the root, asks the target for the record of each name and
 * completes the record in place. Category and tag names become indexes into the target's name
 * tables, which may grow on the way, while attachments and cargo share one routine that builds
 * weighted groups. Nothing is cleared first, so reading a second file or a repeated type adds to
 * the lists.
 */
#include "economy/spawnable_types_xml.h"

#include <tinyxml.h>

#include <memory>
#include <string>

#include "economy/economy_class.h"
#include "economy/name_hash.h"
#include "economy/name_table.h"
#include "economy/xml_readers.h"

namespace {

// The element's name attribute when it is not empty, else null.
const char* NameOf(const TiXmlElement& element) {
  const char* const name = element.Attribute("name");
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}

template <typename Visit>
void ForEachChild(const TiXmlElement& parent, const char* name, Visit visit) {
  for (const TiXmlElement* child = parent.FirstChildElement(name); child != nullptr;
       child = child->NextSiblingElement(name)) {
    visit(*child);
  }
}

// The groups of the first container element (attachments or cargo).
void ReadGroups(const TiXmlElement& type, const char* container, const char* groupName,
                std::vector<std::unique_ptr<WRClass_ItemGroup>>& groups) {
  // Only the first container of this name counts; further ones in the same type are ignored.
  const TiXmlElement* const list = type.FirstChildElement(container);
  if (list == nullptr) return;
  ForEachChild(*list, groupName, [&](const TiXmlElement& groupElement) {
    auto group = std::make_unique<WRClass_ItemGroup>();
    group->chance = ReadAttributeFloat(&groupElement, "chance", 1.0f);
    ForEachChild(groupElement, "type", [&](const TiXmlElement& entry) {
      const char* const name = NameOf(entry);
      // Skips this entry only; the loop goes on with the next one.
      if (name == nullptr) return;
      group->weighted.push_back(
          {EconomyLowerText(name), ReadAttributeFloat(&entry, "chance", 1.0f)});
    });
    // A group without a named entry is kept too, with its chance and an empty list.
    groups.push_back(std::move(group));
  });
}

// For a class that occurs twice the last named category wins, while tags and groups pile up,
// duplicates included.
void ReadType(const TiXmlElement& type, WRClass& record, const SpawnableTypesTarget& target) {
  if (const TiXmlElement* const category = type.FirstChildElement("category")) {
    if (const char* const name = NameOf(*category)) {
      record.category = target.categories.FindOrAddIndex(name);
    }
  }
  if (const TiXmlElement* const tags = type.FirstChildElement("tags")) {
    ForEachChild(*tags, "tag", [&](const TiXmlElement& tag) {
      if (const char* const name = NameOf(tag)) {
        record.tags.push_back(target.tags.FindOrAddIndex(name));
      }
    });
  }
  ReadGroups(type, "attachments", "attgroup", record.attachmentGroups);
  ReadGroups(type, "cargo", "cgroup", record.cargoGroups);
}

}  // namespace

void ReadSpawnableTypes(const TiXmlElement& root, const SpawnableTypesTarget& target) {
  ForEachChild(root, "type", [&](const TiXmlElement& type) {
    const char* const name = NameOf(type);
    if (name == nullptr) return;
    if (WRClass* const record = target.findClass(name)) ReadType(type, *record, target);
  });
}
