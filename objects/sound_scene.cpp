#include "objects/sound_scene.h"

#include "core/diagnostics.h"

namespace {

NullSoundScene gNoSoundOutput;
std::atomic<SoundScene*> gSoundScene{nullptr};

}  // namespace

bool NullSoundScene::IsAudible(const Vector3&, float) const {
  ReportFirstUse();
  return false;
}

std::unique_ptr<PlayingSound> NullSoundScene::Play(const SoundStart&) {
  ReportFirstUse();
  return nullptr;
}

void NullSoundScene::ReportFirstUse() const {
  if (!reported_.exchange(true, std::memory_order_relaxed)) {
    LstF("Sound scene: no sound output in this process; sounds are not played");
  }
}

SoundScene& CurrentSoundScene() {
  SoundScene* const scene = gSoundScene.load(std::memory_order_acquire);
  return scene != nullptr ? *scene : gNoSoundOutput;
}

void InstallSoundScene(SoundScene* scene) { gSoundScene.store(scene, std::memory_order_release); }
