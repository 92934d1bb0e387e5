#pragma once
// The platform's callbacks by id: an object registers a handler for an id
// and unregisters it before it goes; the platform library delivers each
// answer to the handlers registered for its id. While the library is not
// installed nothing is delivered, but registrations are kept all the same,
// so the registering code runs as it would with the library.

#include <cstddef>
#include <cstdint>
#include <vector>

class PlatformCallback {
 public:
  virtual ~PlatformCallback() = default;
  virtual void Run(const void* data, size_t size) = 0;
};

// Main thread only, like the platform's own callback pump.
class PlatformCallbackRegistry {
 public:
  void Register(PlatformCallback& callback, int32_t id);
  void Unregister(PlatformCallback& callback);
  bool IsRegistered(const PlatformCallback& callback) const;
  size_t Count() const { return entries_.size(); }
  // Hands an answer of the id to its handlers.
  void Deliver(int32_t id, const void* data, size_t size);

 private:
  struct Entry {
    PlatformCallback* callback;
    int32_t id;
  };
  std::vector<Entry> entries_;
};

// The process's registry.
PlatformCallbackRegistry& ThePlatformCallbacks();
