#pragma once
// A request to load a resource in the background: the loader thread runs
// DoLoad, the main thread then runs Finish during the manager's per-frame
// Update. A request registers itself as its target's pending load for its
// whole life. A request that uses its target in DoLoad holds its own
// reference of it: a cancelled request may still be running there.

#include <atomic>
#include <cstdint>

namespace zrn {

class ResourceRef;

// What a request loads, for the manager's pending counters.
enum class LoadRequestKind : uint8_t { kOther, kObject, kTexture };

class LoadResource {
 public:
  explicit LoadResource(ResourceRef& target);
  LoadResource(const LoadResource&) = delete;
  LoadResource& operator=(const LoadResource&) = delete;
  // Clears the target's pending load when it is still this request.
  virtual ~LoadResource();

  virtual const char* GetClassName() const { return "LoadResource"; }
  virtual LoadRequestKind Kind() const { return LoadRequestKind::kOther; }
  // The text messages name the request by: the target's resource name.
  virtual const char* Name() const;
  // On the loader thread; true when the data was read.
  virtual bool DoLoad() = 0;
  // On the main thread, also after a failed DoLoad.
  virtual void Finish() = 0;
  // Bytes of decoded data the request holds.
  virtual uint32_t DataSize() const { return 0; }

  ResourceRef& Target() const { return target_; }
  int32_t Priority() const { return priority_; }
  // The archive index in the top 8 bits, the file's place in it below; 0
  // for a target without a file id.
  uint32_t FileLocationKey() const { return locationKey_; }

 private:
  friend class ResourceLoadQueue;
  enum class Place : uint8_t { kNone, kPending, kRunning, kFinished };

  ResourceRef& target_;
  const int32_t priority_;
  const uint32_t locationKey_;
  int64_t queueKey_ = 0;
  uint32_t storedDataSize_ = 0;
  Place place_ = Place::kNone;
  std::atomic<bool> cancelled_{false};
  LoadResource* next_ = nullptr;
  LoadResource* previous_ = nullptr;
};

}  // namespace zrn
