#pragma once
// The frame in which stored records are compressed: one LZ4 block of the
// whole record, then the record's uncompressed size as a raw int32. Frames
// come back from the storage back end, so the size they claim is checked
// before anything is allocated for it.

#include <cstdint>

#include "core/value_pack.h"

namespace lz4_frame {

// No stored record is larger; a frame claiming more is refused unread.
inline constexpr int32_t kMaxUncompressedSize = 64 * 1024 * 1024;

// Compresses source's bytes from 0 to its size into target, which is made
// anew; false (target emptied) when the source is larger than
// kMaxUncompressedSize.
[[nodiscard]] bool CompressTo(const ValuePackBuffer& source, ValuePackBuffer& target);

// Decompresses a frame into target (owned, position 0). False, with target
// left as it was, when the frame is shorter than its trailing size, claims a
// size that is negative or above kMaxUncompressedSize, or whose block is
// damaged or does not decompress to exactly the claimed size.
[[nodiscard]] bool DecompressTo(const ValuePackBuffer& source, ValuePackBuffer& target);

}  // namespace lz4_frame
