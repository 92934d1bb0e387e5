/*
 * Forwards keep-alive calls to whichever object is installed, held in one atomic pointer that
 * starts at an idle object.
 */
#include "core/global_alive.h"

#include <atomic>

namespace {

GlobalAliveInterface gIdle;
// Long operations run on any thread, so the pointer is read atomically.
std::atomic<GlobalAliveInterface*> gInstalled{&gIdle};

}  // namespace

GlobalAliveInterface* SetGlobalAlive(GlobalAliveInterface* alive) {
  // Null becomes gIdle, so the pointer is never null and GetGlobalAlive can dereference it
  // unchecked.
  return gInstalled.exchange(alive != nullptr ? alive : &gIdle, std::memory_order_acq_rel);
}

GlobalAliveInterface& GetGlobalAlive() {
  return *gInstalled.load(std::memory_order_acquire);
}

void GlobalAlive() {
  GetGlobalAlive().Alive();
}

void GlobalAliveRegister(GlobalAliveCallback callback) {
  GetGlobalAlive().Register(callback);
}

void GlobalAliveUnregister(GlobalAliveCallback callback) {
  GetGlobalAlive().Unregister(callback);
}
