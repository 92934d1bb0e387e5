/*
 * Keeps whole sounds by name, oldest first, and counts their bytes in total_. A hit in Get takes
 * the item out and adds it again as the newest. Add then runs Prune, which hands the oldest items
 * to a job once the limit is passed. A change to items_ has to keep total_ in step.
 */
#include "sound/streams/audio_stream_cache.h"

#include "sound/jobs/audio_job_manager.h"

namespace Sound {
namespace {

uint32_t DataSizeOf(const AudioStream& stream) {
  return static_cast<uint32_t>(stream.GetDataSize());
}

}  // namespace

bool CachePruneJob::Process() {
  for (AudioStreamCacheItem& item : items_) {
    if (IsCancelled()) return false;
    item.stream = nullptr;
  }
  items_.Clear();
  return true;
}

Ref<AudioStream> AudioStreamCache::Get(const InternedString& name) {
  for (int i = items_.Size() - 1; i >= 0; --i) {
    if (!(items_[i].name == name)) continue;
    Ref<AudioStream> stream = std::move(items_[i].stream);
    // The item has to leave before Add runs, as Add refuses a name that is already there.
    items_.Delete(i);
    total_ -= DataSizeOf(*stream);
    Add(name, stream.Get());
    return stream;
  }
  return nullptr;
}

bool AudioStreamCache::Add(const InternedString& name, AudioStream* stream) {
  if (stream == nullptr) return false;
  for (const AudioStreamCacheItem& item : items_) {
    if (item.name == name) return false;
  }
  items_.Add(AudioStreamCacheItem{name, Ref<AudioStream>(stream)});
  total_ += DataSizeOf(*stream);
  Prune();
  return true;
}

void AudioStreamCache::Prune() {
  if (total_ <= kLimitBytes) return;
  uint32_t remainder = total_;
  int walked = 0;
  // Seven streams of 10 MiB make 70: the walk goes 60, 50, 40, 30 and stops below 32, so four
  // leave and three stay.
  while (walked < items_.Size() && remainder >= kLimitBytes / 2) {
    remainder -= DataSizeOf(*items_[walked].stream);
    ++walked;
  }
  if (remainder >= kLimitBytes / 2) return;
  AutoArray<AudioStreamCacheItem> pruned;
  for (int i = 0; i < walked; ++i) pruned.Add(std::move(items_[i]));
  items_.Delete(0, walked);
  total_ = remainder;
  Ref<CachePruneJob> job = new CachePruneJob(std::move(pruned));
  // A stopped manager runs nothing: the streams are then freed here.
  Internal::Threading::GetAudioJobManager().Submit(job.Get());
}

void AudioStreamCache::Empty() {
  items_.Clear();
  total_ = 0;
}

AudioStreamCache& GetAudioStreamCache() {
  static Ref<AudioStreamCache> cache = new AudioStreamCache();
  return *cache;
}

}  // namespace Sound
