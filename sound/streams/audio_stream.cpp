/*
 * Answers a wave's load requests from the cheapest source at hand and hands the PCM data out
 * buffer by buffer. Load tries the stream cache, then data duplicated earlier, then the header
 * cache, and only then starts a job, whose result PollJob collects on a later call. Short sounds
 * end up in one shared buffer; long ones pass through the ready, locked and spare lists as
 * LoadNext, Lock and Unlock are called in turn.
 */
#include "sound/streams/audio_stream.h"

#include "sound/jobs/audio_job_manager.h"
#include "sound/streams/audio_header_cache.h"
#include "sound/streams/audio_stream_cache.h"

namespace Sound {
namespace {

using Internal::AudioStreamJob;
using Internal::LoadContentJob;
using Internal::LoadHeaderJob;
using Internal::LoadStreamNextJob;

// A buffer's bytes and object, in equal shares among its holders.
double BufferShare(const Ref<AudioBuffer>& buffer) {
  // A buffer with four holders counts a quarter for each, so summing over the holders counts it
  // once.
  if (buffer.IsNull()) return 0.0;
  const int32_t holders = buffer->RefCounter() > 0 ? buffer->RefCounter() : 1;
  return static_cast<double>(buffer->Capacity() + sizeof(AudioBuffer)) / holders;
}

double PartsShare(const AutoArray<Ref<AudioBuffer>>& parts) {
  double total = static_cast<double>(parts.MaxSize()) * sizeof(Ref<AudioBuffer>);
  for (const Ref<AudioBuffer>& part : parts) total += BufferShare(part);
  return total;
}

}  // namespace

size_t AudioStream::GetMemoryUsed() const {
  const double total = GetObjectSize() + BufferShare(wholeBuffer_) + PartsShare(readyParts_) +
                       PartsShare(lockedParts_) + PartsShare(spareParts_);
  return static_cast<size_t>(total);
}

AudioLoadResult AudioStream::Load(bool headerOnly, bool loop, int32_t startPosition) {
  if (state_ == Failed) return LoadFailed;
  if (state_ == Ready) return Answer(headerOnly);
  // Polling comes before anything else is started, so repeated calls never queue a second job. The
  // answer follows the pending job's kind, not this call's headerOnly.
  if (!pendingJob_.IsNull()) return PollJob();
  if (const Ref<AudioStream> cached = GetAudioStreamCache().Get(name_);
      !cached.IsNull() && Duplicate(*cached)) {
    return Answer(headerOnly);
  }
  // A duplicate keeps what it copied through Reset and becomes ready again without a job.
  if (duplicated_) {
    state_ = Ready;
    return Answer(headerOnly);
  }
  if (headerOnly) {
    if (const AudioHeader* known = Internal::GetAudioHeaderCache().Find(name_); known != nullptr) {
      header_ = *known;
      // The state stays as it was, so a later full load still goes on to fetch the data.
      return HeaderReady;
    }
  }
  state_ = Loading;
  if (headerOnly) return StartJob(new LoadHeaderJob(name_));
  return StartJob(new LoadContentJob(name_, fileStream_, startPosition, IsLoadAtOnce(), loop));
}

AudioLoadResult AudioStream::LoadNext(bool loop) {
  if (fileStream_.IsNull() || state_ == Failed) return LoadFailed;
  const int32_t dataSize = GetDataSize();
  if (loadPosition_ >= dataSize) {
    if (!loop || dataSize <= 0) return LoadDone;
    // A position at the very end wraps to 0.
    loadPosition_ %= dataSize;
  }
  if (!pendingJob_.IsNull()) return PollJob();
  // For 44.1 kHz 16-bit stereo a refill is at most 65536 / 16384 = 4 parts: with a ring of 16 and
  // 14 parts locked it is 2, with 16 locked it is 0 and the caller has to ask again after an
  // Unlock.
  const int32_t count =
      StreamingSizes::Of(fileStream_->GetFormat()).RefillParts(ringSize_, lockedParts_.Size());
  if (count < 1) return LoadPending;
  Ref<LoadStreamNextJob> job = new LoadStreamNextJob(fileStream_, loadPosition_, count, loop);
  job->GiveSpareParts(spareParts_, count);
  return StartJob(job);
}

// The file stream, header and whole buffer are kept for the next Load. Locked parts stay too,
// since the voice may still be reading them; Unlock lets go of them.
void AudioStream::Reset() {
  pendingJob_ = nullptr;
  state_ = Unloaded;
  loadPosition_ = 0;
  playedPosition_ = 0;
  readyParts_.Clear();
}

const uint8_t* AudioStream::Lock(int32_t& size) {
  size = 0;
  if (!IsStreamed()) {
    // A whole sound is given as one buffer, the same on every call, and never enters the locked
    // list.
    if (wholeBuffer_.IsNull()) return nullptr;
    size = static_cast<int32_t>(wholeBuffer_->Size());
    return wholeBuffer_->Data();
  }
  if (readyParts_.Empty()) return nullptr;
  Ref<AudioBuffer> part = std::move(readyParts_[0]);
  readyParts_.Delete(0);
  size = static_cast<int32_t>(part->Size());
  const uint8_t* data = part->Data();
  // The locked list's reference keeps the returned pointer valid until Unlock.
  lockedParts_.Add(std::move(part));
  return data;
}

void AudioStream::Unlock(int32_t parts) {
  // Parts are released oldest first, in the order Lock gave them. For a whole sound the list is
  // empty and nothing happens.
  const int32_t played = parts < lockedParts_.Size() ? parts : lockedParts_.Size();
  if (played <= 0) return;
  for (int32_t i = 0; i < played; ++i) {
    Ref<AudioBuffer>& part = lockedParts_[i];
    playedPosition_ += static_cast<int32_t>(part->Size());
    // A count of 1 means this list is the only holder, so the next job can overwrite the buffer
    // without changing data in use elsewhere.
    if (part->RefCounter() == 1 && spareParts_.Size() < ringSize_) spareParts_.Add(std::move(part));
  }
  lockedParts_.Delete(0, played);
}

bool AudioStream::GetHeader(AudioHeader& header) const {
  header = header_;
  return header_.dataSize > 0;
}

bool AudioStream::IsStreamed() const {
  // 262144 data bytes are still played whole, 262145 are streamed.
  return !fileStream_.IsNull() && !IsLoadAtOnce() && GetDataSize() > kWholeLoadBytes;
}

bool AudioStream::Duplicate(AbstractAudioStream& other) {
  if (&other == this) {
    state_ = Ready;
    return true;
  }
  if (!other.IsKindOf(AudioStreamType::kStream)) return false;
  const AudioStream& source = static_cast<const AudioStream&>(other);
  // Without a file stream IsStreamed is false, so Lock hands out the shared whole buffer.
  fileStream_ = nullptr;
  duplicated_ = true;
  wholeBuffer_ = source.wholeBuffer_;
  header_ = source.header_;
  ringSize_ = source.ringSize_;
  loadPosition_ = 0;
  playedPosition_ = 0;
  state_ = Ready;
  return true;
}

AudioLoadResult AudioStream::StartJob(Ref<AudioStreamJob> job) {
  // A refused job is not kept, so the next call finds none pending and tries again with a new one.
  if (!Internal::Threading::GetAudioJobManager().Submit(job.Get(), true)) return LoadPending;
  pendingJob_ = std::move(job);
  return LoadPending;
}

AudioLoadResult AudioStream::PollJob() {
  if (pendingJob_->IsCancelled()) {
    pendingJob_ = nullptr;
    return LoadPending;
  }
  if (!pendingJob_->IsDone()) return LoadPending;
  // Moved out first, so that the next call is free to start another job.
  const Ref<AudioStreamJob> job = std::move(pendingJob_);
  switch (job->GetKind()) {
    case AudioStreamJob::kHeader:
      if (job->GetFileStream().IsNull()) return Fail();
      AdoptFileStream(job->GetFileStream());
      // The state remains Loading here, which lets a following full Load start the content job.
      return HeaderReady;
    case AudioStreamJob::kContent:
      return TakeContent(static_cast<const LoadContentJob&>(*job));
    case AudioStreamJob::kNextParts:
      return TakeNextParts(static_cast<const LoadStreamNextJob&>(*job));
  }
  return Fail();
}

void AudioStream::AdoptFileStream(const Ref<WaveStream>& fileStream) {
  fileStream_ = fileStream;
  header_ = AudioHeader::From(fileStream_->GetFormat(), fileStream_->GetDataSize());
  Internal::GetAudioHeaderCache().Add(name_, header_);
}

AudioLoadResult AudioStream::TakeContent(const LoadContentJob& job) {
  if (job.GetFileStream().IsNull()) return Fail();
  AdoptFileStream(job.GetFileStream());
  if (!job.GetWholeBuffer().IsNull()) {
    wholeBuffer_ = job.GetWholeBuffer();
    // Only whole buffers are shared through the cache; parts belong to this stream's own playback.
    GetAudioStreamCache().Add(name_, this);
    state_ = Ready;
    return LoadDone;
  }
  if (job.GetParts().Empty()) return Fail();
  for (const Ref<AudioBuffer>& part : job.GetParts()) readyParts_.Add(part);
  ringSize_ = job.GetRingSize();
  loadPosition_ = job.GetPosition();
  // Playback that starts inside the sound counts the skipped bytes as played.
  playedPosition_ += job.GetStartPosition();
  state_ = Ready;
  return LoadDone;
}

AudioLoadResult AudioStream::TakeNextParts(const LoadStreamNextJob& job) {
  if (job.GetParts().Empty()) return Fail();
  for (const Ref<AudioBuffer>& part : job.GetParts()) readyParts_.Add(part);
  loadPosition_ = job.GetPosition();
  state_ = Ready;
  return LoadDone;
}

AudioLoadResult AudioStream::Fail() {
  state_ = Failed;
  return LoadFailed;
}

}  // namespace Sound
