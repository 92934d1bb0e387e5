/*
 * Keeps idle source voices for reuse, grouped by the output they send to and then by format, so
 * that a wave can take one instead of having the device create it. A returned voice is kept idle,
 * parked while buffers are still queued on it, or queued for destruction. Update has to run
 * repeatedly: it retries the parked voices and hands the destruction queue to an audio job in
 * batches. Shutdown destroys what is left itself.
 */
#include "sound/system/source_voice_cache.h"

#include <algorithm>
#include <utility>

#include "core/profiler/profiler.h"
#include "sound/definitions/sound_error_report.h"
#include "sound/jobs/audio_job_manager.h"

namespace Sound::Internal {

namespace {

// These three fields settle the whole format PcmFormat builds, so voices that agree in them are
// interchangeable.
bool SameFormat(const AudioHeader& a, const AudioHeader& b) {
  return a.channels == b.channels && a.frequency == b.frequency && a.blockAlign == b.blockAlign;
}

void DestroyAll(std::vector<std::unique_ptr<OutputVoice>>& voices) {
  for (std::unique_ptr<OutputVoice>& voice : voices) {
    if (voice != nullptr) voice->DestroyVoice();
  }
  voices.clear();
}

WaveFormat PcmFormat(const AudioHeader& header) {
  WaveFormat format;
  format.formatTag = WaveFormat::kTagPcm;
  format.channels = header.channels;
  format.samplesPerSec = header.frequency;
  format.avgBytesPerSec = header.frequency * header.blockAlign;
  format.blockAlign = header.blockAlign;
  // Bits come from the frame size: 4 bytes over 2 channels give 4 / 2 * 8 = 16. With 0 channels
  // the result is 0 instead of a division by zero.
  format.bitsPerSample =
      header.channels != 0 ? static_cast<uint16_t>(header.blockAlign / header.channels * 8) : 0;
  format.extraSize = 0;
  return format;
}

}  // namespace

bool DestroyJob::Process() {
  ProfilerScope scope("desSVSound", "Sound::Internal::DestroyJob::Process");
  DestroyAll(voices_);
  return true;
}

std::unique_ptr<OutputVoice> SourceVoiceCache::CreateSourceVoice(OutputVoice* output,
                                                                 OutputDevice* device,
                                                                 const AudioHeader& header) {
  ProfilerScope scope("crCacheSound", "Sound::Internal::SourceVoiceCache::CreateSourceVoice");
  if (device == nullptr) return nullptr;
  if (Group* const group = FindGroup(output)) {
    for (Entry& entry : group->entries) {
      // An entry outlives its voices, so a matching one may be empty; the search then ends in
      // CreateNew.
      if (!SameFormat(entry.header, header) || entry.voices.empty()) continue;
      std::unique_ptr<OutputVoice> voice = std::move(entry.voices.back());
      entry.voices.pop_back();
      --group->count;
      ++hits_;
      return voice;
    }
  }
  return CreateNew(output, *device, header);
}

std::unique_ptr<OutputVoice> SourceVoiceCache::CreateNew(OutputVoice* output, OutputDevice& device,
                                                         const AudioHeader& header) {
  ProfilerScope scope("crCreateSound", "Sound::Internal::SourceVoiceCache::CreateSourceVoiceInt");
  // Counted before the device is asked, so a failed creation is a miss too.
  ++misses_;
  SourceVoiceRequest request;
  request.format = PcmFormat(header);
  request.flags = SourceVoiceRequest::kUseFilter;
  request.maxFrequencyRatio = 2.0f;
  request.send = output;
  request.sendFlags = SourceVoiceRequest::kSendUseFilter;
  uint32_t error = 0;
  std::unique_ptr<OutputVoice> voice = device.CreateSourceVoice(request, error);
  if (voice == nullptr) SoundErrorReportF("Error: CreateSourceVoice failed with error: %x", error);
  return voice;
}

void SourceVoiceCache::DestroySourceVoice(std::unique_ptr<OutputVoice> voice, OutputVoice* output,
                                          const AudioHeader& header, Ref<RefCount> dataOwner) {
  ProfilerScope scope("desVHSound", "Sound::Internal::SourceVoiceCache::DestroySourceVoice");
  if (voice == nullptr) return;
  if (output == nullptr) return QueueDestroy(std::move(voice));
  if (voice->QueuedBuffers() > 0) {
    // The queued buffers may still need their data, so dataOwner is held with the voice until
    // Update finds nothing queued.
    parked_.push_back(Parked{std::move(dataOwner), std::move(voice), output, header});
    return;
  }
  Group* group = FindGroup(output);
  if (group == nullptr) {
    groups_.push_back(Group{{}, 0, output});
    group = &groups_.back();
  }
  auto entry = std::find_if(group->entries.begin(), group->entries.end(),
                            [&](const Entry& e) { return SameFormat(e.header, header); });
  if (entry == group->entries.end()) {
    group->entries.push_back(Entry{{}, header});
    entry = group->entries.end() - 1;
  }
  // A full entry does not grow: the voice goes to destruction, and count, which covers idle voices
  // only, stays as it is.
  if (entry->voices.size() >= kMaxIdlePerFormat) return QueueDestroy(std::move(voice));
  entry->voices.push_back(std::move(voice));
  ++group->count;
}

void SourceVoiceCache::QueueDestroy(std::unique_ptr<OutputVoice> voice) {
  destruction_.push_back(std::move(voice));
  ++deleted_;
}

void SourceVoiceCache::ForgetOutputVoice(std::unique_ptr<OutputVoice> output) {
  const auto group = std::find_if(groups_.begin(), groups_.end(),
                                  [&](const Group& g) { return g.output == output.get(); });
  if (group != groups_.end()) {
    for (Entry& entry : group->entries) {
      for (std::unique_ptr<OutputVoice>& voice : entry.voices) QueueDestroy(std::move(voice));
    }
    groups_.erase(group);
  }
  // Queued after the idle voices that send to it, because DestroyAll works front to back and so
  // destroys those senders first.
  if (output != nullptr) QueueDestroy(std::move(output));
}

void SourceVoiceCache::Update() {
  if (destruction_.size() > kDestroyBatch) {
    const bool fresh = job_.IsNull();
    if (fresh) job_ = new DestroyJob;
    // The one job is reused, and its voice list may be refilled only when the last run is done.
    // Until then the queue keeps growing and a later Update sends it.
    if (fresh || job_->IsDone()) {
      job_->Voices() = std::move(destruction_);
      // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
      destruction_.clear();
      job_->SetState(Threading::JobQueued);
      // A stopped manager runs nothing: the voices go at shutdown.
      Threading::GetAudioJobManager().Submit(job_.Get());
    }
  }
  for (auto parked = parked_.begin(); parked != parked_.end();) {
    if (parked->voice->QueuedBuffers() > 0) {
      ++parked;
      continue;
    }
    // With nothing queued, the call does not park the voice again, so parked_ is not added to and
    // the iterator stays valid.
    DestroySourceVoice(std::move(parked->voice), parked->output, parked->header,
                       std::move(parked->dataOwner));
    parked = parked_.erase(parked);
  }
}

void SourceVoiceCache::Shutdown() {
  for (Group& group : groups_) {
    for (Entry& entry : group.entries) DestroyAll(entry.voices);
  }
  groups_.clear();
  DestroyAll(destruction_);
  if (!job_.IsNull()) {
    // Cancel comes before the job's list is touched, since Process empties the same list.
    Threading::GetAudioJobManager().Cancel(job_.Get());
    // A job taken out of the queue unrun still holds its voices.
    DestroyAll(job_->Voices());
    job_ = nullptr;
  }
  // The voices go before the clear that releases their dataOwner references, because their queued
  // buffers may still use that data.
  for (Parked& parked : parked_) parked.voice->DestroyVoice();
  parked_.clear();
}

int32_t SourceVoiceCache::IdleCount(const OutputVoice* output) const {
  const Group* const group = FindGroup(output);
  // Parked voices and those awaiting destruction are not counted.
  return group != nullptr ? group->count : 0;
}

size_t SourceVoiceCache::EntryCount(const OutputVoice* output) const {
  const Group* const group = FindGroup(output);
  // Counts formats, including ones whose voices have all been taken.
  return group != nullptr ? group->entries.size() : 0;
}

SourceVoiceCache::Group* SourceVoiceCache::FindGroup(const OutputVoice* output) {
  for (Group& group : groups_) {
    if (group.output == output) return &group;
  }
  return nullptr;
}

const SourceVoiceCache::Group* SourceVoiceCache::FindGroup(const OutputVoice* output) const {
  for (const Group& group : groups_) {
    if (group.output == output) return &group;
  }
  return nullptr;
}

SourceVoiceCache& GetSourceVoiceCache() {
  static SourceVoiceCache cache;
  return cache;
}

}  // namespace Sound::Internal
