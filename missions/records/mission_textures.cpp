/*
 * Keeps one process-wide pointer to the picture source and falls back to a built-in source of null
 * pictures while none is installed.
 */
#include "missions/records/mission_textures.h"

#include "core/diagnostics.h"

namespace {

MissionTextures*& Installed() {
  static MissionTextures* textures = nullptr;
  return textures;
}

}  // namespace

Ref<Texture> MissionTextures::Load(const RString&) {
  static bool reported = false;
  if (!reported) {
    reported = true;
    LstF("Mission icons and brushes have no pictures: no texture source is installed");
  }
  return Ref<Texture>();
}

MissionTextures& TheMissionTextures() {
  static MissionTextures none;
  MissionTextures* const installed = Installed();
  return installed != nullptr ? *installed : none;
}

// Takes no ownership: the replaced source is handed back, not deleted.
MissionTextures* InstallMissionTextures(MissionTextures* textures) {
  MissionTextures* const previous = Installed();
  Installed() = textures;
  return previous;
}
