/*
 * Stores a changed lock value before telling the connection host about it.
 */
#include "network/server/session_lock.h"

#include "network/server/connection_host.h"

void SessionLock::Set(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  host_.ForceSessionInfoUpdate();
  host_.SessionSetLocked(locked);
}
