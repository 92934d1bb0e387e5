#pragma once
// One server per profile folder: two servers on one folder would append to
// the same logs and rewrite the same settings. The lock is a file beside the
// report log, held for the process's life.

#include <string>

// Takes the lock of the current profile folder (giving up one held before);
// false, with a line for the operator in why, when it cannot be taken.
bool LockProfileFolder(std::string& why);
// For a restart: the new process must be able to take the lock.
void UnlockProfileFolder();
