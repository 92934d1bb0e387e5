/*
 * Opens a sound file and reads its data on a worker, either into one buffer or as a run of parts.
 * A content job opens the file only if it was given no stream, then picks the whole or the
 * streamed way by size; the job for the next parts needs an open stream and a position to go on
 * from. Results stay in the job's members, and cancellation is checked between the steps.
 */
#include "sound/streams/audio_stream_jobs.h"

#include <thread>

#include "sound/definitions/sound_error_report.h"
#include "sound/streams/audio_header.h"
#include "voice/streams/open_wave_stream.h"

namespace Sound::Internal {

void AudioStreamJob::GetData(AudioBuffer& buffer, int32_t position, int32_t length, bool looping) {
  const int32_t got = looping ? fileStream_->GetDataLooped(buffer.Data(), position, length)
                              : fileStream_->GetDataClipped(buffer.Data(), position, length);
  if (got < length) buffer.Shrink(got > 0 ? static_cast<size_t>(got) : 0);
}

Ref<AudioBuffer> AudioStreamJob::TakeSparePart(size_t bytes) {
  while (!spareParts_.Empty()) {
    Ref<AudioBuffer> spare = std::move(spareParts_[spareParts_.Size() - 1]);
    spareParts_.Delete(spareParts_.Size() - 1);
    // A spare that is too small is dropped, not put back, so at worst the list runs empty and a
    // new buffer is made.
    if (spare->Capacity() < bytes) continue;
    spare->Refill(bytes);
    return spare;
  }
  return new AudioBuffer(bytes);
}

int32_t AudioStreamJob::GetDataParts(int32_t position, int32_t count, int32_t partBytes,
                                     bool loop) {
  if (IsCancelled()) return position;
  const int32_t total = fileStream_->GetDataSize();
  for (int32_t i = 0; i < count; ++i) {
    Ref<AudioBuffer> part = TakeSparePart(static_cast<size_t>(partBytes));
    GetData(*part, position, partBytes, loop);
    // A part read while the cancel came in is neither kept nor counted, so the returned position
    // still matches parts_.
    if (IsCancelled()) break;
    if (part->Size() == 0) continue;
    position += static_cast<int32_t>(part->Size());
    // With 100000 bytes in all, a part of 65536 read from position 65536 ends at 131072 and wraps
    // to 31072.
    if (loop && total > 0) position %= total;
    parts_.Add(std::move(part));
  }
  return position;
}

bool LoadHeaderJob::LoadHeader() {
  while (!IsCancelled()) {
    // False means the open has to be asked for again; true with a null stream means there is no
    // such file.
    if (!OpenWaveStream(name_.CStr(), fileStream_, true)) {
      std::this_thread::yield();
      continue;
    }
    if (!fileStream_.IsNull()) return true;
    SoundErrorReportF("File: %s not found !!!", name_.CStr());
    return false;
  }
  return !fileStream_.IsNull();
}

bool LoadContentJob::Process() {
  if (fileStream_.IsNull() && !LoadHeader()) return false;
  if (IsCancelled()) return false;
  if (loadAtOnce_ || fileStream_->GetDataSize() <= kWholeLoadBytes) {
    LoadAtOnce();
  } else {
    LoadStream();
  }
  return true;
}

void LoadContentJob::LoadAtOnce() {
  if (IsCancelled()) return;
  const int32_t size = fileStream_->GetDataSize();
  Ref<AudioBuffer> buffer = new AudioBuffer(size > 0 ? static_cast<size_t>(size) : 0);
  GetData(*buffer, 0, size, false);
  // Handed over only once filled, so wholeBuffer_ stays null when the job is cancelled before the
  // read.
  wholeBuffer_ = std::move(buffer);
}

void LoadContentJob::LoadStream() {
  const StreamingSizes sizes = StreamingSizes::Of(fileStream_->GetFormat());
  const int32_t dataSize = fileStream_->GetDataSize();
  ringSize_ = sizes.RingSize(dataSize);
  const int32_t count = sizes.InitialParts(dataSize);
  if (!IsCancelled()) position_ = GetDataParts(startPosition_, count, sizes.PartBytes(), loop_);
}

bool LoadStreamNextJob::Process() {
  if (fileStream_.IsNull()) return false;
  const int32_t partBytes = StreamingSizes::Of(fileStream_->GetFormat()).PartBytes();
  if (!IsCancelled()) position_ = GetDataParts(position_, count_, partBytes, loop_);
  return true;
}

}  // namespace Sound::Internal
