/*
 * Keeps one atomic pointer to the installed name resolver and hands out a built-in one that finds
 * nothing while the pointer is null, so callers get a usable reference at any time.
 */
#include "src/physics/material_type_names.h"

#include <atomic>

#include "src/system/engine_log.h"

namespace zrn {
namespace {

class NoMaterialTypeNames final : public MaterialTypeNames {
 public:
  bool Find(std::string_view, int32_t&) const override {
    Report();
    return false;
  }
  void ForEachConstant(const std::function<void(const std::string&, int32_t)>&) const override { Report(); }

 private:
  void Report() const {
    // The exchange lets just one caller see false, so the message appears once even with several
    // threads.
    if (!reported_.exchange(true)) {
      EngineLog(kLogInformation, kLogChannelNone,
               "Physics materials: no script constants to resolve material types, nothing behind this step yet");
    }
  }
  mutable std::atomic<bool> reported_{false};
};

NoMaterialTypeNames gNoNames;
std::atomic<const MaterialTypeNames*> gNames{nullptr};

}  // namespace

void InstallMaterialTypeNames(const MaterialTypeNames* names) {
  gNames.store(names, std::memory_order_release);
}

const MaterialTypeNames& GetMaterialTypeNames() {
  const MaterialTypeNames* const names = gNames.load(std::memory_order_acquire);
  return names != nullptr ? *names : gNoNames;
}

}  // namespace zrn
