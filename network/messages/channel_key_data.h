#pragma once
// The key material of one direction of a player's channel, and the queues
// of it that each side keeps per peer and direction.
//
// A queue starts with the initial object, the same on every installation
// and so no secret: its packets carry a CRC and an obfuscation of their
// words, which detects damage and nothing more. A completed key exchange
// gives each direction an object holding a ChaCha20-Poly1305 key derived
// from an X25519 agreement; from that direction's switch on, packets are
// sealed and authenticated with it.
//
// The exchange is unauthenticated: nothing proves who made the peer's
// public key, so an active man in the middle can run it with both ends. It
// protects against passive observers and against packets forged by third
// parties.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "network/messages/channel_crypto.h"
#include "network/transport/rc4.h"

// How the packets of a direction are protected.
enum class PacketForm : uint8_t {
  // A CRC-32 of the plain payload, the words obfuscated: no secrecy.
  Crc,
  // ChaCha20-Poly1305 under an exchanged key.
  Sealed,
};

// Which packets a received counter may still be: the highest seen and the
// 64 below it, one bit each.
class ReplayWindow {
 public:
  static constexpr uint64_t kSize = 64;
  // Whether the counter is new and not older than the window.
  bool IsFresh(uint64_t counter) const;
  // Records an authenticated counter.
  void Accept(uint64_t counter);

 private:
  uint64_t highest_ = 0;
  uint64_t seen_ = 0;  // bit k: highest_ - k was accepted
  bool any_ = false;
};

class AEncryptionData {
 public:
  static constexpr size_t kWorkingKeySize = 20;

  virtual ~AEncryptionData() = default;
  virtual std::unique_ptr<AEncryptionData> Copy() const = 0;

  // The CRC form: keeps the raw key, derives the working key, its id and
  // the obfuscation stream from it.
  void Init(const std::vector<uint8_t>& rawKey);
  // The sealed form: `rawKey` is the public key named in acknowledgements,
  // `sealKey` the derived key of this direction.
  void InitSealed(const std::vector<uint8_t>& rawKey, const AeadKey& sealKey);

  PacketForm Form() const { return form_; }
  const std::vector<uint8_t>& RawKey() const { return rawKey_; }
  const std::array<uint8_t, kWorkingKeySize>& WorkingKey() const { return workingKey_; }
  int32_t KeyId() const { return keyId_; }
  const AeadKey& SealKey() const { return sealKey_; }

  // XORs the bytes with the obfuscation stream from its start: the same
  // stream on every call, so a second call restores the bytes.
  void Scramble(uint8_t* bytes, size_t length) const;

  // The counter of the next packet sealed with this key.
  uint64_t TakeSendCounter() { return sendCounter_++; }
  ReplayWindow& Received() { return received_; }

 protected:
  AEncryptionData() = default;
  AEncryptionData(const AEncryptionData&) = default;
  AEncryptionData& operator=(const AEncryptionData&) = default;
  // The two seeds of the derivation; they differ between the directions.
  virtual std::pair<int32_t, int32_t> DerivationSeeds() const = 0;

 private:
  std::array<uint8_t, kWorkingKeySize> DeriveWorkingKey(const std::vector<uint8_t>& rawKey) const;

  PacketForm form_ = PacketForm::Crc;
  std::vector<uint8_t> rawKey_;
  std::array<uint8_t, kWorkingKeySize> workingKey_{};
  int32_t keyId_ = 0;
  // The obfuscation stream's state after its discarded prefix, and its
  // first bytes, which every packet uses.
  Rc4Keystream stream_{nullptr, 0};
  std::array<uint8_t, 16> streamStart_{};
  AeadKey sealKey_{};
  uint64_t sendCounter_ = 0;
  ReplayWindow received_;
};

// Client-to-server direction.
class SClientEncryptionData final : public AEncryptionData {
 public:
  std::unique_ptr<AEncryptionData> Copy() const override;

 protected:
  std::pair<int32_t, int32_t> DerivationSeeds() const override;
};

// Server-to-client direction.
class SServerEncryptionData final : public AEncryptionData {
 public:
  std::unique_ptr<AEncryptionData> Copy() const override;

 protected:
  std::pair<int32_t, int32_t> DerivationSeeds() const override;
};

// The program's multiplicative string hash over bytes taken as signed
// values, starting from the length.
int32_t KeyIdOf(const uint8_t* bytes, size_t length);

// Built once from an empty raw key; copies start every queue.
const SClientEncryptionData& InitialClientEncryptionData();
const SServerEncryptionData& InitialServerEncryptionData();

class EncryptionDataQueue {
 public:
  // Keys that may wait for their acknowledgement at once.
  static constexpr size_t kMaxPending = 2;
  // How long after a switch a packet that fails the new form is tried with
  // the previous one (packets already on their way when it happened).
  static constexpr uint64_t kPreviousFormGraceUs = 5'000'000;

  EncryptionDataQueue(std::unique_ptr<AEncryptionData> initial, int32_t peerNumber);

  // On a receive queue the player id of the sending side (1 for the
  // server); on the client's send queue the receiver's id.
  int32_t peerNumber = 0;
  // How many pending objects an acknowledgement already named.
  int32_t announced = 0;

  AEncryptionData& Current() { return *current_; }
  const AEncryptionData& Current() const { return *current_; }
  size_t PendingCount() const { return pending_.size(); }
  const AEncryptionData& Pending(size_t index) const { return *pending_[index]; }

  // Appends a key; false (nothing changes) when kMaxPending already wait.
  bool Append(std::unique_ptr<AEncryptionData> data);
  // The oldest pending object becomes current at `nowUs`; the replaced one
  // is kept as the previous form until the grace period ends. False when
  // nothing is pending.
  bool ActivateNext(uint64_t nowUs);
  // The object a packet failing the current form is tried with, while the
  // grace period after the last switch lasts; null otherwise.
  AEncryptionData* PreviousWithinGrace(uint64_t nowUs);
  // The pending object the next switch makes current, or null: the other
  // end seals with it right after the packet that switches, and a sealed
  // packet may arrive before that one.
  AEncryptionData* NextPending() { return pending_.empty() ? nullptr : pending_.front().get(); }

 private:
  std::unique_ptr<AEncryptionData> current_;
  std::vector<std::unique_ptr<AEncryptionData>> pending_;
  std::unique_ptr<AEncryptionData> previous_;
  uint64_t switchedAtUs_ = 0;
};

// Make a new sealed-form object of the direction, append it to the queue's
// pending keys. False when the queue is full.
bool AddClientEncryptionData(EncryptionDataQueue& queue, const std::vector<uint8_t>& rawKey,
                             const AeadKey& sealKey);
bool AddServerEncryptionData(EncryptionDataQueue& queue, const std::vector<uint8_t>& rawKey,
                             const AeadKey& sealKey);

// Moves the oldest pending object to current; nothing when none waits.
bool ActivateNext(EncryptionDataQueue& queue, uint64_t nowUs);

// The raw key of the pending object at position `announced`, which then
// grows by one; empty when every pending object was named already.
std::vector<uint8_t> NextToAnnounce(EncryptionDataQueue& queue);

// The two direction keys of one exchange.
struct ChannelDirectionKeys {
  AeadKey clientToServer{};
  AeadKey serverToClient{};
};

// HKDF-SHA-256 over the X25519 secret, salted with both public keys
// (the server's first) and the client's player id, one key per direction.
bool DeriveChannelDirectionKeys(const X25519Key& sharedSecret, const X25519Key& serverPublic,
                                const X25519Key& clientPublic, int32_t clientPlayerId,
                                ChannelDirectionKeys& keys);
