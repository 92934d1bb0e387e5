#include "economy/dynamic_events.h"

#include <algorithm>

#include "economy/name_hash.h"
#include "world/missing_step.h"

namespace {
MissingStepNotice estimateNotice("Count the dynamic events");
MissingStepNotice updateNotice("Update the dynamic events");
MissingStepNotice countNotice("Count an object of the dynamic events");
MissingStepNotice fileNotice("Save the dynamic events file");
MissingStepNotice markNotice("Mark the classes of the dynamic events");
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

void DynamicEvents::MarkEventClasses() {
  markNotice.Report();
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
