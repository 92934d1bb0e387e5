#include "textures/texture.h"

#include <atomic>

#include "textures/lower_case_name.h"

namespace {

std::atomic<AbstractTextBank*> installedTextBank{nullptr};

TextBankDummy& ProcessTextBank() {
  static TextBankDummy bank;
  return bank;
}

}  // namespace

Ref<Texture> TextBankDummy::Load(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  std::string key = LowerCaseName(name);
  std::lock_guard guard(lock_);
  const auto found = textures_.find(key);
  if (found != textures_.end()) return found->second;
  Ref<Texture> made = new TextureDummy(RString(key.c_str()));
  textures_.emplace(std::move(key), made);
  return made;
}

AbstractTextBank& GetTextBank() {
  AbstractTextBank* const bank = installedTextBank.load(std::memory_order_acquire);
  return bank != nullptr ? *bank : ProcessTextBank();
}

AbstractTextBank* InstallTextBank(AbstractTextBank* bank) {
  return installedTextBank.exchange(bank, std::memory_order_acq_rel);
}

Ref<Texture> LoadTexture(const char* name) { return GetTextBank().Load(name); }
