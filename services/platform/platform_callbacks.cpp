/*
 * Keeps a list of callbacks with their ids and passes each delivered event to the matching ones.
 * It stores plain pointers, so a callback must be unregistered before it is destroyed.
 */
#include "services/platform/platform_callbacks.h"

#include <algorithm>

void PlatformCallbackRegistry::Register(PlatformCallback& callback, int32_t id) {
  // A callback holds one id at a time: registering it again, even under another id, changes
  // nothing until it is unregistered.
  if (IsRegistered(callback)) return;
  entries_.push_back({&callback, id});
}

void PlatformCallbackRegistry::Unregister(PlatformCallback& callback) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.callback == &callback; });
}

bool PlatformCallbackRegistry::IsRegistered(const PlatformCallback& callback) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return entry.callback == &callback; });
}

void PlatformCallbackRegistry::Deliver(int32_t id, const void* data, size_t size) {
  // A handler may unregister itself (or others) while it runs.
  const std::vector<Entry> entries = entries_;
  for (const Entry& entry : entries) {
    // The loop runs over the copy, but the live list is asked before each call, so a handler
    // removed during this delivery is skipped and one added waits for the next.
    if (entry.id == id && IsRegistered(*entry.callback)) entry.callback->Run(data, size);
  }
}

PlatformCallbackRegistry& ThePlatformCallbacks() {
  static PlatformCallbackRegistry registry;
  return registry;
}
