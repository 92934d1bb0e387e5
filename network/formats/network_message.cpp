/*
 * Keeps the mask of differing items within its size and carries it on the wire in groups of seven
 * bits, lowest first, the high bit of a byte announcing another. Writer and reader take the bit
 * count from the format, so both sides must use the same one.
 */
#include "network/formats/network_message.h"

#include "core/diagnostics.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"

void NetworkDiffMask::Resize(int bits) {
  size_ = bits < 0 ? 0 : (bits > kMaxBits ? kMaxBits : bits);
  // Clears the bits beyond the new size, so growing again later does not revive them. The full
  // size is left out because shifting by the whole width is undefined.
  if (size_ < kMaxBits) bits_ &= (uint64_t{1} << size_) - 1;
  if (cursor_ > size_) cursor_ = size_;
}

void NetworkDiffMask::Set(int bit, bool on) {
  if (bit < 0 || bit >= size_) return;
  if (on) {
    bits_ |= uint64_t{1} << bit;
  } else {
    bits_ &= ~(uint64_t{1} << bit);
  }
}

void NetworkMessageDiffed::WriteDiffMask(NetworkMessageWriter& writer,
                                         const NetworkMessageFormatBase& format) const {
  const int count = format.DiffCount() > NetworkDiffMask::kMaxBits ? NetworkDiffMask::kMaxBits
                                                                   : format.DiffCount();
  if (count <= 0) return;
  uint64_t bits = mask_.Bits();
  // Items the mask does not cover are sent as set. With 10 items and an empty 8-bit mask this
  // gives 0x300, written as 0x80 0x06.
  for (int bit = mask_.Size(); bit < count; ++bit) bits |= uint64_t{1} << bit;
  if (count < NetworkDiffMask::kMaxBits) bits &= (uint64_t{1} << count) - 1;
  // A mask with no bit set still takes one zero byte, since the reader expects one whenever the
  // count is above zero.
  do {
    const auto group = static_cast<uint8_t>(bits & 0x7F);
    bits >>= 7;
    const uint8_t byte = bits != 0 ? static_cast<uint8_t>(group | 0x80) : group;
    writer.AppendRaw(&byte, 1);
  } while (bits != 0);
}

bool NetworkMessageDiffed::ReadDiffMask(NetworkMessageReader& reader,
                                        const NetworkMessageFormatBase& format) {
  const int count = format.DiffCount() > NetworkDiffMask::kMaxBits ? NetworkDiffMask::kMaxBits
                                                                   : format.DiffCount();
  mask_ = NetworkDiffMask();
  mask_.Resize(count);
  for (int supplied = 0; supplied < count;) {
    const uint8_t* const byte = reader.Skip(1);
    if (byte == nullptr) return false;
    int i = 0;
    for (; i < 7 && supplied < count; ++i, ++supplied) mask_.Set(supplied, (*byte >> i & 1u) != 0);
    // A mask that names more bits than the format has is no mask this
    // format could have written: the packet is malformed.
    if (supplied == count && (*byte & ~((1u << i) - 1u) & 0xFFu) != 0) return false;
    // The writer stops after the last group with a set bit, so a mask may end early; the bits not
    // supplied keep their state from the fresh mask.
    if ((*byte & 0x80) == 0) break;
  }
  return true;
}

// The refusal shows only in the report; the result is LSOK and the archive is left untouched.
LSError NetworkMessage::Serialize(ParamArchive&) {
  ErrF("Only selected NetworkMessages can be serialized!");
  return LSOK;
}
