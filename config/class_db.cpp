#include "config/class_db.h"

#include "config/param_array.h"

namespace {

std::unique_ptr<ClassEntry> Wrap(ParamEntryPtr entry) {
  if (!entry) return nullptr;
  return std::make_unique<ParamClassEntry>(std::move(entry));
}

}  // namespace

ParamClassArrayItem::ParamClassArrayItem(const IParamArrayValue& item) : item_(&item) {}
ParamClassArrayItem::~ParamClassArrayItem() = default;
float ParamClassArrayItem::GetFloat() const {
  return item_->GetFloat();
}
int32_t ParamClassArrayItem::GetInt() const {
  return item_->GetInt();
}
RString ParamClassArrayItem::GetValueText() const {
  return item_->GetValue();
}
RString ParamClassArrayItem::GetValueString() const {
  return item_->GetValue();
}

std::unique_ptr<ClassEntry> ParamClassEntry::GetEntryByIndex(int index) const {
  return Wrap(entry_->GetEntryByIndex(index));
}

std::unique_ptr<ClassEntry> ParamClassEntry::FindEntry(const char* name) const {
  return Wrap(entry_->FindEntry(name));
}

std::unique_ptr<ClassArrayItem> ParamClassEntry::GetItem(int index) const {
  return std::make_unique<ParamClassArrayItem>(entry_->GetItem(index));
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddArray(const char* name) {
  return Wrap(entry_->AddArray(name));
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddClass(const char* name, bool forceNew) {
  ParamClass* const added = entry_->AddClass(name, forceNew);
  if (added == nullptr) return nullptr;
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(added, added));
}

std::unique_ptr<ClassEntry> ParamClassDb::GetRoot() {
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(&file_, &file_));
}

ParamClassDbFunctions& ParamClassDbFunctions::Instance() {
  static ParamClassDbFunctions functions;
  return functions;
}
