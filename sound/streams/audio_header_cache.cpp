/*
 * Keeps a bounded set of sound headers by name and evicts the one unused for longest. The bank
 * answers lookups, while a doubly linked list through the items' own pointers records the order of
 * use. The list owns one reference to each item, taken in Add, so removing an item for good needs
 * both Unlink and Release.
 */
#include "sound/streams/audio_header_cache.h"

#include "sound/definitions/sound_error_report.h"

namespace Sound::Internal {

AudioHeaderCache::AudioHeaderCache() = default;

AudioHeaderCache::~AudioHeaderCache() {
  Empty();
}

const AudioHeader* AudioHeaderCache::Find(const InternedString& name) {
  AudioHeaderCacheItem* item = BaseBank::Find(name);
  if (item == nullptr) return nullptr;
  // Relinking makes the item the newest. The returned pointer leads into the item and lasts only
  // as long as it does.
  Unlink(item);
  LinkNewest(item);
  return &item->header_;
}

void AudioHeaderCache::Add(const InternedString& name, const AudioHeader& header) {
  if (!header.IsValid() || name.IsNull()) return;
  // A known name keeps its header and its place in the order.
  if (BaseBank::Find(name) != nullptr) return;
  while (listCount_ > 0 && (Count() >= kCapacity || listCount_ >= kCapacity)) EvictOldest();
  Ref<AudioHeaderCacheItem> item = new AudioHeaderCacheItem(name, header);
  Insert(item.Get());
  item->AddRef();  // the list's reference
  LinkNewest(item.Get());
}

void AudioHeaderCache::Empty() {
  Clear();
  // The list's own references keep the items alive for this walk.
  while (oldest_ != nullptr) {
    AudioHeaderCacheItem* item = oldest_;
    Unlink(item);
    item->Release();
  }
}

void AudioHeaderCache::LinkNewest(AudioHeaderCacheItem* item) {
  item->older_ = newest_;
  item->newer_ = nullptr;
  if (newest_ != nullptr) newest_->newer_ = item;
  newest_ = item;
  if (oldest_ == nullptr) oldest_ = item;
  ++listCount_;
}

void AudioHeaderCache::Unlink(AudioHeaderCacheItem* item) {
  if (item->older_ != nullptr) item->older_->newer_ = item->newer_;
  if (item->newer_ != nullptr) item->newer_->older_ = item->older_;
  if (oldest_ == item) oldest_ = item->newer_;
  if (newest_ == item) newest_ = item->older_;
  item->older_ = item->newer_ = nullptr;
  --listCount_;
}

// An item the bank has lost is still unlinked after the report, so that the
// list and the bank hold the same items and eviction ends.
void AudioHeaderCache::EvictOldest() {
  AudioHeaderCacheItem* item = oldest_;
  if (!Remove(item->GetName()))
    SoundErrorReport("Header cache inconsistency - item not found in list !!!");
  Unlink(item);
  // Comes last, as it may destroy the item.
  item->Release();
}

AudioHeaderCache& GetAudioHeaderCache() {
  static AudioHeaderCache cache;
  return cache;
}

}  // namespace Sound::Internal
