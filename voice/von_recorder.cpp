/*
 * Cuts the captured signal into steps of the codec's smallest frame and packs the outcome into one
 * open packet at a time. ProcessCapture drives it: each step refreshes the DC estimate, decides
 * between speech and silence, levels and encodes speech, then appends an entry and flushes the
 * packet when it is long enough, nearly full or its mode is outdated. A packet may stay open
 * across calls, so packet_, packetStart_, packetMode_ and freeBytes_ belong together and hold
 * meaning only between OpenPacket and FlushPacket. running_ is the speaker's timeline and moves
 * only by samples written into a packet.
 */
#include "voice/von_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "voice/von_packet_layout.h"
#include "voice/von_region.h"

namespace {

using namespace von_packet;

// Mean power aimed at, with full scale as 1: 0.02 is an RMS of about 0.14.
constexpr float kTargetPower = 0.02f;

// Appends the value in the machine's own byte order, which matches the packet layout on a
// little-endian machine.
template <class T>
void Put(std::vector<uint8_t>& out, T value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

// Overwrites bytes that are already there; FlushPacket fills in the header's two late fields with
// it.
template <class T>
void PutAt(std::vector<uint8_t>& out, size_t offset, T value) {
  std::memcpy(out.data() + offset, &value, sizeof value);
}

}  // namespace

VoNRecorder::VoNRecorder(VoNRecorderLink& link, int32_t speakerId, Ref<VoNCodec> encoder, float threshold,
                         int32_t codecQuality, MicrosecondClock clock)
    : link_(link), speakerId_(speakerId), codec_(std::move(encoder)), clock_(std::move(clock)), threshold_(threshold) {
  VoNCodecInfo info;
  codec_->GetInfo(info);
  sampleRate_ = info.sampleRate > 0 ? info.sampleRate : 8000;
  bitsPerSample_ = info.bitsPerSample;
  // At least 1, because ProcessCapture advances by minFrame_ and a step of 0 would never end its
  // loop.
  minFrame_ = static_cast<uint32_t>(std::max(info.minFrameSamples, 1));
  maxFrame_ = static_cast<uint32_t>(std::max(info.maxFrameSamples, 1));
  // A quarter second, 2000 samples at 8000 Hz, but never less than the codec's largest frame.
  packetDuration_ = std::max<uint32_t>(static_cast<uint32_t>(sampleRate_) / 4, maxFrame_);
  codec_->SetQuality(codecQuality);
}

// A clock given to the constructor takes precedence; an empty one falls back to the platform
// counter.
uint64_t VoNRecorder::NowUs() const {
  if (clock_) return clock_();
  return static_cast<uint64_t>(platform::PerformanceCounter() / (platform::PerformanceFrequency() / 1'000'000));
}

void VoNRecorder::SetPacketDuration(float seconds) {
  packetDuration_ = std::max(static_cast<uint32_t>(static_cast<float>(sampleRate_) * seconds), maxFrame_);
}

// The mode values are read when OpenPacket writes them, so a change reaches the next packet and
// not the one already open.
void VoNRecorder::SetRadio(float frequency, const std::array<float, 3>& position) {
  radioFrequency_ = frequency;
  radioPosition_ = position;
}

void VoNRecorder::SetLoudspeaker(int32_t id) { loudspeakerId_ = id; }

void VoNRecorder::SetMegaphone(float range, float volume) {
  megaphoneRange_ = range;
  megaphoneVolume_ = volume;
}

void VoNRecorder::SendAnnouncement() {
  uint8_t descriptor[kVoNMaxDescriptorBytes] = {};
  const size_t length = codec_->WriteDescriptor(descriptor);
  link_.SendAnnouncement(std::span<const uint8_t>(descriptor, std::min(length, sizeof descriptor)));
  lastAnnouncementUs_ = NowUs();
  // Makes the first announcement independent of the clock's starting value; after it only the
  // period counts.
  announced_ = true;
}

void VoNRecorder::UpdateDc(const VoNSampleRegion& region, uint32_t offset, uint32_t count) {
  if (count == 0) return;
  VoNSampleCursor cursor(VoNRegionFrom(region, offset, bitsPerSample_), bitsPerSample_);
  int64_t sum = 0;
  uint32_t read = 0;
  for (; read < count && cursor.Remaining() > 0; ++read) sum += cursor.Read();
  if (read == 0) return;
  const auto mean = static_cast<int32_t>(sum / read);
  // The first 200 means are simply summed. From then on dcCount_ stays at 200 and each new mean
  // replaces a 200th of the sum: with a sum of 2000 and a mean of 30 it becomes 2000 + 30 - 10 =
  // 2020, so one odd block hardly moves the offset.
  if (dcCount_ < 200) {
    dcSum_ += mean;
    ++dcCount_;
  } else {
    dcSum_ = dcSum_ + mean - dcSum_ / 200;
  }
}

bool VoNRecorder::IsSilentFrame(const VoNSampleRegion& region, uint32_t offset, uint32_t count) {
  const int32_t dc = DcOffset();
  VoNSampleCursor cursor(VoNRegionFrom(region, offset, bitsPerSample_), bitsPerSample_);
  int32_t largest = 0;
  for (uint32_t i = 0; i < count && cursor.Remaining() > 0; ++i) largest = std::max(largest, std::abs(cursor.Read() - dc));
  // Scales the largest distance from the DC offset to 0 to 1, the unit of threshold_: 3277 in
  // 16-bit audio is about 0.1.
  const float peak = static_cast<float>(largest) * (bitsPerSample_ <= 8 ? 1.0f / 128.0f : 1.0f / 32768.0f);
  const bool loud = peak >= threshold_;
  // level_ jumps up to a higher peak and sinks slowly otherwise, faster while the frame is loud:
  // from 0.5, a peak of 0.1 leaves 0.492 when loud and 0.498 when not. It takes no part in the
  // decision below.
  if (peak > level_) {
    level_ = peak;
  } else if (loud) {
    level_ = level_ * 0.98f + peak * 0.01999998f;
  } else {
    level_ = level_ * 0.995f + peak * 0.004999995f;
  }
  if (loud) {
    hangover_ = kHangoverFrames;
  } else if (hangover_ > 0) {
    --hangover_;
  }
  // Either sign of voice keeps the frame: the codec's own detector, asked before this frame is
  // encoded, or the remaining hangover, which bridges short pauses between words.
  return !codec_->IsVoiceDetected() && hangover_ == 0;
}

float VoNRecorder::LevelGain(const VoNSampleRegion& region, uint32_t offset, uint32_t count) {
  const int32_t dc = DcOffset();
  VoNSampleCursor cursor(VoNRegionFrom(region, offset, bitsPerSample_), bitsPerSample_);
  double squares = 0.0;
  int32_t largest = 0;
  uint32_t read = 0;
  for (; read < count && cursor.Remaining() > 0; ++read) {
    const int32_t sample = cursor.Read();
    squares += static_cast<double>(sample) * sample;
    largest = std::max(largest, std::abs(sample));
  }
  if (read == 0) return 1.0f;
  const bool narrow = bitsPerSample_ <= 8;
  // The mean square less the squared DC offset is the power of the signal alone. The floor of 1
  // keeps digital silence from giving a zero meanPower_ and a division by zero below.
  double power = squares / read - static_cast<double>(dc) * dc;
  power = std::max(power, 1.0) * (narrow ? 1.0 / 16384.0 : 1.0 / 1073741824.0);
  const auto rate = static_cast<uint32_t>(sampleRate_);
  // Average weighted by sample count. The weight stops growing at 80 seconds of samples, so the
  // gain settles but can still follow a changed voice.
  meanPower_ = static_cast<float>((powerWeight_ * static_cast<double>(meanPower_) + read * power) / (powerWeight_ + read));
  powerWeight_ = powerWeight_ < rate * 80 ? powerWeight_ + read : rate * 80;
  // Power goes with the square of amplitude, hence the root: a mean power of 0.0002 asks for a
  // gain of 10, the upper bound.
  const float gain = std::clamp(std::sqrt(kTargetPower / meanPower_), 0.1f, 10.0f);

  const float peak = static_cast<float>(largest) * (narrow ? 1.0f / 128.0f : 1.0f / 32768.0f);
  const float x = peak * gain;
  const auto weight = static_cast<float>(limiterWeight_);
  const float half = static_cast<float>(rate) / 2.0f;
  // A peak that the gain would push past full scale pulls the limiter towards 1/x; otherwise it
  // recovers towards 1. At 8000 Hz with weight 40000, limiter 1 and x = 2 it becomes (0.5 * 4000 +
  // 40000) / 44000, about 0.95. As read is above 0 here, the divisor is too, even at the first
  // call.
  if (x > 1.0f) {
    limiter_ = ((1.0f / x) * half + weight * limiter_) / (half + weight);
  } else {
    limiter_ = (weight * limiter_ + 0.5f * read) / (0.5f * read + weight);
  }
  limiter_ = std::clamp(limiter_, 0.75f, 1.0f);
  limiterWeight_ = limiterWeight_ < 5 * rate ? limiterWeight_ + read : 5 * rate;
  return gain * limiter_;
}

void VoNRecorder::OpenPacket(uint32_t maxMessage) {
  packetStart_ = running_;
  packetMode_ = link_.ModeByte();
  packet_.clear();
  packet_.reserve(maxMessage);
  Put<int32_t>(packet_, speakerId_);
  Put<uint8_t>(packet_, packetMode_);
  Put<uint64_t>(packet_, packetStart_);
  // Sample count and body length are known only at the end; FlushPacket writes them over these
  // zeros.
  Put<uint16_t>(packet_, 0);
  Put<uint16_t>(packet_, 0);
  freeBytes_ = maxMessage - kPacketOverhead;
  switch (packetMode_ & kModeKindMask) {
    case 2:
      Put<float>(packet_, radioFrequency_);
      for (const float axis : radioPosition_) Put<float>(packet_, axis);
      freeBytes_ -= 16;
      break;
    case 3:
      Put<int32_t>(packet_, loudspeakerId_);
      freeBytes_ -= 4;
      break;
    case 4:
      Put<float>(packet_, megaphoneRange_);
      Put<float>(packet_, megaphoneVolume_);
      freeBytes_ -= 8;
      break;
    default: break;
  }
  packetOpen_ = true;
}

void VoNRecorder::WriteSilentRun(uint16_t samples) {
  Put<uint16_t>(packet_, kSilentRunEntry);
  Put<uint16_t>(packet_, samples);
  // Stops at 0 instead of wrapping, since a huge unsigned rest would keep ProcessCapture from
  // flushing.
  freeBytes_ = freeBytes_ > 4 ? freeBytes_ - 4 : 0;
}

void VoNRecorder::WriteFrame(const uint8_t* bytes, uint32_t length) {
  Put<uint16_t>(packet_, static_cast<uint16_t>(length));
  packet_.insert(packet_.end(), bytes, bytes + length);
  freeBytes_ = freeBytes_ > 2 + length ? freeBytes_ - 2 - length : 0;
}

void VoNRecorder::FlushPacket() {
  if (!packetOpen_) return;
  Put<uint16_t>(packet_, 0);
  // The count is the timeline's advance since OpenPacket, so running_ must already include the
  // last entry. The body length covers mode data, entries and the end entry.
  PutAt<uint16_t>(packet_, 13, static_cast<uint16_t>(running_ - packetStart_));
  PutAt<uint16_t>(packet_, 15, static_cast<uint16_t>(packet_.size() - kHeaderBytes));
  link_.SendPacket(packet_);
  packet_.clear();
  packetOpen_ = false;
}

uint32_t VoNRecorder::ProcessCapture(VoNSoundBuffer& ring, uint32_t position, uint32_t minimum, uint32_t available) {
  status_ = 0;
  const uint64_t now = NowUs();
  // Comes before the early returns, so the descriptor is repeated even while too little audio is
  // captured.
  if (!announced_ || now - lastAnnouncementUs_ >= kAnnouncementPeriodUs) SendAnnouncement();
  if (available < minFrame_) {
    // Once the ring has stopped no further frame may come to complete the packet, so it goes out
    // as it is.
    if (packetOpen_ && ring.IsStopped()) FlushPacket();
    return 0;
  }
  const VoNSampleRegion region = ring.Lock(position, available);
  const uint32_t maxMessage = link_.MaxMessageSize();
  uint32_t consumed = 0;
  if (region.first.samples == 0) {
    ring.Commit(0, region);
    return 0;
  }
  // Without a channel nothing can be sent: the captured audio goes.
  if (maxMessage <= kPacketOverhead + 16 + codec_->GetMaxFrameBytes()) {
    // The bound above reserves 16 bytes for the largest mode data and more than one full frame, so
    // the subtractions of kPacketOverhead and mode data cannot wrap.
    ring.Commit(available, region);
    return available;
  }
  const size_t encodeRoom = 2 * size_t{maxMessage - kPacketOverhead};
  if (encoded_.size() < encodeRoom) encoded_.resize(encodeRoom);

  bool last = false;
  while (!last && consumed + minFrame_ <= available) {
    const uint32_t left = available - consumed;
    UpdateDc(region, consumed, left);
    // Holds the last decision, also across calls; the test for skipping silence needs it before it
    // is replaced.
    const bool previousSilent = silent_.load();
    bool silent = true;
    if (!link_.Transmit()) {
      silent = true;
    } else if (!link_.VoiceActivation()) {
      silent = false;
    } else {
      silent = IsSilentFrame(region, consumed, minFrame_);
    }
    silent_.store(silent);

    uint32_t taken = 0;
    uint32_t encodedBytes = 0;
    if (!silent) {
      if (!packetOpen_) {
        // A packet that begins with speech starts from a fresh encoder state, as the replayer
        // resets its decoder between packets.
        codec_->Reset();
        freeBytes_ = maxMessage - kPacketOverhead;
      }
      const float gain = LevelGain(region, consumed, left);
      taken = minFrame_;
      encodedBytes = std::min<uint32_t>(freeBytes_, static_cast<uint32_t>(encoded_.size()));
      const int32_t result = codec_->Encode(VoNRegionFrom(region, consumed, bitsPerSample_), taken, encoded_.data(),
                                            encodedBytes, DcOffset(), gain);
      if (result != kVoNCodecOk) {
        status_ = result;
        taken = 0;
        encodedBytes = 0;
      }
    }
    // The first silent frame after speech still opens a packet, and silence goes on filling an
    // open one until it is flushed; only then is silence skipped.
    if (!packetOpen_) {
      if (silent && previousSilent) {
        // The speaker's timeline stands still while nothing is sent.
        consumed += minFrame_;
        continue;
      }
      OpenPacket(maxMessage);
    }
    uint32_t entrySamples = 0;
    if (silent) {
      WriteSilentRun(static_cast<uint16_t>(minFrame_));
      entrySamples = minFrame_;
    } else if (taken > 0 && encodedBytes != 0 && encodedBytes != kSilentRunEntry) {
      WriteFrame(encoded_.data(), encodedBytes);
      entrySamples = taken;
    } else if (taken > 0) {
      // A frame that would read as an end or a silent run is sent as silence.
      WriteSilentRun(static_cast<uint16_t>(taken));
      entrySamples = taken;
    } else {
      // The encoder failed or took nothing. The caller's minimum is still used up, as silence:
      // with a minimum of 480 and 160 consumed, a run of 320 is written and the loop ends.
      const uint32_t owed = std::min(minimum, available);
      if (consumed < owed) {
        WriteSilentRun(static_cast<uint16_t>(owed - consumed));
        entrySamples = owed - consumed;
      }
      last = true;
    }
    running_ += entrySamples;
    consumed += entrySamples;
    // With 160-sample frames and a limit of 2000 the 13th frame, at 2080, closes the packet. A
    // changed mode byte closes it too, since the mode is fixed in the header.
    if (running_ > packetStart_ + packetDuration_ || freeBytes_ < codec_->GetMaxFrameBytes() ||
        link_.ModeByte() != packetMode_)
      FlushPacket();
  }
  ring.Commit(consumed, region);
  return consumed;
}
