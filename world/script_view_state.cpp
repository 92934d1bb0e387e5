#include "world/script_view_state.h"

#include <algorithm>

void CameraShakeManager::Add(const CameraShakeSource& source) {
  if (sources_.size() >= kMaxSources) sources_.erase(sources_.begin());
  sources_.push_back(source);
}

void ScriptCameraList::DropGone() {
  cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(),
                                [](const ObjectLink& camera) { return camera.Get() == nullptr; }),
                 cameras_.end());
}

bool ScriptCameraList::HasRoom() {
  if (cameras_.size() < kMaxCameras) return true;
  DropGone();
  return cameras_.size() < kMaxCameras;
}

size_t ScriptCameraList::Count() {
  DropGone();
  return cameras_.size();
}
