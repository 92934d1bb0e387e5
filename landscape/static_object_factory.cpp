/*
 * Holds one process-wide factory pointer and routes each object creation through it, or to the
 * plain fallback.
 */
#include "landscape/static_object_factory.h"

#include <atomic>

#include "landscape/plain_static_object.h"
#include "network/messages/network_object.h"

namespace {

std::atomic<StaticObjectFactory> gFactory{nullptr};
MissingHookNotice gNoFactory{"The classes of static objects"};

}  // namespace

Ref<Object> CreateStaticObjectFromClass(LODShape* shape, int32_t fileId, int64_t objectId) {
  // Loaded once, so the pointer tested is the one called even when another thread installs null
  // meanwhile.
  if (const StaticObjectFactory factory = gFactory.load(std::memory_order_acquire)) {
    return factory(shape, fileId, objectId);
  }
  gNoFactory.Report();
  return Ref<Object>(new PlainStaticObject(shape, {fileId, objectId}));
}

void InstallStaticObjectFactory(StaticObjectFactory factory) { gFactory.store(factory, std::memory_order_release); }
