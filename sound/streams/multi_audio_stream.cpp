/*
 * Loads several sounds and mixes their 16-bit samples into one buffer. Load is meant to be called
 * again while it answers LoadPending: it loads the sub-streams, derives the common header and
 * submits a mixer job, and later calls poll that job and take over its buffer. The job has its own
 * list of the sub-streams and goes through them from the largest down. state_ and mixerJob_ decide
 * which step a call takes.
 */
#include "sound/streams/multi_audio_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "sound/definitions/sound_error_report.h"
#include "sound/jobs/audio_job_manager.h"

namespace Sound {
namespace Internal {
namespace {

int16_t Saturate(int32_t value) {
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// Whole blocks round products to nearest, the remainder truncates.
// Adding and taking away 1.5 × 2^23 rounds to nearest (ties to even) for
// magnitudes below 2^22; the product is first limited to what saturates.
int32_t Rounded(int16_t sample, float gain) {
  constexpr float kRound = 12582912.0f;
  // A product of 2.5 gives 2 and one of 3.5 gives 4, where Truncated gives 2 and 3.
  const float product = std::clamp(sample * gain, -65536.0f, 65536.0f);
  return static_cast<int32_t>((product + kRound) - kRound);
}
int32_t Truncated(int16_t sample, float gain) {
  return static_cast<int32_t>(sample * gain);
}

void MixSame(const int16_t* in, int32_t n, int16_t* out, float gain, bool copy) {
  const bool unity = std::fabs(1.0f - gain) <= MultiAudioSubStream::kSilentGain;
  const int32_t blocked = n / 8 * 8;
  // A gain within about 0.003 of one skips the multiplication. Copied samples already fit 16 bits,
  // so only sums are saturated.
  if (unity) {
    for (int32_t i = 0; i < n; ++i) out[i] = copy ? in[i] : Saturate(out[i] + in[i]);
    return;
  }
  for (int32_t i = 0; i < blocked; ++i) {
    const int32_t value = Rounded(in[i], gain);
    out[i] = Saturate(copy ? value : out[i] + value);
  }
  for (int32_t i = blocked; i < n; ++i) {
    const int32_t value = Truncated(in[i], gain);
    out[i] = Saturate(copy ? value : out[i] + value);
  }
}

void MixMonoIntoStereo(const int16_t* in, int32_t n, int16_t* out, float gain, bool copy) {
  // Each side gets half the gain: a sample of 1000 at gain 1 gives 500 left and 500 right.
  const float half = gain * 0.5f;
  const int32_t blocked = n / 4 * 4;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t value = i < blocked ? Rounded(in[i], half) : Truncated(in[i], half);
    out[2 * i] = Saturate(copy ? value : out[2 * i] + value);
    out[2 * i + 1] = Saturate(copy ? value : out[2 * i + 1] + value);
  }
}

}  // namespace

// The sample counts cover all channels together, so a stereo output of 2000 samples takes at most
// 1000 mono ones. The shorter side ends the mix, and the output past that point is left as it was.
bool StreamMixerJob::MixSamples(const int16_t* input, int32_t inputSamples, int32_t inputChannels,
                                int16_t* output, int32_t outputSamples, int32_t outputChannels,
                                float gain, bool copy) {
  if (inputChannels == outputChannels && (inputChannels == 1 || inputChannels == 2)) {
    MixSame(input, std::min(inputSamples, outputSamples), output, gain, copy);
    return true;
  }
  if (inputChannels == 1 && outputChannels == 2) {
    MixMonoIntoStereo(input, std::min(inputSamples, outputSamples / 2), output, gain, copy);
    return true;
  }
  SoundErrorReport("Unknown mix mode - invalid input channels.");
  return false;
}

bool StreamMixerJob::Process() {
  mixed_ = new AudioBuffer(dataSize_ > 0 ? static_cast<size_t>(dataSize_) : 0);
  // Copy mode writes only as far as its input reaches, and nothing is copied when the first
  // sub-stream is inactive, so the buffer has to be silent beforehand.
  if (mixed_->Size() > 0) std::memset(mixed_->Data(), 0, mixed_->Size());
  // Sizes are compared as raw bytes: 100 of stereo come before 80 of mono, although the mono then
  // fills 160 bytes of a stereo mix.
  std::stable_sort(subStreams_.begin(), subStreams_.end(),
                   [](const MultiAudioSubStream& a, const MultiAudioSubStream& b) {
                     const int32_t sa = a.stream.IsNull() ? 0 : a.stream->GetDataSize();
                     const int32_t sb = b.stream.IsNull() ? 0 : b.stream->GetDataSize();
                     return sa > sb;
                   });
  for (int i = 0; i < subStreams_.Size(); ++i) {
    if (!subStreams_[i].IsActive()) continue;
    if (IsCancelled()) return false;
    if (!Mix(subStreams_[i], i == 0)) return false;
  }
  return true;
}

bool StreamMixerJob::Mix(MultiAudioSubStream& subStream, bool copy) {
  AudioHeader header;
  if (!subStream.stream->GetHeader(header)) return false;
  int32_t bytes = 0;
  // Once locked, the stream is unlocked whether or not the mix worked. One without data counts as
  // mixed and leaves the output alone.
  const uint8_t* data = subStream.stream->Lock(bytes);
  bool mixed = true;
  if (data != nullptr && bytes > 0) {
    mixed = MixSamples(reinterpret_cast<const int16_t*>(data), bytes / 2, header.channels,
                       reinterpret_cast<int16_t*>(mixed_->Data()),
                       static_cast<int32_t>(mixed_->Size() / 2), outputChannels_, subStream.volume,
                       copy);
  }
  subStream.stream->Unlock(1);
  return mixed;
}

}  // namespace Internal

// Shared memory is split among its holders: a sub-stream using 1000000 bytes with four references
// adds 250000 here. Holding the counter at one or more keeps the division defined.
size_t MultiAudioStream::GetMemoryUsed() const {
  double total = GetObjectSize();
  if (!mixed_.IsNull())
    total += static_cast<double>(mixed_->Capacity() + sizeof(AudioBuffer)) /
             std::max(mixed_->RefCounter(), 1);
  for (const MultiAudioSubStream& item : subStreams_) {
    total += sizeof(MultiAudioSubStream);
    if (!item.stream.IsNull())
      total += static_cast<double>(item.stream->GetMemoryUsed()) /
               std::max(item.stream->RefCounter(), 1);
  }
  return static_cast<size_t>(total);
}

// A Failed state is answered as such until Reset, and a finished mix is answered without new work.
// A header-only call returns before a job is made and leaves the state at Loading, so a later full
// call goes on from there.
AudioLoadResult MultiAudioStream::Load(bool headerOnly, bool, int32_t) {
  if (subStreams_.Empty() || state_ == Failed) return LoadFailed;
  if (state_ == Ready) return headerOnly ? HeaderReady : LoadDone;
  if (!mixerJob_.IsNull()) return PollMixer();
  state_ = Loading;
  if (const AudioLoadResult loaded = LoadSubStreams(headerOnly); loaded != LoadDone) return loaded;
  AudioHeader mixed;
  if (!CheckHeaders(mixed)) return LoadFailed;
  header_ = mixed;
  if (headerOnly) return HeaderReady;
  Ref<Internal::StreamMixerJob> job = new Internal::StreamMixerJob(
      header_.channels, subStreams_, static_cast<int32_t>(header_.dataSize));
  // A job that is not accepted is not kept, so the next call builds and submits another.
  if (Internal::Threading::GetAudioJobManager().Submit(job.Get(), true)) mixerJob_ = std::move(job);
  return LoadPending;
}

AudioLoadResult MultiAudioStream::PollMixer() {
  if (mixerJob_->IsCancelled()) {
    mixerJob_ = nullptr;
    return LoadPending;
  }
  if (!mixerJob_->IsDone()) return LoadPending;
  mixed_ = mixerJob_->GetMixed();
  // The job sorted its list by size, so the sub-streams may no longer have the order they were
  // added in.
  subStreams_ = mixerJob_->GetSubStreams();
  mixerJob_ = nullptr;
  state_ = Ready;
  return LoadDone;
}

// LoadDone when every active sub-stream answered as asked.
AudioLoadResult MultiAudioStream::LoadSubStreams(bool headerOnly) {
  bool pending = false;
  for (MultiAudioSubStream& item : subStreams_) {
    if (!item.IsActive()) continue;
    // A pending sub-stream does not end the loop, so the active ones after it are asked in the
    // same pass and need not wait for it.
    const AudioLoadResult result = item.stream->Load(headerOnly, false, 0);
    if (result == LoadFailed) {
      state_ = Failed;
      SoundErrorReportF("Multi-stream: Load failed, stream %s not found !!!", item.name.CStr());
      return LoadFailed;
    }
    if (result != (headerOnly ? HeaderReady : LoadDone)) pending = true;
  }
  return pending ? LoadPending : LoadDone;
}

bool MultiAudioStream::CheckHeaders(AudioHeader& mixed) const {
  mixed = AudioHeader{0, 0, 1, 2};
  bool first = true;
  for (const MultiAudioSubStream& item : subStreams_) {
    if (!item.IsActive()) continue;
    AudioHeader header;
    if (!item.stream->GetHeader(header)) return false;
    if (header.channels != 1 && header.channels != 2) {
      SoundErrorReportF(
          "Multi-stream: Sub-stream %s has invalid channels, supported are 1 or 2 channels !!!",
          item.name.CStr());
      return false;
    }
    if (first) {
      mixed.frequency = header.frequency;
      first = false;
    } else if (header.frequency != mixed.frequency) {
      SoundErrorReportF(
          "Multi-stream: Sub-stream %s has invalid frequency: %d, all streams must have same "
          "frequency %d !!!",
          item.name.CStr(), static_cast<int>(header.frequency), static_cast<int>(mixed.frequency));
      return false;
    }
    if (header.channels == 2) mixed = AudioHeader{0, mixed.frequency, 2, 4};
  }
  // A mono sub-stream's data doubles in a stereo mix.
  uint64_t size = 0;
  // This needs a second pass, as the channel count of the mix is settled only after the first.
  // Stereo of 400000 bytes and mono of 300000 give the larger of 400000 and 600000. The first pass
  // let through only one or two channels, so the divisor is never zero.
  for (const MultiAudioSubStream& item : subStreams_) {
    AudioHeader header;
    if (!item.IsActive() || !item.stream->GetHeader(header)) continue;
    size = std::max<uint64_t>(
        size, static_cast<uint64_t>(header.dataSize) * (mixed.channels / header.channels));
  }
  // Load and GetDataSize turn the size into int32_t, hence the cap at the largest such value.
  mixed.dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, 0x7fffffff));
  return true;
}

AudioLoadResult MultiAudioStream::LoadNext(bool) {
  ErrF("The method is not implemented.");
  return LoadFailed;
}

void MultiAudioStream::Reset() {
  for (MultiAudioSubStream& item : subStreams_) {
    if (!item.stream.IsNull()) item.stream->Reset();
  }
  mixerJob_ = nullptr;
  state_ = Unloaded;
}

const uint8_t* MultiAudioStream::Lock(int32_t& size) {
  size = 0;
  if (mixed_.IsNull()) return nullptr;
  size = static_cast<int32_t>(mixed_->Size());
  return mixed_->Data();
}

// The header is filled in either way. With no active sub-stream the computed size is zero, and the
// answer is then false.
bool MultiAudioStream::GetHeader(AudioHeader& header) const {
  header = header_;
  return header_.dataSize >= 1;
}

// Takes the source's sub-streams, mix and header; state_ and a running job are not taken over. The
// cast rests on the kind check before it.
bool MultiAudioStream::Duplicate(AbstractAudioStream& other) {
  if (&other == this) return true;
  if (!other.IsKindOf(AudioStreamType::kMulti)) return false;
  const MultiAudioStream& source = static_cast<const MultiAudioStream&>(other);
  subStreams_ = source.subStreams_;
  mixed_ = source.mixed_;
  header_ = source.header_;
  return true;
}

bool MultiAudioStream::AddSubStream(const InternedString& name, float volume) {
  if (subStreams_.Size() >= kMaxSubStreams) return false;
  Ref<AudioStream> stream = new AudioStream(name);
  // Mix locks a sub-stream once and takes what it gets as the whole sound, so it must not arrive
  // in parts.
  stream->SetLoadAtOnce(true);
  subStreams_.Add(MultiAudioSubStream{volume, name, std::move(stream)});
  return true;
}

}  // namespace Sound
