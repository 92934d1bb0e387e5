#pragma once
// The LZSS coder of bank entries and serialized blocks: groups of one flag
// byte and up to eight items (literal bytes or 12-bit distance / 4-bit length
// references into a 4,096-byte ring pre-filled with spaces), followed by a
// 32-bit little-endian sum of the unpacked bytes. A packed block carries no
// length: the reader is told how many bytes it unpacks to.

#include <cstdint>

class QIStream;
class QOStream;

class SSCompress {
 public:
  static constexpr int32_t kRingSize = 4096;

  SSCompress();

  // Unpacks one block of length bytes into the destination, reading exactly
  // the packed bytes and the checksum. Errors are reported through ErrF and
  // return false; the destination then holds what was unpacked so far. The
  // ring is a work area of kRingSize bytes.
  static bool Decode(char* ring, char* destination, int32_t length, QIStream& in);
  // Reads one block like Decode without keeping the output.
  static bool Skip(char* ring, int32_t length, QIStream& in);

  // Packs everything from the input's position to its end; an input already
  // at its end writes nothing.
  void Encode(QOStream& out, QIStream& in);
  void EncodeBuffer(QOStream& out, const void* data, int32_t length);

 private:
  static constexpr int32_t kMaxMatch = 18;
  static constexpr int32_t kNone = kRingSize;

  void InsertNode(int32_t r);
  void DeleteNode(int32_t p);

  // The ring, with its first kMaxMatch - 1 bytes mirrored after its end so
  // that comparisons never wrap.
  unsigned char ring_[kRingSize + kMaxMatch - 1];
  int32_t matchPosition_ = 0;
  int32_t matchLength_ = 0;
  // Search tree of ring positions; right_ holds the 256 roots (one for each
  // first byte) after the node entries.
  int32_t left_[kRingSize + 1];
  int32_t right_[kRingSize + 257];
  int32_t parent_[kRingSize + 1];
};
