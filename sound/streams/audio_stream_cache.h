#pragma once
// Recently loaded whole sounds, kept so that a wave of the same sound shares
// the decoded data instead of reading the file again.
//
// Past 64 MiB of data the oldest streams leave until less than half remains;
// they are freed on an audio worker, not on the wave thread. Wave thread only.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/jobs/audio_job.h"
#include "sound/streams/audio_stream.h"

namespace Sound {

struct AudioStreamCacheItem {
  InternedString name;
  Ref<AudioStream> stream;
};

// Releases the pruned streams on the worker that runs it.
class CachePruneJob : public Internal::Threading::AudioJob {
 public:
  explicit CachePruneJob(AutoArray<AudioStreamCacheItem> items) : items_(std::move(items)) {}
  bool Process() override;
  const char* GetName() const override { return "CachePruneJob"; }
  int32_t ItemCount() const { return items_.Size(); }

 private:
  AutoArray<AudioStreamCacheItem> items_;
};

class AudioStreamCache : public RefCount {
 public:
  static constexpr uint32_t kLimitBytes = 67108864;

  // The cached stream of that name, now the newest; null when none. A
  // reference, since a stream larger than the cache leaves it at once.
  Ref<AudioStream> Get(const InternedString& name);
  // False for a null stream or a name cached already.
  bool Add(const InternedString& name, AudioStream* stream);
  void Prune();
  // Drops every stream (memory is short).
  void Empty();

  uint32_t GetTotal() const { return total_; }
  int32_t Count() const { return items_.Size(); }

 private:
  AutoArray<AudioStreamCacheItem> items_;  // oldest first
  uint32_t total_ = 0;
};

// The process's stream cache, made on first use.
AudioStreamCache& GetAudioStreamCache();

}  // namespace Sound
