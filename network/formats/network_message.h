#pragma once
// The base of every message record, as far as the codec needs it: time,
// encoded size, change-mask operations and access to the record's fields
// by index. Each message type's class adds one field per item of its
// format; a format item is bound to a field by the field's index.

#include <cstdint>

#include "config/serialize_class.h"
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
  // Adds one bit after the last; nothing once the mask holds kMaxBits.
  void Append(bool on) {
    if (size_ >= kMaxBits) return;
    Resize(size_ + 1);
    Set(size_ - 1, on);
  }
  uint64_t Bits() const { return bits_; }

  void Rewind() { cursor_ = 0; }
  bool HasUnread() const { return cursor_ < size_; }
  bool ReadNext() { return Get(cursor_++); }

 private:
  uint64_t bits_ = 0;
  int size_ = 0;
  int cursor_ = 0;
};

// What ApplyDiff made of a difference.
enum class NetworkApplyDiffResult : uint8_t {
  Applied,
  // No earlier message of the class to complete it from: the difference
  // must be dropped, never completed with defaults.
  MissingBase,
  // The earlier message is of another class or type.
  WrongBase,
};

class NetworkMessage;
using NetworkMessageRef = Ref<NetworkMessage>;

class NetworkMessage : public RefCount, public SerializeClass {
 public:
  NetworkMessage() = default;
  NetworkMessage(const NetworkMessage&) = delete;
  NetworkMessage& operator=(const NetworkMessage&) = delete;

  // "NetworkMessage" followed by the type name.
  virtual const char* GetClassName() const = 0;
  // The message type number; -1 for the update classes that answer so.
  virtual int32_t GetNMType() const = 0;
  int32_t GetMessageType() const { return GetNMType(); }
  // The type number whose format describes this record, whether or not the
  // class answers it from GetNMType; -1 for a record of no registered type.
  virtual int32_t FormatType() const { return GetNMType(); }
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
  virtual void ClearDiffMask() {}
  // Whether this message is a difference (its mask has bits).
  virtual bool IsDiffed() const { return false; }

  // Appends one bit per diffed item of the format at the mask's end: 0 where
  // this message's value equals the previous one's (the item is then reset
  // to empty here, so that it encodes short), 1 otherwise. Plain classes
  // and the classes that are always sent whole append nothing.
  virtual void CalculateDiff(const NetworkMessage& previous, NetworkDiffMask& mask) {}
  // Completes a received difference: for each diffed item whose mask bit is
  // clear the value of `previous` is taken; the walk stops where the mask
  // ends. `previous` null answers MissingBase and changes nothing.
  virtual NetworkApplyDiffResult ApplyDiff(const NetworkMessage* previous,
                                           const NetworkDiffMask& mask) {
    return previous != nullptr ? NetworkApplyDiffResult::Applied
                               : NetworkApplyDiffResult::MissingBase;
  }

  // Error of this message against an earlier one of its class; over a time
  // span; and when the receiver has nothing yet. The weights belong to the
  // object kinds that own the update classes.
  virtual float CalculateError(const NetworkMessage& previous) const { return 0.0f; }
  virtual float CalculateErrorOverTime(const NetworkMessage& previous, float seconds) const {
    return 0.0f;
  }
  virtual float CalculateInitialError() const { return 0.0f; }
  // Called on the complete message once it was sent, whole or as a difference.
  virtual void OnSent() {}

  // Only a few selected classes have an archive form; the others report
  // "Only selected NetworkMessages can be serialized!" and succeed without
  // touching the archive.
  virtual bool CanSerialize() const { return false; }
  LSError Serialize(ParamArchive& archive) override;

  // A new message of the same class with the same time, size, mask,
  // simulation time and fields (strings shared, arrays copied, nested
  // messages copied), reference count 0. Null when the record's type has no
  // registered class or format.
  NetworkMessageRef Clone() const;
  // A new, empty message of this class; the registered constructor of the
  // record's type unless the class makes itself.
  virtual NetworkMessage* CreateSameClass() const;

  int32_t time = 0;         // network time in milliseconds
  int32_t encodedSize = 0;  // written by the sender

 protected:
  // Copies what the format does not describe (simulation time).
  virtual void CopyUnboundFrom(const NetworkMessage& source) {}
};

// A message whose flagged items travel only when its change mask says so.
class NetworkMessageDiffed : public NetworkMessage {
 public:
  // 7-bit groups, lowest bit first, bit 7 = another byte follows, ending
  // with the group of the highest set bit; no set bit is 00 and a diff
  // count of 0 writes nothing. A stored mask shorter than the diff count is
  // extended with set bits; bits beyond the diff count are never written.
  void WriteDiffMask(NetworkMessageWriter& writer,
                     const NetworkMessageFormatBase& format) const override;
  // Takes exactly the diff count of bits and clears the ones not supplied;
  // a mask with bits set past the count fails.
  bool ReadDiffMask(NetworkMessageReader& reader, const NetworkMessageFormatBase& format) override;
  void SetDiffMask(const NetworkDiffMask& mask) override { mask_ = mask; }
  void GetDiffMask(NetworkDiffMask& mask) const override {
    mask = mask_;
    mask.Rewind();
  }
  void ClearDiffMask() override { mask_.Resize(0); }
  bool IsDiffed() const override { return mask_.Size() != 0; }

  void CalculateDiff(const NetworkMessage& previous, NetworkDiffMask& mask) override;
  NetworkApplyDiffResult ApplyDiff(const NetworkMessage* previous,
                                   const NetworkDiffMask& mask) override;

 private:
  NetworkDiffMask mask_;
};

// A diffed message that remembers when the sender took the object's state
// into it. The time never travels; it stays in the sender's last-sent copy,
// on the process's 64-bit millisecond clock so that ages do not wrap.
class NetworkMessageWithSimulationTime : public NetworkMessageDiffed {
 public:
  int64_t simulationTime = 0;

 protected:
  void CopyUnboundFrom(const NetworkMessage& source) override;
};

// The message of one networked object: it carries the object's id as the
// items "objectCreator" and "objectId".
class NetworkMessageNetworkObject : public NetworkMessageWithSimulationTime {
 public:
  int32_t objectCreator = 0;
  int64_t objectId = 0;
};

// The largest float: an update the receiver has nothing of is always sent.
inline constexpr float kNetworkAlwaysSendError = 3.40282347e38f;

// Updates of one object, sent as differences against the last one sent.
class NetworkMessageObjectUpdate : public NetworkMessageNetworkObject {
 public:
  float CalculateInitialError() const override { return kNetworkAlwaysSendError; }
};

// Creation and backtracking messages: object messages that always travel whole.
class NetworkMessageWholeObject : public NetworkMessageNetworkObject {
 public:
  void CalculateDiff(const NetworkMessage&, NetworkDiffMask&) override {}
  NetworkApplyDiffResult ApplyDiff(const NetworkMessage* previous,
                                   const NetworkDiffMask&) override {
    return NetworkMessage::ApplyDiff(previous, NetworkDiffMask());
  }
};
