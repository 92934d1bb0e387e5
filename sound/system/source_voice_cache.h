#pragma once
// Idle source voices kept for reuse, by the voice they send to and by their
// sample format (channels, rate and block size; the data size does not
// matter). A returned voice that still has buffers queued is parked, with
// its data held, until the device has played them; surplus voices are
// destroyed in batches on an audio worker.
//
// Everything but the destroy job runs on the thread that drives the sound
// system; the job works on its own list, handed over only while it is
// neither waiting nor running.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/ref_count.h"
#include "sound/jobs/audio_job.h"
#include "sound/streams/audio_header.h"
#include "sound/system/output_device.h"

namespace Sound::Internal {

class DestroyJob final : public Threading::AudioJob {
 public:
  bool Process() override;
  const char* GetName() const override { return "DestroyJob"; }

  std::vector<std::unique_ptr<OutputVoice>>& Voices() { return voices_; }

 private:
  std::vector<std::unique_ptr<OutputVoice>> voices_;
};

class SourceVoiceCache {
 public:
  static constexpr size_t kMaxIdlePerFormat = 256;
  // A destruction list longer than this goes to the destroy job.
  static constexpr size_t kDestroyBatch = 8;

  SourceVoiceCache() = default;
  ~SourceVoiceCache() { Shutdown(); }
  SourceVoiceCache(const SourceVoiceCache&) = delete;
  SourceVoiceCache& operator=(const SourceVoiceCache&) = delete;

  // An idle voice of the format sending to `output`, else a new one made on
  // the device; null without a device or when the device refuses ("Error:
  // CreateSourceVoice failed with error: %x").
  std::unique_ptr<OutputVoice> CreateSourceVoice(OutputVoice* output, OutputDevice* device,
                                                 const AudioHeader& header);
  // Takes a voice back; `dataOwner` keeps its sound data while it plays out.
  void DestroySourceVoice(std::unique_ptr<OutputVoice> voice, OutputVoice* output,
                          const AudioHeader& header, Ref<RefCount> dataOwner);
  // A submix lets go of its voice: its idle voices and the voice go.
  void ForgetOutputVoice(std::unique_ptr<OutputVoice> output);
  // Once a commit: hands a long destruction list to the job, and takes
  // back the parked voices that have played out.
  void Update();
  // Destroys every voice it holds, here and now.
  void Shutdown();

  uint32_t Hits() const { return hits_; }
  uint32_t Misses() const { return misses_; }
  uint32_t Deleted() const { return deleted_; }
  size_t ParkedCount() const { return parked_.size(); }
  size_t QueuedForDestruction() const { return destruction_.size(); }
  // Idle voices sending to `output`, and the format entries they are in.
  int32_t IdleCount(const OutputVoice* output) const;
  size_t EntryCount(const OutputVoice* output) const;
  // The destroy job, or null before the first batch.
  const Threading::AudioJob* Job() const { return job_.Get(); }

 private:
  struct Entry {
    std::vector<std::unique_ptr<OutputVoice>> voices;
    AudioHeader header;
  };
  struct Group {
    std::vector<Entry> entries;
    int32_t count = 0;
    OutputVoice* output = nullptr;
  };
  struct Parked {
    Ref<RefCount> dataOwner;
    std::unique_ptr<OutputVoice> voice;
    OutputVoice* output = nullptr;
    AudioHeader header;
  };

  std::unique_ptr<OutputVoice> CreateNew(OutputVoice* output, OutputDevice& device,
                                         const AudioHeader& header);
  void QueueDestroy(std::unique_ptr<OutputVoice> voice);
  Group* FindGroup(const OutputVoice* output);
  const Group* FindGroup(const OutputVoice* output) const;

  Ref<DestroyJob> job_;
  std::vector<std::unique_ptr<OutputVoice>> destruction_;
  std::vector<Group> groups_;
  uint32_t misses_ = 0;
  uint32_t hits_ = 0;
  uint32_t deleted_ = 0;
  std::list<Parked> parked_;
};

// The process's cache, made on first use.
SourceVoiceCache& GetSourceVoiceCache();

}  // namespace Sound::Internal
