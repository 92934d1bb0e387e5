#include "entities/target_categories.h"

#include "core/diagnostics.h"

int32_t TargetCategories::FindOrAdd(const char* name) {
  if (name == nullptr || name[0] == '\0') return kNone;
  const auto found = ids_.find(name);
  if (found != ids_.end()) return found->second;
  if (Size() >= kMaxCategories) {
    if (!fullReported_) {
      fullReported_ = true;
      LstF("Target category %s not added: the table holds its limit of %d names", name, kMaxCategories);
    }
    return kNone;
  }
  const int32_t id = Size();
  names_.emplace_back(name);
  ids_.emplace(names_.back(), id);
  return id;
}

int32_t TargetCategories::Find(std::string_view name) const {
  const auto found = ids_.find(std::string(name));
  return found != ids_.end() ? found->second : kNone;
}

const char* TargetCategories::Name(int32_t id) const {
  if (id < 0 || id >= Size()) return nullptr;
  return names_[static_cast<size_t>(id)].c_str();
}
