#include "economy/dynamic_events.h"

#include <algorithm>
#include <unordered_map>

#include "core/value_pack.h"
#include "economy/class_hierarchy.h"
#include "economy/name_hash.h"
#include "world/missing_step.h"

namespace {
MissingStepNotice estimateNotice("Count the dynamic events");
MissingStepNotice updateNotice("Update the dynamic events");
MissingStepNotice countNotice("Count an object of the dynamic events");
MissingStepNotice fileNotice("Save the dynamic events file");
MissingStepNotice chainNotice("Chain the dynamic events and make their spawners");
}  // namespace

void DynamicEventType::SetName(std::string_view text) {
  name = std::string(text);
  nameHash = EconomyNameHash(text);
}

DynamicEventChild* DynamicEventType::FindChild(uint32_t type) {
  const auto found =
      std::find_if(children.begin(), children.end(),
                   [type](const DynamicEventChild& child) { return child.type == type; });
  return found == children.end() ? nullptr : &*found;
}

bool DynamicEventType::AddChild(const DynamicEventChild& child) {
  if (FindChild(child.type) != nullptr) return false;
  children.push_back(child);
  return true;
}

DynamicEventType& DynamicEvents::AddType() {
  types_.push_back(std::make_unique<DynamicEventType>());
  types_.back()->index = static_cast<int32_t>(types_.size() - 1);
  return *types_.back();
}

DynamicEventType& DynamicEvents::FindOrAddType(std::string_view name) {
  if (DynamicEventType* const present = FindType(name)) return *present;
  DynamicEventType& added = AddType();
  added.SetName(name);
  return added;
}

DynamicEventType* DynamicEvents::FindType(std::string_view name) {
  for (const auto& type : types_) {
    if (type->name == name) return type.get();
  }
  return nullptr;
}

DynamicEventType* DynamicEvents::FindTypeByNameHash(uint32_t hash) {
  for (const auto& type : types_) {
    if (type->nameHash == hash) return type.get();
  }
  return nullptr;
}

int32_t DynamicEvents::CountChildren() const {
  size_t total = 0;
  for (const auto& type : types_) total += type->children.size();
  return static_cast<int32_t>(total);
}

int32_t DynamicEvents::CountPositions() const {
  size_t total = 0;
  for (const auto& type : types_) total += type->positions.size();
  return static_cast<int32_t>(total);
}

bool DynamicEvents::ReadTypesRecord(ValuePackReader& reader) {
  // An event takes 16 bytes at least (name, ten values, child count), a
  // child 6.
  constexpr size_t kEventBytes = 16;
  constexpr size_t kChildBytes = 6;
  int32_t count = 0;
  if (!reader.ReadRawInt32(count) || count < 0 ||
      static_cast<size_t>(count) > reader.Remaining() / kEventBytes) {
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = reader.ReadString();
    if (reader.Failed()) return false;
    DynamicEventType& type = FindOrAddType(name);
    type.waves = std::max(0, reader.ReadInt());
    type.nominal = std::max(0, reader.ReadInt());
    type.minimum = std::max(0, reader.ReadInt());
    type.maximum = std::max(type.minimum, reader.ReadInt());
    type.lifetime = static_cast<float>(reader.ReadInt());
    type.restock = static_cast<float>(reader.ReadInt());
    type.safeRadius = static_cast<float>(reader.ReadInt());
    type.distanceRadius = static_cast<float>(reader.ReadInt());
    type.cleanupRadius = static_cast<float>(reader.ReadInt());
    type.flags = reader.ReadInt();
    int32_t children = 0;
    if (reader.Failed() || !reader.ReadRawInt32(children) || children < 0 ||
        static_cast<size_t>(children) > reader.Remaining() / kChildBytes) {
      return false;
    }
    // By class, so that a long record stays linear.
    std::unordered_map<uint32_t, size_t> childAt;
    for (size_t at = 0; at < type.children.size(); ++at)
      childAt.emplace(type.children[at].type, at);
    for (int32_t c = 0; c < children; ++c) {
      DynamicEventChild child;
      child.type = static_cast<uint32_t>(reader.ReadInt());
      child.minimum = std::max(0, reader.ReadInt());
      child.maximum = std::max(child.minimum, reader.ReadInt());
      child.lootMinimum = std::max(0, reader.ReadInt());
      child.lootMaximum = std::max(child.lootMinimum, reader.ReadInt());
      child.flags = reader.ReadInt();
      if (reader.Failed()) return false;
      const auto [at, added] = childAt.emplace(child.type, type.children.size());
      if (added) {
        type.children.push_back(child);
      } else {
        child.count = type.children[at->second].count;
        type.children[at->second] = child;
      }
    }
  }
  return true;
}

void DynamicEvents::MarkEventClasses(WRClassHierarchy& types) {
  for (const auto& type : types_) {
    for (const DynamicEventChild& child : type->children) {
      WRStatItem* const record = types.FindTypeById(static_cast<int32_t>(child.type));
      if (record == nullptr) continue;
      record->flags = (record->flags | WRStatItem::kTracked) & ~(WRStatItem::kClassExists | 0x8);
      record->lifetime = type->lifetime;
    }
  }
}

void DynamicEvents::ChainEvents() {
  chainNotice.Report();
}

void DynamicEvents::ResetForEstimate() {
  estimateNotice.Report();
}

void DynamicEvents::FinishEstimate() {
  estimateNotice.Report();
}

void DynamicEvents::LogTypes() {}

void DynamicEvents::Update(float) {
  updateNotice.Report();
}

bool DynamicEvents::SaveFile() {
  fileNotice.Report();
  return true;
}

void DynamicEvents::CountObject(Entity&) {
  countNotice.Report();
}
