// The character's lip sync: its head plays the sentence's ".lip" file.

#include "game/characters/heads/lip_sync.h"
#include "game/characters/man/man.h"

bool Man::AttachLipSync(const char* sound, float speed) {
  head.face.AttachLipSync(sound, speed, CurrentLipFileSource());
  return head.face.LipSync() != nullptr;
}

bool Man::IsLipSyncReady(const char* sound) { return head.face.IsLipSyncReady(sound, CurrentLipFileSource()); }
