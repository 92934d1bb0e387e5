/*
 * Loads animation clips from their chunked binary form and answers queries on them. LoadFromStream
 * reads the file into one block; the Reader walks its chunks and fills tracks, events and
 * properties; BindTracks then drops tracks without a bone, sorts the rest by bone and evaluates
 * the properties. The tracks' key pointers go either into that block, kept by the clip, or into a
 * store the keys were copied to, so tracks and keyStore_ have to move together.
 * LoadAnimationResource loads into a separate clip and, in Finish, exchanges its data with the
 * target's.
 */
#include "animation/animation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "animation/anim_core.h"
#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "core/memory/out_of_memory.h"
#include "core/zrn/input_stream.h"
#include "src/system/streams.h"

namespace zrn {

const TypeInfo Animation::kTypeInfo{"Animation"};

namespace animation_file {

// Bytes per track in HEAD: a 32-byte name, four floats, three 16-bit numbers, a flag and a skipped
// byte make 56. A SET4 entry has 8 more skipped bytes and a fourth 16-bit number, but no flag
// pair: 32 + 16 + 8 + 8 = 64.
constexpr uint32_t kSet5EntrySize = 56;
constexpr uint32_t kSet4EntrySize = 64;
constexpr uint32_t kNoText = 0xFFFFFFFFu;

bool SameId(const uint8_t* bytes, const char (&id)[5]) {
  return std::memcmp(bytes, id, 4) == 0;
}

// Reads inside [position, end) and refuses anything past it.
class ByteCursor {
 public:
  // begin must not lie past end. The position stays within the two, so Left cannot wrap, and
  // comparing a count with it avoids a sum that could overflow.
  ByteCursor(const uint8_t* data, size_t begin, size_t end) : data_(data), position_(begin), end_(end) {}

  size_t Left() const { return end_ - position_; }
  size_t Position() const { return position_; }
  bool Take(void* out, size_t count) {
    if (count > Left()) return false;
    std::memcpy(out, data_ + position_, count);
    position_ += count;
    return true;
  }
  bool Skip(size_t count) {
    if (count > Left()) return false;
    position_ += count;
    return true;
  }
  // Numbers are copied in the machine's own byte order, unlike the chunk sizes, which go through
  // BigEndian32. The copy also makes unaligned positions fine.
  bool U16(uint16_t& value) { return Take(&value, sizeof value); }
  bool U32(uint32_t& value) { return Take(&value, sizeof value); }
  bool S32(int32_t& value) { return Take(&value, sizeof value); }
  bool F32(float& value) { return Take(&value, sizeof value); }
  // A u32 length counting the terminator, then the bytes; all bits set is
  // no text. The text ends at its first zero byte.
  bool Text(std::string& text, bool& present, size_t cut) {
    uint32_t length = 0;
    if (!U32(length)) return false;
    text.clear();
    present = length != kNoText;
    if (!present) return true;
    if (length > Left()) return false;
    const char* const bytes = reinterpret_cast<const char*>(data_ + position_);
    const size_t stored = strnlen(bytes, length);
    // The cut shortens just the kept text; the position moves on by the full stored length, so the
    // next field is still found.
    text.assign(bytes, std::min(stored, cut));
    position_ += length;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t position_;
  size_t end_;
};

uint32_t BigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// Three numbers separated by commas; false with fewer than two commas.
bool ParseTriple(const std::string& text, std::array<float, 3>& out) {
  // For "1,2,3" the commas are at 1 and 3 and the middle number is the one character from 2. Both
  // are found before out is written, so a refused text leaves it unchanged; a part that is no
  // number reads as 0.
  const size_t first = text.find(',');
  if (first == std::string::npos) return false;
  const size_t second = text.find(',', first + 1);
  if (second == std::string::npos) return false;
  out[0] = static_cast<float>(std::atof(text.substr(0, first).c_str()));
  out[1] = static_cast<float>(std::atof(text.substr(first + 1, second - first - 1).c_str()));
  out[2] = static_cast<float>(std::atof(text.substr(second + 1).c_str()));
  return true;
}

bool EqualsNoCase(const std::string& text, const char* other) {
  const size_t length = std::strlen(other);
  if (text.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(other[i])) return false;
  }
  return true;
}

}  // namespace animation_file

// The reader of one file into a clip's members.
class Animation::Reader {
 public:
  // With the file in a block of 16-bit units that the clip may keep, keys
  // at even offsets stay where they are instead of being copied.
  Reader(Animation& clip, const AnimationSystem* system, AnimCore* core, const uint16_t* block)
      : clip_(clip), system_(system), core_(core), block_(block) {}

  // Decided in ReadKeys. When true the tracks point into the block, and the caller has to give it
  // to the clip.
  bool KeptBlock() const { return keptBlock_; }

  bool Read(const uint8_t* data, size_t size) {
    using animation_file::SameId;
    if (size < 12 || !SameId(data, "FORM") || !SameId(data + 8, "ANIM")) return false;
    // The form's size counts from byte 8, so 100 there ends the form at 108. A size beyond the
    // data is cut to the data instead of being refused.
    const size_t formEnd = std::min<size_t>(size, 8 + static_cast<size_t>(animation_file::BigEndian32(data + 4)));
    size_t position = 12;
    bool reportedSet3 = false;
    while (position + 8 <= formEnd) {
      const uint8_t* const header = data + position;
      const size_t chunkSize = animation_file::BigEndian32(header + 4);
      const size_t begin = position + 8;
      if (chunkSize > formEnd - begin) return false;
      const size_t end = begin + chunkSize;
      if (SameId(header, "SET4") || SameId(header, "SET5")) {
        const bool set5 = SameId(header, "SET5");
        animation_file::ByteCursor chunk(data, begin, end);
        // The first SET4 or SET5 decides the result; chunks after it are not looked at. A form
        // with neither ends in false.
        return ReadSet(data, chunk, set5);
      }
      if (SameId(header, "SET3") && !reportedSet3) {
        reportedSet3 = true;
        AnimLog(kAnimLogWarning, "Animation '%s' has an unsupported SET3 chunk", Name());
      }
      position = end;
    }
    return false;
  }

 private:
  const char* Name() const { return clip_.Name().Name() != nullptr ? clip_.Name().Name() : ""; }

  bool ReadSet(const uint8_t* data, animation_file::ByteCursor& set, bool set5) {
    // Order matters among the chunks: DATA uses the key counts that HEAD stored, and EVNT turns
    // frames into seconds with the rate known so far, which is 30 until an FPS chunk is read. An
    // id not listed below fails the whole load.
    while (set.Left() > 0) {
      uint8_t header[8];
      if (!set.Take(header, sizeof header)) return false;
      const size_t size = animation_file::BigEndian32(header + 4);
      if (size > set.Left()) return false;
      animation_file::ByteCursor chunk(data, set.Position(), set.Position() + size);
      set.Skip(size);
      bool read = false;
      if (std::memcmp(header, "FPS\0", 4) == 0) {
        read = ReadFrameRate(chunk, size);
      } else if (animation_file::SameId(header, "HEAD")) {
        read = ReadHeader(chunk, size, set5);
      } else if (animation_file::SameId(header, "DATA")) {
        read = ReadKeys(chunk, set5);
      } else if (animation_file::SameId(header, "EVNT")) {
        read = ReadEvents(chunk);
      } else if (animation_file::SameId(header, "CPRP")) {
        read = ReadProperties(chunk);
      }
      if (!read) return false;
    }
    return true;
  }

  bool ReadFrameRate(animation_file::ByteCursor& chunk, size_t size) {
    uint32_t rate = 0;
    if (size != 4 || !chunk.U32(rate)) return false;
    // A rate of 0 would make every length infinite.
    clip_.frameRate_ = rate != 0 ? rate : 30;
    return true;
  }

  bool ReadHeader(animation_file::ByteCursor& chunk, size_t size, bool set5) {
    const uint32_t entrySize = set5 ? animation_file::kSet5EntrySize : animation_file::kSet4EntrySize;
    const size_t count = size / entrySize;
    // Track numbers are kept in bytes, 255 meaning none.
    if (count > kAnimNoTrack) return false;
    clip_.tracks_.assign(count, AnimTrack());
    std::fill_n(positionKeys_.begin(), count, uint16_t{0});
    std::fill_n(rotationKeys_.begin(), count, uint16_t{0});
    std::fill_n(scaleKeys_.begin(), count, uint16_t{0});
    clip_.boneMap_.fill(kAnimNoTrack);
    for (size_t i = 0; i < count; ++i) {
      char name[33];
      // A name that fills all 32 bytes has no terminator of its own; this one ends the loop below
      // and the text in the log.
      name[32] = '\0';
      if (!chunk.Take(name, 32)) return false;
      size_t length = 0;
      for (; name[length] != '\0'; ++length)
        if (name[length] >= 'A' && name[length] <= 'Z') name[length] = static_cast<char>(name[length] - 'A' + 'a');
      AnimTrack& track = clip_.tracks_[i];
      float positionMinimum = 0.0f;
      float positionRange = 0.0f;
      float rotationMinimum = 0.0f;
      float rotationRange = 0.0f;
      uint16_t frames = 0;
      // The results can go unchecked: count came from dividing the chunk's size by the entry size,
      // so the bytes of this entry are there.
      chunk.F32(positionMinimum);
      chunk.F32(positionRange);
      if (!set5) chunk.Skip(8);
      chunk.F32(rotationMinimum);
      chunk.F32(rotationRange);
      chunk.U16(frames);
      chunk.U16(positionKeys_[i]);
      if (!set5) chunk.U16(scaleKeys_[i]);
      chunk.U16(rotationKeys_[i]);
      if (set5) {
        uint8_t flag = 0;
        chunk.Take(&flag, 1);
        chunk.Skip(1);
        track.SetFlag(flag);
      }
      // Dividing by 65535 lets the largest 16-bit component reach the end of the range: with
      // minimum -1 and range 2, 0 gives -1 and 65535 gives 1.
      positionSteps_[i] = {positionMinimum, positionRange / 65535.0f};
      rotationSteps_[i] = {rotationMinimum, rotationRange / 65535.0f};
      clip_.frameCount_ = std::max<uint32_t>(clip_.frameCount_, frames);
      const int32_t global = system_ != nullptr ? system_->FindBoneIndex(std::string_view(name, length)) : -1;
      if (global < 0 || global >= kAnimBoneMapSize) {
        // An unknown bone does not fail the load. Its track keeps its slot because DATA still
        // holds its keys, and BindTracks drops it later.
        AnimLog(kAnimLogError, "Animation '%s' has undefined bone '%s'", Name(), name);
        track.SetBoneIndex(-1);
        continue;
      }
      track.SetBoneIndex(global);
      clip_.boneMap_[static_cast<size_t>(global)] = static_cast<uint8_t>(i);
    }
    return true;
  }

  // One channel's keys: with 2 or more they are copied into the clip's key
  // store at storeAt, with 1 its value is kept as floats.
  void ReadChannel(animation_file::ByteCursor& chunk, AnimTrackChannel& channel, uint16_t keys,
                   const std::pair<float, float>& quantization, size_t& storeAt) {
    // In 16-bit units, the frames first and then the values. Ten position keys take 10 * (1 + 3) =
    // 40.
    const size_t count = size_t{keys} * (1 + channel.Components());
    if (keys < 2) {
      uint16_t single[1 + 4] = {};
      chunk.Take(single, count * sizeof(uint16_t));
      channel.SetKeys(quantization.first, quantization.second, keys, single, single + 1);
      return;
    }
    if (keptBlock_) {
      const uint16_t* const kept = block_ + chunk.Position() / sizeof(uint16_t);
      chunk.Skip(count * sizeof(uint16_t));
      channel.SetKeys(quantization.first, quantization.second, keys, kept, kept + keys);
      return;
    }
    uint16_t* const stored = clip_.keyStore_.get() + storeAt;
    chunk.Take(stored, count * sizeof(uint16_t));
    storeAt += count;
    channel.SetKeys(quantization.first, quantization.second, keys, stored, stored + keys);
  }

  bool ReadKeys(animation_file::ByteCursor& chunk, bool set5) {
    // The counts are checked against the chunk before anything is kept,
    // and all keys of the clip go into one store.
    size_t needed = 0;
    size_t stored = 0;
    for (size_t i = 0; i < clip_.tracks_.size(); ++i) {
      // A position key is a frame and three values, a rotation key a frame and four. Ten position
      // keys and one rotation key need 45 units but store 40, since a single key goes into the
      // track itself.
      const size_t position = size_t{positionKeys_[i]} * 4;
      const size_t rotation = size_t{rotationKeys_[i]} * 5;
      needed += position + rotation + (set5 ? 0 : size_t{scaleKeys_[i]} * 4);
      if (positionKeys_[i] >= 2) stored += position;
      if (rotationKeys_[i] >= 2) stored += rotation;
    }
    // This check covers the reads below, whose results ReadChannel ignores.
    if (needed > chunk.Left() / sizeof(uint16_t)) return false;
    // The keys are read through 16-bit pointers, so they can stay in place just at an even offset.
    // From there each step is a whole number of units and stays even.
    keptBlock_ = block_ != nullptr && chunk.Position() % sizeof(uint16_t) == 0;
    if (!keptBlock_) clip_.keyStore_ = std::make_unique_for_overwrite<uint16_t[]>(stored);
    size_t storeAt = 0;
    for (size_t i = 0; i < clip_.tracks_.size(); ++i) {
      AnimTrack& track = clip_.tracks_[i];
      ReadChannel(chunk, track.Position(), positionKeys_[i], positionSteps_[i], storeAt);
      // SET4 scale keys lie between a track's position and rotation keys; they are stepped over,
      // as a track has no channel for them.
      if (!set5) chunk.Skip(size_t{scaleKeys_[i]} * 4 * sizeof(uint16_t));
      ReadChannel(chunk, track.Rotation(), rotationKeys_[i], rotationSteps_[i], storeAt);
    }
    if (!keptBlock_) clip_.dataSize_ += stored * sizeof(uint16_t);
    return true;
  }

  bool ReadEvents(animation_file::ByteCursor& chunk) {
    uint16_t count = 0;
    if (!chunk.U16(count)) return false;
    // Each event takes at least a frame, two text lengths and a value.
    if (count > chunk.Left() / 16) return false;
    clip_.events_.clear();
    clip_.events_.reserve(count);
    const float secondsPerFrame = 1.0f / static_cast<float>(clip_.frameRate_);
    for (uint16_t i = 0; i < count; ++i) {
      uint32_t frame = 0;
      std::string name;
      bool hasName = false;
      AnimEventKey event;
      if (!chunk.U32(frame) || !chunk.Text(name, hasName, kAnimEventNameMax) ||
          !chunk.Text(event.parameter, event.hasParameter, std::string::npos) || !chunk.S32(event.value))
        return false;
      // Frame 15 at 30 frames per second becomes 0.5 seconds.
      event.time = static_cast<float>(frame) * secondsPerFrame;
      event.nameId = core_ != nullptr ? core_->InternName(name.c_str()) : -1;
      clip_.dataSize_ += sizeof(AnimEventKey) + event.parameter.size();
      clip_.events_.push_back(std::move(event));
    }
    return true;
  }

  bool ReadProperties(animation_file::ByteCursor& chunk) {
    uint16_t count = 0;
    if (!chunk.U16(count)) return false;
    if (count > chunk.Left() / 8) return false;
    clip_.properties_.clear();
    clip_.properties_.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      AnimProperty property;
      bool present = false;
      if (!chunk.Text(property.key, present, std::string::npos) ||
          !chunk.Text(property.value, present, std::string::npos))
        return false;
      clip_.properties_.push_back(std::move(property));
    }
    return true;
  }

  Animation& clip_;
  const AnimationSystem* system_;
  AnimCore* core_;
  const uint16_t* block_;
  bool keptBlock_ = false;
  // The header's numbers of each track, at most 255 of them; only the
  // header's tracks are written and read, so the rest is never cleared.
  std::array<uint16_t, kAnimNoTrack> positionKeys_;
  std::array<uint16_t, kAnimNoTrack> rotationKeys_;
  std::array<uint16_t, kAnimNoTrack> scaleKeys_;
  std::array<std::pair<float, float>, kAnimNoTrack> positionSteps_;
  std::array<std::pair<float, float>, kAnimNoTrack> rotationSteps_;
};

Animation::Animation() {
  Reset();
}

Animation::~Animation() {
  ReleaseData();
}

// Leaves keyStore_ and countedBytes_ alone; ReleaseData deals with those, which is why LoadBlock
// calls both.
void Animation::Reset() {
  tracks_.clear();
  boneMap_.fill(kAnimNoTrack);
  frameCount_ = 0;
  frameRate_ = 30;
  events_.clear();
  properties_.clear();
  movementTrack_ = -1;
  entityPosition_ = {kAnimPropertyAbsent, 0.0f, 0.0f};
  entityRotation_ = {kAnimPropertyAbsent, 0.0f, 0.0f};
  dataSize_ = 0;
}

void Animation::ReleaseData() {
  // Takes back the amount LoadBlock added. Zeroing it makes a second call, such as the
  // destructor's after a failed load, subtract nothing.
  AddMemoryStatistic(MemoryStatistic::Animations, -countedBytes_);
  countedBytes_ = 0;
  // Swapping with an empty vector gives the capacity back, which clear() would keep.
  std::vector<AnimTrack>().swap(tracks_);
  keyStore_.reset();
  std::vector<AnimEventKey>().swap(events_);
  std::vector<AnimProperty>().swap(properties_);
  boneMap_.fill(kAnimNoTrack);
  movementTrack_ = -1;
  dataSize_ = 0;
}

bool Animation::LoadFromStream(CInputStream& stream) {
  const uint64_t size = stream.Remaining();
  if (size > UINT32_MAX) return false;
  // Read once into a block that is not cleared first and that the clip
  // keeps as its key store.
  auto block = std::make_unique_for_overwrite<uint16_t[]>(static_cast<size_t>(size + 1) / 2);
  // A short read returns before LoadBlock, so the clip still has its former data. The rounding up
  // above gives 7 bytes 4 units.
  if (stream.Read(block.get(), size) != size) return false;
  return LoadBlock(std::move(block), static_cast<size_t>(size), CurrentAnimationSystem(), AnimCore::Current());
}

bool Animation::Load(const uint8_t* data, size_t size, const AnimationSystem* system, AnimCore* core) {
  return LoadBlock(nullptr, data, size, system, core);
}

bool Animation::LoadBlock(std::unique_ptr<uint16_t[]> block, size_t size, const AnimationSystem* system,
                          AnimCore* core) {
  // Taken before the move empties block; the bytes themselves stay at their address.
  const auto* const bytes = reinterpret_cast<const uint8_t*>(block.get());
  return LoadBlock(std::move(block), bytes, size, system, core);
}

bool Animation::LoadBlock(std::unique_ptr<uint16_t[]> block, const uint8_t* data, size_t size,
                          const AnimationSystem* system, AnimCore* core) {
  ReleaseData();
  Reset();
  Reader reader(*this, system, core, block.get());
  if (!reader.Read(data, size)) {
    // Tracks read so far may point into block, which is freed on return, so they are dropped here.
    // The clip ends up empty, not as it was before.
    ReleaseData();
    Reset();
    return false;
  }
  if (reader.KeptBlock()) {
    keyStore_ = std::move(block);
    // The whole file stays in memory in this case, so it is counted in full; copied keys were
    // counted in ReadKeys.
    dataSize_ += size;
  }
  dataSize_ += tracks_.size() * sizeof(AnimTrack);
  BindTracks(system);
  countedBytes_ = static_cast<int64_t>(GetMemorySize());
  AddMemoryStatistic(MemoryStatistic::Animations, countedBytes_);
  return true;
}

void Animation::BindTracks(const AnimationSystem* system) {
  // In place: a track stays when its bone's map entry names it (the later
  // of two tracks of one bone), then the tracks go in bone order.
  size_t kept = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const int32_t bone = tracks_[i].BoneIndex();
    // The map still holds the slots given by the header, so it is compared with i and not with
    // kept.
    if (bone < 0 || bone >= kAnimBoneMapSize || boneMap_[static_cast<size_t>(bone)] != i) continue;
    if (kept != i) tracks_[kept] = std::move(tracks_[i]);
    ++kept;
  }
  tracks_.erase(tracks_.begin() + static_cast<std::ptrdiff_t>(kept), tracks_.end());
  // The order is sorted as small keys (bone, then slot) and applied cycle
  // by cycle, so that each track moves once.
  std::array<uint32_t, kAnimNoTrack> order;
  for (size_t k = 0; k < kept; ++k)
    order[k] = static_cast<uint32_t>(tracks_[k].BoneIndex()) << 8 | static_cast<uint32_t>(k);
  // Bones 7, 2, 5 in slots 0, 1, 2 give 0x700, 0x201, 0x502; sorted, the low bytes 1, 2, 0 tell
  // which slot each place takes its track from. At most 255 tracks are left, so a slot fits in
  // eight bits.
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept));
  for (size_t start = 0; start < kept; ++start) {
    if ((order[start] & 0xFF) == start) continue;
    // In that example track 0 is held, 1 moves to 0, 2 moves to 1 and the held one goes to 2. Each
    // filled place gets its own number as low byte, so later starts pass over it.
    AnimTrack held = std::move(tracks_[start]);
    size_t at = start;
    while ((order[at] & 0xFF) != start) {
      const size_t from = order[at] & 0xFF;
      tracks_[at] = std::move(tracks_[from]);
      order[at] = (order[at] & ~0xFFu) | static_cast<uint32_t>(at);
      at = from;
    }
    tracks_[at] = std::move(held);
    order[at] = (order[at] & ~0xFFu) | static_cast<uint32_t>(at);
  }
  movementTrack_ = -1;
  for (size_t k = 0; k < tracks_.size(); ++k) {
    const int32_t bone = tracks_[k].BoneIndex();
    boneMap_[static_cast<size_t>(bone)] = static_cast<uint8_t>(k);
    if (system != nullptr && system->IsMovementBone(bone)) movementTrack_ = static_cast<int32_t>(k);
  }

  const char* const name = Name().Name() != nullptr ? Name().Name() : "";
  for (const AnimProperty& property : properties_) {
    if (animation_file::EqualsNoCase(property.key, "entitypos")) {
      if (!animation_file::ParseTriple(property.value, entityPosition_)) {
        // ParseTriple leaves its output alone on failure, so without this the value of an earlier
        // EntityPos entry would remain.
        entityPosition_ = {kAnimPropertyAbsent, 0.0f, 0.0f};
        AnimLog(kAnimLogWarning, "Error parsing EntityPos in animation %s", name);
      }
    } else if (animation_file::EqualsNoCase(property.key, "entityrot")) {
      if (animation_file::ParseTriple(property.value, entityRotation_)) {
        // Degrees in the file, radians in the clip: 90 becomes about 1.5708.
        for (float& angle : entityRotation_) angle *= 0.017453292f;
      } else {
        entityRotation_ = {kAnimPropertyAbsent, 0.0f, 0.0f};
        AnimLog(kAnimLogWarning, "Error parsing EntityRot in animation %s", name);
      }
    }
  }
}

void Animation::ExchangeData(Animation& other) {
  // The tracks point into the key store, whose block moves with it.
  std::swap(tracks_, other.tracks_);
  std::swap(keyStore_, other.keyStore_);
  // Whole copies: swapping the arrays goes byte by byte.
  const std::array<uint8_t, kAnimBoneMapSize> boneMap = boneMap_;
  boneMap_ = other.boneMap_;
  other.boneMap_ = boneMap;
  std::swap(dataSize_, other.dataSize_);
  // The count goes with the data it stands for, so the other clip's release takes the old data off
  // the statistic.
  std::swap(countedBytes_, other.countedBytes_);
  std::swap(frameCount_, other.frameCount_);
  std::swap(frameRate_, other.frameRate_);
  std::swap(events_, other.events_);
  std::swap(properties_, other.properties_);
  std::swap(movementTrack_, other.movementTrack_);
  std::swap(entityPosition_, other.entityPosition_);
  std::swap(entityRotation_, other.entityRotation_);
}

std::unique_ptr<LoadResource> Animation::CreateLoadRequest() {
  return std::make_unique<LoadAnimationResource>(*this);
}

const AnimTrack* Animation::GetTrack(int32_t globalIndex) const {
  if (globalIndex < 0 || globalIndex >= kAnimBoneMapSize) return nullptr;
  const uint8_t slot = boneMap_[static_cast<size_t>(globalIndex)];
  // kAnimNoTrack is 255 and a clip has at most 255 tracks, so the slot test also catches bones
  // without a track.
  return slot < tracks_.size() ? &tracks_[slot] : nullptr;
}

float Animation::Length() const {
  // A clip without tracks has no frames; its length is 0 like a clip of one
  // frame, not the negative (0 - 1) / fps that would put its sources before
  // their start and its last event before the first.
  if (frameCount_ <= 1) return 0.0f;
  // Frames are points, not spans: 31 frames at 30 per second last 1 second.
  return (static_cast<float>(frameCount_) - 1.0f) / static_cast<float>(frameRate_);
}

float Animation::FindEventTime(int32_t nameId) const {
  for (const AnimEventKey& event : events_)
    if (event.nameId == nameId) return event.time;
  return 0.0f;
}

float Animation::FindLastEventTime(int32_t nameId) const {
  for (auto event = events_.rbegin(); event != events_.rend(); ++event)
    if (event->nameId == nameId) return event->time;
  return Length();
}

void Animation::CollectEvents(float time, float window, std::vector<AnimFiredEvent>& fired) const {
  const auto append = [&fired](const AnimEventKey& event, float fraction) {
    fired.push_back({event.nameId, fraction, event.parameter.c_str(), event.value});
  };
  const float length = Length();
  // A window longer than the clip would pass events more than once; here each is reported once,
  // with fraction 0. This also covers a length of 0.
  if (window >= length) {
    for (const AnimEventKey& event : events_) append(event, 0.0f);
    return;
  }
  const float start = time - window;
  float lower = start;
  if (start < 0.0f) {
    // With length 2, time 0.1 and window 0.3 the start is -0.2 and wraps to 1.8. An event at 1.9
    // gets 0.1 / 0.3, about 0.33, and one at 0.05 gets 0.25 / 0.3, about 0.83. The wrapped events
    // are appended from the last one backwards.
    const float wrapped = start + length;
    for (auto event = events_.rbegin(); event != events_.rend() && event->time >= wrapped; ++event)
      append(*event, (event->time - wrapped) / window);
    lower = 0.0f;
  }
  // After the wrap the measure goes on from the wrapped start, which is
  // the same as measuring from the unwrapped one.
  for (const AnimEventKey& event : events_) {
    // An event exactly at time waits for the window that starts there. Stopping at the first late
    // event needs the events in order of time; they are kept in the file's order.
    if (event.time >= time) break;
    if (event.time < lower) continue;
    append(event, (event.time - start) / window);
  }
}

LoadAnimationResource::LoadAnimationResource(Animation& target)
    : LoadResource(target), target_(CountedRef<Animation>::Share(&target)) {}

LoadAnimationResource::~LoadAnimationResource() = default;

bool LoadAnimationResource::Load() {
  const int32_t fileId = target_->FileId();
  const char* const name = target_->Name().Name();
  CFileInputStream file = fileId != -1 ? CFileInputStream::CFileInputStreamFromHandle(fileId, false)
                                       : CFileInputStream(name != nullptr ? name : "");
  if (!file.IsOpen()) return succeeded_ = false;
  return LoadFrom(file);
}

bool LoadAnimationResource::LoadFrom(CInputStream& stream) {
  loaded_ = CountedRef<Animation>::Adopt(new Animation());
  // Set before the load, so that log messages name the resource.
  loaded_->SetResourceName(target_->Name());
  succeeded_ = loaded_->LoadFromStream(stream);
  return succeeded_;
}

void LoadAnimationResource::Finish() {
  // A failed load leaves the resource as it was.
  if (succeeded_ && loaded_) target_->ExchangeData(*loaded_);
  // After an exchange this lets go of the target's former data; from here LoadedSize answers 0.
  loaded_.Reset();
}

uint64_t LoadAnimationResource::LoadedSize() const {
  return loaded_ ? loaded_->DataSize() : 0;
}

uint32_t LoadAnimationResource::DataSize() const {
  // Capped, since a plain cast of a size of 4 GB or more would wrap to a small number.
  return static_cast<uint32_t>(std::min<uint64_t>(LoadedSize(), UINT32_MAX));
}

ResourceObject* ANMResourceLoader::CreateResource() {
  return new Animation();
}

CountedRef<ResourceLoader> MakeANMResourceLoader() {
  return CountedRef<ResourceLoader>::Adopt(new ANMResourceLoader());
}

}  // namespace zrn
