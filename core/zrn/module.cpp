/*
 * Counts references on items, turns class names and types into new objects, and keeps a module's
 * table of reflected classes. A module asks its linked collections before its own factories, and
 * the first object made ends the search. Factories and linked collections are held as bare
 * pointers, so they must outlive the lookups that use them. Both class registrations pass through
 * Admit; only the owning one also keeps the class alive in owned_.
 */
#include "core/zrn/module.h"

#include <algorithm>
#include <cstring>

namespace zrn {
namespace {

// The collation order of types: by name, then by address for equal names.
bool TypeBefore(const TypeInfo* left, const TypeInfo* right) {
  // Types that share a name but differ in address stay separate entries, and std::less orders
  // unrelated pointers where a plain < need not.
  const int order = std::strcmp(left->name, right->name);
  if (order != 0) return order < 0;
  return std::less<const TypeInfo*>()(left, right);
}

}  // namespace

const TypeInfo Item::kTypeInfo{"Item"};
const TypeInfo Module::kTypeInfo{"Module"};

void Item::SetName(std::string_view name) {
  if (name.data() == name_.data() && name.size() == name_.size()) return;
  name_.assign(name);
}

int32_t Item::Release() const {
  // fetch_sub answers the count before the release, hence the minus one: a count of 2 gives 1, the
  // next call gives 0 and deletes. The result stays in a local because the member is gone by then.
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

void ClassFactoryCollection::AddFactory(const ItemFactory& factory) {
  const TypeInfo* const type = factory.GetTypeInfo();
  const auto position = std::lower_bound(
      factories_.begin(), factories_.end(), type,
      [](const auto& entry, const TypeInfo* key) { return TypeBefore(entry.first, key); });
  if (position != factories_.end() && position->first == type) return;
  factories_.insert(position, {type, &factory});
}

Item* ClassFactoryCollection::FindFactory(std::string_view className) const {
  // The scan is linear because the order follows the type's name, while the match is on the
  // factory's own class name. A match whose Create makes nothing ends the scan with null.
  for (const auto& [type, factory] : factories_)
    if (className == factory->GetClassName()) return factory->Create();
  return nullptr;
}

std::unique_ptr<EntityComponent> ClassFactoryCollection::FindComponentFactory(
    std::string_view className) const {
  for (const auto& [type, factory] : factories_)
    if (className == factory->GetClassName()) return factory->CreateComponent();
  return nullptr;
}

Item* ClassFactoryCollection::FindFactoryByType(const TypeInfo* type) const {
  // TypeBefore reads the key's name, so a null type must not reach the search.
  if (type == nullptr) return nullptr;
  const auto position = std::lower_bound(
      factories_.begin(), factories_.end(), type,
      [](const auto& entry, const TypeInfo* key) { return TypeBefore(entry.first, key); });
  if (position == factories_.end() || position->first != type) return nullptr;
  return position->second->Create();
}

void Module::LinkFactories(const ClassFactoryCollection& collection) {
  linked_.push_back(&collection);
}

Item* Module::CreateByName(std::string_view className) const {
  for (auto linked = linked_.rbegin(); linked != linked_.rend(); ++linked)
    if (Item* made = (*linked)->FindFactory(className)) return made;
  return FindFactory(className);
}

std::unique_ptr<EntityComponent> Module::CreateComponentByName(std::string_view className) const {
  for (auto linked = linked_.rbegin(); linked != linked_.rend(); ++linked)
    if (auto made = (*linked)->FindComponentFactory(className)) return made;
  return FindComponentFactory(className);
}

Item* Module::CreateByType(const TypeInfo* type) const {
  for (auto linked = linked_.rbegin(); linked != linked_.rend(); ++linked)
    if (Item* made = (*linked)->FindFactoryByType(type)) return made;
  return FindFactoryByType(type);
}

Module::~Module() {
  // A vector doesn't promise an order for destroying its elements, so they are sorted by falling
  // address and reset one by one.
  std::sort(owned_.begin(), owned_.end(),
            [](const auto& left, const auto& right) {
              return std::greater<const void*>()(left.get(), right.get());
            });
  for (auto& reflected : owned_) reflected.reset();
}

bool Module::Admit(GenericClass<BaseVariableDef>& reflected) {
  const GenericClass<BaseVariableDef>* const address = &reflected;
  const auto position = std::lower_bound(byAddress_.begin(), byAddress_.end(), address,
                                         std::less<const void*>());
  if (position != byAddress_.end() && *position == address) return false;
  // The name is inserted as the last check, so a refusal leaves all tables unchanged. A class
  // without a name is registered, yet FindClass can't find it.
  if (!reflected.Name().empty() && !classes_.emplace(reflected.Name(), &reflected).second)
    return false;
  byAddress_.insert(position, address);
  registered_.push_back(&reflected);
  return true;
}

bool Module::RegisterClass(GenericClass<BaseVariableDef>& reflected) {
  return Admit(reflected);
}

bool Module::RegisterClass(std::unique_ptr<GenericClass<BaseVariableDef>> reflected) {
  if (reflected == nullptr || !reflected->IsOwnedByModule() || !Admit(*reflected)) return false;
  owned_.push_back(std::move(reflected));
  return true;
}

GenericClass<BaseVariableDef>* Module::FindClass(std::string_view name) const {
  const auto found = classes_.find(name);
  return found != classes_.end() ? found->second : nullptr;
}

}  // namespace zrn
