#pragma once
// The base of every message record, as far as the codec needs it: time,
// encoded size, change-mask operations and access to the record's fields
// by index. Each message type's class adds one field per item of its
// format; a format item is bound to a field by the field's index.

#include <cstdint>

#include "core/ref_count.h"

class NetworkMessageFormatBase;
class NetworkMessageReader;
class NetworkMessageWriter;

// A change mask: at most 64 bits with its bit count and a read cursor.
class NetworkDiffMask {
 public:
  static constexpr int kMaxBits = 64;

  int Size() const { return size_; }
  // Sets the bit count; new bits are clear, bits beyond it are dropped.
  void Resize(int bits);
  bool Get(int bit) const { return bit >= 0 && bit < size_ && (bits_ >> bit & 1u) != 0; }
  void Set(int bit, bool on = true);
  uint64_t Bits() const { return bits_; }

  void Rewind() { cursor_ = 0; }
  bool HasUnread() const { return cursor_ < size_; }
  bool ReadNext() { return Get(cursor_++); }

 private:
  uint64_t bits_ = 0;
  int size_ = 0;
  int cursor_ = 0;
};

class NetworkMessage : public RefCount {
 public:
  NetworkMessage() = default;
  NetworkMessage(const NetworkMessage&) = delete;
  NetworkMessage& operator=(const NetworkMessage&) = delete;

  // "NetworkMessage" followed by the type name.
  virtual const char* GetClassName() const = 0;
  // The message type number; -1 for the update classes that answer so.
  virtual int32_t GetNMType() const = 0;
  // The record field with this index, or null when there is none.
  virtual void* Field(int32_t index) = 0;
  const void* Field(int32_t index) const { return const_cast<NetworkMessage*>(this)->Field(index); }

  // Change mask operations; the base has no mask, so every item is present.
  virtual void WriteDiffMask(NetworkMessageWriter& writer,
                             const NetworkMessageFormatBase& format) const {}
  virtual bool ReadDiffMask(NetworkMessageReader& reader, const NetworkMessageFormatBase& format) {
    return true;
  }
  virtual void SetDiffMask(const NetworkDiffMask& mask) {}
  virtual void GetDiffMask(NetworkDiffMask& mask) const { mask = NetworkDiffMask(); }

  int32_t time = 0;         // network time in milliseconds
  int32_t encodedSize = 0;  // written by the sender
};

using NetworkMessageRef = Ref<NetworkMessage>;

// A message whose flagged items travel only when its change mask says so.
class NetworkMessageDiffed : public NetworkMessage {
 public:
  // 7-bit groups, lowest bit first, bit 7 = another byte follows, ending
  // with the group of the highest set bit; no set bit is 00 and a diff
  // count of 0 writes nothing. A stored mask shorter than the diff count is
  // extended with set bits; bits beyond the diff count are never written.
  void WriteDiffMask(NetworkMessageWriter& writer,
                     const NetworkMessageFormatBase& format) const override;
  // Takes exactly the diff count of bits and clears the ones not supplied.
  bool ReadDiffMask(NetworkMessageReader& reader, const NetworkMessageFormatBase& format) override;
  void SetDiffMask(const NetworkDiffMask& mask) override { mask_ = mask; }
  void GetDiffMask(NetworkDiffMask& mask) const override {
    mask = mask_;
    mask.Rewind();
  }

 private:
  NetworkDiffMask mask_;
};
