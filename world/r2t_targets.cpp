#include "world/r2t_targets.h"

#include <utility>

#include "world/camera_effect.h"

namespace r2t_targets {

R2TServices* installedServices = nullptr;

}  // namespace r2t_targets

int32_t R2TTgtPars::Resolve() {
  if (index_ == -1) index_ = description_ != nullptr && !description_->entries.empty() ? 0 : -1;
  return index_;
}

R2TTgtEntry* R2TTgtPars::Entry() {
  if (index_ < 0 || description_ == nullptr || static_cast<size_t>(index_) >= description_->entries.size()) {
    return nullptr;
  }
  return &description_->entries[static_cast<size_t>(index_)];
}

Ref<CameraEffect> R2TServices::CreateInsideEffect(Object&) { return Ref<CameraEffect>(); }

R2TServices& TheR2TServices() {
  static R2TServices standIn;
  return r2t_targets::installedServices != nullptr ? *r2t_targets::installedServices : standIn;
}

R2TServices* InstallR2TServices(R2TServices* services) {
  return std::exchange(r2t_targets::installedServices, services);
}
