/*
 * Keeps one process-wide file lock in a static object that both functions share.
 */
#include "app/profile_lock.h"

#include "app/report_log.h"
#include "platform/file_lock.h"

namespace {

platform::FileLock& HeldLock() {
  static platform::FileLock lock;
  return lock;
}

}  // namespace

bool LockProfileFolder(std::string& why) {
  const std::string path = LogFileBasePath() + ".lock";
  platform::FileLock& held = HeldLock();
  // The old lock goes before the new attempt, so a failure leaves the process holding none.
  held.Release();
  held = platform::FileLock::TryAcquire(path);
  if (held.IsHeld()) return true;
  why = held.HeldElsewhere()
            ? "another server runs on this profile folder (it holds " + path + ")"
            : "cannot lock the profile folder through " + path + ": " + held.ErrorText();
  return false;
}

void UnlockProfileFolder() {
  HeldLock().Release();
}
