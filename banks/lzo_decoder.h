#pragma once
// LZO1X decoding straight from a stream, for blocks stored without their
// compressed size: the block ends with its end-of-stream marker, and the
// source is left directly after it. The format and the result codes are
// those of liblzo2's lzo1x_decompress_safe.

#include <cstddef>

class QIStream;
struct BufferedStreamReader;

enum Lzo1xResult : int {
  kLzoOk = 0,
  kLzoInputOverrun = -4,
  kLzoOutputOverrun = -5,
  kLzoLookbehindOverrun = -6,
};

// length: in, the destination's capacity; out, the bytes decoded, also when
// the block fails. Returns 0 or a negative result code.
int Lzo1xDecodeQIStream(QIStream& in, void* destination, size_t& length);
// The same over a buffered reader, whose budget bounds the block.
int Lzo1xDecodeStream(BufferedStreamReader& reader, void* destination, size_t& length);
