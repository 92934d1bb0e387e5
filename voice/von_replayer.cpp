/*
 * Plays one speaker's packets in timeline order. AddPacket checks a packet and puts it into a
 * min-heap keyed by start sample; Fill takes the head packet entry by entry, writes silence or
 * decoded speech into the ring and pops the packet at its end. nextSample_ is the position both
 * sides share: AddPacket refuses what starts before it, and Fill moves it on by the samples it
 * takes. A packet can span several Fill calls, with readOffset_ marking the place reached in the
 * head.
 */
#include "voice/von_replayer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "voice/von_packet_layout.h"
#include "voice/von_region.h"

namespace {

using namespace von_packet;

// The largest value, so an empty queue compares as a head that is not yet due.
constexpr uint64_t kNoHead = std::numeric_limits<uint64_t>::max();
constexpr int32_t kMaxSpeakingLevel = 6;

// Copies the bytes because packet fields are unaligned, such as the start sample at offset 5. The
// caller checks that they exist.
template <class T>
T ReadLittle(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Stops at the end of the region when count is larger.
void WriteZeros(const VoNSampleRegion& region, uint32_t offset, uint32_t count, int32_t bitsPerSample) {
  VoNSampleCursor cursor(VoNRegionFrom(region, offset, bitsPerSample), bitsPerSample);
  for (uint32_t i = 0; i < count && cursor.Remaining() > 0; ++i) cursor.Write(0);
}

}  // namespace

VoNReplayer::VoNReplayer(int32_t speakerId, Ref<VoNCodec> decoder)
    : speakerId_(speakerId), decoder_(std::move(decoder)) {
  VoNCodecInfo info;
  decoder_->GetInfo(info);
  sampleRate_ = info.sampleRate > 0 ? info.sampleRate : 8000;
  bitsPerSample_ = info.bitsPerSample;
  minFrame_ = static_cast<uint32_t>(std::max(info.minFrameSamples, 1));
  maxFrameBytes_ = decoder_->GetMaxFrameBytes();
  // The first packet thus meets a fresh decoder, as later ones do through the reset after each
  // pop.
  decoder_->Reset();
}

bool VoNReplayer::AddPacket(std::span<const uint8_t> packet) {
  if (packet.size() < kHeaderBytes) return false;
  const uint16_t sampleCount = ReadLittle<uint16_t>(packet.data() + kSampleCountOffset);
  const uint16_t bodyLength = ReadLittle<uint16_t>(packet.data() + kBodyLengthOffset);
  // The body length counts everything after the header, mode data included. Bytes beyond it are
  // tolerated here but not copied into the queue.
  if (sampleCount == 0 || kHeaderBytes + bodyLength > packet.size()) return false;
  const uint64_t start = ReadLittle<uint64_t>(packet.data() + kStartOffset);

  std::lock_guard lock(lock_);
  // Refusing late packets also keeps the unsigned subtraction below from wrapping.
  if (paused_ || outputFailed_ || start < nextSample_) return false;
  // At 8000 Hz this is 20000 samples: with nextSample_ at 1000, a packet starting at 21001 is
  // refused.
  const uint64_t reach = static_cast<uint64_t>(sampleRate_) * kMaxQueuedMs / 1000;
  if (start - nextSample_ > reach || heap_.size() >= kMaxQueuedPackets) return false;
  if (!heap_.empty() && highestSample_ > nextSample_ && highestSample_ - nextSample_ >= reach) return false;
  QueuedPacket queued;
  queued.start = start;
  queued.bytes.assign(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + bodyLength));
  PushLocked(std::move(queued));
  highestSample_ = std::max(highestSample_, start + sampleCount);
  return true;
}

// Sifts the new packet up until its parent starts no later, which keeps the earliest packet at the
// front.
void VoNReplayer::PushLocked(QueuedPacket packet) {
  heap_.push_back(std::move(packet));
  size_t index = heap_.size() - 1;
  // A parent with an equal key stays above: packets of one start play in
  // the order they came.
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    if (heap_[parent].start <= heap_[index].start) break;
    std::swap(heap_[parent], heap_[index]);
    index = parent;
  }
}

void VoNReplayer::SiftDownLocked(size_t index) {
  for (;;) {
    const size_t left = 2 * index + 1;
    if (left >= heap_.size()) return;
    size_t smallest = left;
    if (left + 1 < heap_.size() && heap_[left + 1].start < heap_[left].start) smallest = left + 1;
    // A child equal to its parent stays below.
    if (heap_[smallest].start >= heap_[index].start) return;
    std::swap(heap_[smallest], heap_[index]);
    index = smallest;
  }
}

// Needs a non-empty heap. The last packet takes the front place and sinks to where it belongs;
// with a single packet, removing it is all that remains.
void VoNReplayer::PopLocked() {
  heap_.front() = std::move(heap_.back());
  heap_.pop_back();
  if (!heap_.empty()) SiftDownLocked(0);
}

uint64_t VoNReplayer::HeadStartLocked() const { return heap_.empty() ? kNoHead : heap_.front().start; }

// Byte 0x82, for example, gives kind 2 with 2D output. The header length checked in AddPacket
// guarantees that the byte exists, and headMode_ keeps its value while the queue is empty.
void VoNReplayer::ReadModeLocked(const QueuedPacket& packet) {
  const uint8_t mode = packet.bytes[kModeOffset];
  headMode_.kind = mode & kModeKindMask;
  headMode_.output2D = (mode & 0x80) != 0;
  headMode_.output3D = (mode & 0x40) != 0;
}

// Also stores the mode data on the way; fields of other kinds keep their earlier values. For radio
// the first entry lies at 17 + 16 = 33.
bool VoNReplayer::FirstEntryLocked(const QueuedPacket& packet, size_t& offset) {
  const uint8_t kind = packet.bytes[kModeOffset] & kModeKindMask;
  const size_t modeBytes = ModeDataBytes(kind);
  if (kHeaderBytes + modeBytes > packet.bytes.size()) return false;
  const uint8_t* data = packet.bytes.data() + kHeaderBytes;
  if (kind == kRadioMode) {
    modeData_.frequency = ReadLittle<float>(data);
    for (size_t axis = 0; axis < 3; ++axis) modeData_.position[axis] = ReadLittle<float>(data + 4 + 4 * axis);
  } else if (kind == kPublicAddressMode) {
    modeData_.loudspeakerId = ReadLittle<int32_t>(data);
  } else if (kind == kMegaphoneMode) {
    modeData_.range = ReadLittle<float>(data);
    modeData_.volume = ReadLittle<float>(data + 4);
  }
  offset = kHeaderBytes + modeBytes;
  return true;
}

uint32_t VoNReplayer::Fill(VoNSoundBuffer& ring, uint32_t position, uint32_t wanted, uint32_t space) {
  std::lock_guard lock(lock_);
  uint64_t head = kNoHead;
  if (!heap_.empty()) {
    ReadModeLocked(heap_.front());
    head = heap_.front().start;
    // After more than 10 calls without a packet the speaker counts as starting anew and gets the
    // silent lead-in below.
    if (emptyCalls_ > 10) resync_ = true;
    emptyCalls_ = 0;
  } else {
    ++emptyCalls_;
  }
  status_ = von_replay_status::kNone;
  if (head != kNoHead) speakingLevel_ = kMaxSpeakingLevel;
  // No packet is due and the caller needs nothing, so the ring is left alone.
  if (head > nextSample_ && wanted == 0) return 0;

  if (ring.IsPlaying()) {
    dryOutputs_ = 0;
  } else if (head != kNoHead && dryOutputs_ < 2) {
    ++dryOutputs_;
    resync_ = true;
    return 0;
  }

  const VoNSampleRegion region = ring.Lock(position, space);
  const uint32_t room = region.Samples();
  const auto queuedAhead = [this] {
    return !heap_.empty() && highestSample_ > nextSample_ ? highestSample_ - nextSample_ : uint64_t{0};
  };
  uint64_t queued = queuedAhead();
  uint64_t limit = wanted;
  // When the head is due and more is queued than wanted, the surplus is played ahead: wanted 400,
  // space 1600 and 1000 queued give a limit of 1000.
  if (head == nextSample_ && space > wanted && queued > wanted) limit = std::min<uint64_t>(queued, space);
  limit = std::min<uint64_t>(limit, room);

  uint64_t produced = 0;
  const auto rate = static_cast<uint64_t>(sampleRate_);
  if (head != kNoHead && resync_) {
    // Up to an eighth of a second of silence, 1000 samples at 8000 Hz. nextSample_ stays put, so
    // this delays the speech without losing any.
    const uint64_t leadIn = std::min(rate / 8, limit);
    WriteZeros(region, 0, static_cast<uint32_t>(leadIn), bitsPerSample_);
    produced += leadIn;
    resync_ = false;
  }

  while (produced < limit) {
    if (head > nextSample_) {
      if (produced >= wanted) break;
      if (heap_.empty()) {
        // Only the wanted part is filled, and nextSample_ does not move: the sender's timeline is
        // not charged for silence made here, so the next packet is not late because of it.
        const uint64_t zeros = std::min<uint64_t>(wanted, limit) - produced;
        WriteZeros(region, static_cast<uint32_t>(produced), static_cast<uint32_t>(zeros), bitsPerSample_);
        speakingLevel_ = std::max(speakingLevel_ - 1, -kMaxSpeakingLevel);
        status_ = von_replay_status::kSilenceForEmptyQueue;
        produced += zeros;
        break;
      }
      // A gap with packets waiting: jump over it.
      nextSample_ = head;
      // The skipped gap no longer counts as queued audio, which matters for the shortening below.
      queued = queuedAhead();
      speakingLevel_ = std::max(speakingLevel_ - 1, -kMaxSpeakingLevel);
      continue;
    }
    // Decoding writes a frame of minFrame_ samples, so a smaller rest is left for a later call.
    if (limit - produced < minFrame_) break;

    // Both references end with PopLocked; nothing may use them after it.
    QueuedPacket& packet = heap_.front();
    const std::vector<uint8_t>& bytes = packet.bytes;
    bool finished = false;
    uint64_t taken = 0;
    uint64_t dropped = 0;
    // An offset of 0 means the packet has not been started, so its mode data is read once. A
    // packet too short for it is dropped whole.
    if (readOffset_ == 0 && !FirstEntryLocked(packet, readOffset_)) finished = true;
    if (!finished && readOffset_ + 2 > bytes.size()) finished = true;
    if (!finished) {
      const uint16_t entry = ReadLittle<uint16_t>(bytes.data() + readOffset_);
      if (entry == kEndEntry) {
        finished = true;
      } else if (entry == kSilentRunEntry) {
        speakingLevel_ = std::max(speakingLevel_ - 1, -kMaxSpeakingLevel);
        if (readOffset_ + 4 > bytes.size()) {
          finished = true;
        } else {
          const uint16_t run = ReadLittle<uint16_t>(bytes.data() + readOffset_ + 2);
          taken = std::min<uint64_t>(run, limit - produced);
          // With over a second queued, silence is shortened in proportion to the backlog: at 8000
          // Hz, 16000 queued and 160 taken drop 16000 * 160 / 32000 = 80 samples.
          if (queued > rate) dropped = std::min(queued * taken / (4 * rate), taken);
          WriteZeros(region, static_cast<uint32_t>(produced), static_cast<uint32_t>(taken - dropped),
                     bitsPerSample_);
          if (taken > dropped) status_ = von_replay_status::kSilentRun;
          if (taken < run) {
            // The rest of the run plays on the next pass.
            const auto left = static_cast<uint16_t>(run - taken);
            // The remaining length is written back into the packet itself, so readOffset_ can stay
            // on this entry and no extra state is needed between calls.
            std::memcpy(packet.bytes.data() + readOffset_ + 2, &left, sizeof left);
          } else {
            readOffset_ += 4;
          }
        }
      } else {
        speakingLevel_ = kMaxSpeakingLevel;
        const size_t frameStart = readOffset_ + 2;
        // Only a frame inside the packet and no longer than the announced
        // codec's is decoded; another is passed over.
        if (frameStart + entry > bytes.size()) {
          finished = true;
        } else {
          if (entry <= maxFrameBytes_ + 1) {
            uint32_t samples = minFrame_;
            uint32_t consumed = entry;
            const int32_t result =
                decoder_->Decode(VoNRegionFrom(region, static_cast<uint32_t>(produced), bitsPerSample_), samples,
                                 bytes.data() + frameStart, consumed);
            if (result != kVoNCodecOk) status_ = result;
            taken = std::min<uint64_t>(samples, room - produced);
            // Speech is shortened later and more gently than silence, only above two seconds:
            // 20000 queued and 160 taken drop 50. The frame is already decoded in full, and the
            // next entry overwrites its last 50 samples.
            if (queued > 2 * rate) dropped = std::min(queued * taken / (8 * rate), taken);
          }
          // Moves by the entry's own length, whatever the decoder used, so the next read falls on
          // an entry. A frame passed over takes no time on the timeline.
          readOffset_ = frameStart + entry;
        }
      }
    }
    // The timeline advances by all samples taken, the ring only by those kept; this difference is
    // how a backlog shrinks.
    nextSample_ += taken;
    packet.start = nextSample_;
    queued = queued > taken ? queued - taken : 0;
    produced += taken - dropped;
    // Looks ahead so that a packet with nothing left is popped now, even if this call ends here,
    // and does not stay queued as a due head. The size test must come first, as it guards the
    // read.
    if (!finished && (readOffset_ + 2 > bytes.size() || ReadLittle<uint16_t>(bytes.data() + readOffset_) == kEndEntry))
      finished = true;
    if (finished) {
      PopLocked();
      // Decoder state does not carry over from one packet to the next, so a lost packet cannot
      // disturb the one after it.
      decoder_->Reset();
      readOffset_ = 0;
      head = HeadStartLocked();
    } else {
      // The head keeps its place: every packet queued since starts at or
      // after the next sample, which its key now is.
      head = nextSample_;
    }
  }

  if (produced > 0) {
    uint32_t flags = (headMode_.output2D ? von_output::k2D : 0) | (headMode_.output3D ? von_output::k3D : 0) |
                     (headMode_.kind == 0 ? von_output::kDirectMode : 0);
    // A mode that names no output still plays, as 2D.
    if (flags == 0) flags = von_output::k2D;
    ring.SetOutputFlags(flags);
    // Comes last because the ring may read the status back during the commit, so status_ must
    // already be final.
    ring.Commit(static_cast<uint32_t>(produced), region);
  }
  return static_cast<uint32_t>(produced);
}

int32_t VoNReplayer::GetStatus() const {
  std::lock_guard lock(lock_);
  return status_;
}

void VoNReplayer::SetPaused(bool paused) {
  std::lock_guard lock(lock_);
  // A repeated call changes nothing; in particular, resuming while not paused does not reset the
  // timeline.
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    heap_.clear();
  } else {
    nextSample_ = 0;
    highestSample_ = 0;
  }
  // The offset pointed into a head packet that is gone, and the next one must start with its mode
  // data.
  readOffset_ = 0;
  speakingLevel_ = 0;
}

float VoNReplayer::GetSpeakingLevel() const {
  std::lock_guard lock(lock_);
  // Levels run from -6 to 6 and those below 0 read as 0; a level of 3 gives 0.5.
  if (speakingLevel_ <= 0) return 0.0f;
  if (speakingLevel_ >= kMaxSpeakingLevel) return 1.0f;
  return static_cast<float>(speakingLevel_) * 0.16666667f;
}

// Packets already queued stay; AddPacket refuses new ones, and pausing or resuming does not clear
// the flag.
void VoNReplayer::SetOutputFailed() {
  std::lock_guard lock(lock_);
  outputFailed_ = true;
}

uint32_t VoNReplayer::DecoderFrameSamples() const { return decoder_->GetFrameSamples(); }

// Returns a copy made under the lock, so the caller sees one consistent mode even while Fill runs.
VoNPacketMode VoNReplayer::HeadMode() const {
  std::lock_guard lock(lock_);
  return headMode_;
}

VoNModeData VoNReplayer::ModeData() const {
  std::lock_guard lock(lock_);
  return modeData_;
}

// Includes the head packet that is partly played.
size_t VoNReplayer::QueuedPackets() const {
  std::lock_guard lock(lock_);
  return heap_.size();
}

// Counts samples dropped to catch up as well, so it can run ahead of what was written to the ring.
uint64_t VoNReplayer::NextSample() const {
  std::lock_guard lock(lock_);
  return nextSample_;
}
