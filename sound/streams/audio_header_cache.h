#pragma once
// The headers of the last 2048 sounds asked for, so that a header-only load
// of a known sound needs no job and no file access.
//
// The bank and the use-order list always hold the same items; the oldest in
// use order (found or added longest ago) is evicted first. Wave thread only.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/sound_name_bank.h"
#include "sound/streams/audio_header.h"

namespace Sound {
namespace Internal {
class AudioHeaderCache;
}

class AudioHeaderCacheItem : public RefCount {
 public:
  AudioHeaderCacheItem(InternedString name, const AudioHeader& header)
      : name_(std::move(name)), header_(header) {}
  const InternedString& GetName() const { return name_; }
  const AudioHeader& GetHeader() const { return header_; }

 private:
  friend class Internal::AudioHeaderCache;
  InternedString name_;
  AudioHeader header_;
  AudioHeaderCacheItem* older_ = nullptr;
  AudioHeaderCacheItem* newer_ = nullptr;
};

namespace Internal {

class AudioHeaderCache : public BaseBank<AudioHeaderCacheItem> {
 public:
  static constexpr int32_t kCapacity = 2048;

  AudioHeaderCache();
  ~AudioHeaderCache();
  AudioHeaderCache(const AudioHeaderCache&) = delete;
  AudioHeaderCache& operator=(const AudioHeaderCache&) = delete;

  // The cached header, now the newest; null when unknown.
  const AudioHeader* Find(const InternedString& name);
  // Valid headers of names not cached yet enter as the newest.
  void Add(const InternedString& name, const AudioHeader& header);
  int32_t ListCount() const { return listCount_; }
  // Drops every item.
  void Empty();

 private:
  void LinkNewest(AudioHeaderCacheItem* item);
  void Unlink(AudioHeaderCacheItem* item);
  void EvictOldest();

  // The list's head: the oldest item follows it, the newest precedes it.
  AudioHeaderCacheItem* oldest_ = nullptr;
  AudioHeaderCacheItem* newest_ = nullptr;
  int32_t listCount_ = 0;
};

// The process's header cache, made on first use.
AudioHeaderCache& GetAudioHeaderCache();

}  // namespace Internal
}  // namespace Sound
