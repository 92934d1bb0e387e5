#include "network/messages/channel_key_data.h"

#include <algorithm>

#include "banks/hash_calculator.h"
#include "network/transport/stream_cipher.h"

namespace {

// The derivation text and seeds of the initial objects; both ends share them.
constexpr char kDerivationText[] = "Vorn channel key v1";
constexpr std::pair<int32_t, int32_t> kClientSeeds = {0x2F6B9C1D, 0x0000C35B};
constexpr std::pair<int32_t, int32_t> kServerSeeds = {0x7E1C4A93, 0x00002D17};

// The key-id hash: multiplier and its growth factor.
constexpr uint32_t kKeyIdMultiplier = 378551;
constexpr uint32_t kKeyIdFactor = 63689;

// Output steps of the obfuscation stream run and discarded after set-up.
constexpr size_t kDiscardedStreamBytes = 512;

constexpr char kDirectionKeyInfo[] = "vorn channel keys v1";

}  // namespace

// Only asks and records nothing, so a packet can be authenticated before Accept lets its counter
// move the window. With highest_ at 100, counter 37 is looked up in bit 63 and counter 36 is
// refused as too old.
bool ReplayWindow::IsFresh(uint64_t counter) const {
  if (!any_ || counter > highest_) return true;
  const uint64_t age = highest_ - counter;
  // Must come before the shift below, since shifting a 64-bit value by 64 or more is undefined.
  if (age >= kSize) return false;
  return (seen_ & (uint64_t{1} << age)) == 0;
}

void ReplayWindow::Accept(uint64_t counter) {
  // The flag tells "nothing received yet" from a highest counter of 0, so the first counter may
  // have any value.
  if (!any_) {
    any_ = true;
    highest_ = counter;
    seen_ = 1;
    return;
  }
  if (counter > highest_) {
    const uint64_t shift = counter - highest_;
    // Moves the old marks to their new ages: going from 100 to 103 puts the mark of 100 in bit 3,
    // and bit 0 then stands for 103. A jump of 64 or more leaves no old mark inside the window.
    seen_ = shift >= kSize ? 0 : seen_ << shift;
    seen_ |= 1;
    highest_ = counter;
    return;
  }
  const uint64_t age = highest_ - counter;
  if (age < kSize) seen_ |= uint64_t{1} << age;
}

int32_t KeyIdOf(const uint8_t* bytes, size_t length) {
  uint32_t result = static_cast<uint32_t>(length);
  uint32_t multiplier = kKeyIdMultiplier;
  for (size_t i = 0; i < length; ++i) {
    // Sign extension is part of the hash: the single byte 0x01 gives 1 * 378551 + 1 = 378552,
    // while 0xFF counts as -1 and gives 378550. The arithmetic is unsigned so that it wraps in a
    // defined way.
    const auto value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
    result = result * multiplier + value;
    multiplier *= kKeyIdFactor;
  }
  return static_cast<int32_t>(result);
}

std::array<uint8_t, AEncryptionData::kWorkingKeySize> AEncryptionData::DeriveWorkingKey(
    const std::vector<uint8_t>& rawKey) const {
  const auto [seed1, seed2] = DerivationSeeds();
  HashCalculator hash;
  // The text goes in without its terminating zero. With an empty raw key, the seeds and this text
  // are the whole input.
  hash.AddSeededBytes(seed1, seed2, kDerivationText, static_cast<int>(sizeof kDerivationText - 1));
  if (!rawKey.empty()) hash.Update(rawKey.data(), rawKey.size());
  AutoArray<uint8_t> digest;
  std::array<uint8_t, kWorkingKeySize> key{};
  if (hash.GetResult(digest) && digest.Size() == static_cast<int>(key.size()))
    std::copy_n(digest.Data(), key.size(), key.begin());
  return key;
}

void AEncryptionData::Init(const std::vector<uint8_t>& rawKey) {
  form_ = PacketForm::Crc;
  rawKey_ = rawKey;
  workingKey_ = DeriveWorkingKey(rawKey_);
  keyId_ = KeyIdOf(workingKey_.data(), workingKey_.size());
  StreamCipherSetup(workingKey_.data(), workingKey_.size(), stream_, kDiscardedStreamBytes);
  // Drawn from a copy, so stream_ keeps the position from which Scramble starts its longer runs.
  Rc4Keystream start = stream_;
  for (uint8_t& byte : streamStart_) byte = start.Next();
}

void AEncryptionData::InitSealed(const std::vector<uint8_t>& rawKey, const AeadKey& sealKey) {
  Init(rawKey);
  // Has to follow Init, which sets the Crc form. The counter and the window start over because
  // they belong to this one key.
  form_ = PacketForm::Sealed;
  sealKey_ = sealKey;
  sendCounter_ = 0;
  received_ = ReplayWindow();
}

void AEncryptionData::Scramble(uint8_t* bytes, size_t length) const {
  // Up to 16 bytes are served from the stored start of the stream, without copying the cipher
  // state. Longer input runs a copy from the same position, so both paths give the same leading
  // bytes.
  if (length <= streamStart_.size()) {
    for (size_t n = 0; n < length; ++n) bytes[n] ^= streamStart_[n];
    return;
  }
  Rc4Keystream stream = stream_;
  for (size_t n = 0; n < length; ++n) bytes[n] ^= stream.Next();
}

std::unique_ptr<AEncryptionData> SClientEncryptionData::Copy() const {
  // The copy takes everything along, including the send counter and the replay window as they
  // stand.
  return std::make_unique<SClientEncryptionData>(*this);
}

std::pair<int32_t, int32_t> SClientEncryptionData::DerivationSeeds() const {
  return kClientSeeds;
}

std::unique_ptr<AEncryptionData> SServerEncryptionData::Copy() const {
  return std::make_unique<SServerEncryptionData>(*this);
}

std::pair<int32_t, int32_t> SServerEncryptionData::DerivationSeeds() const {
  return kServerSeeds;
}

const SClientEncryptionData& InitialClientEncryptionData() {
  // Built on the first call; C++ makes this initialization run once even with several threads.
  static const SClientEncryptionData initial = [] {
    SClientEncryptionData data;
    data.Init({});
    return data;
  }();
  return initial;
}

const SServerEncryptionData& InitialServerEncryptionData() {
  static const SServerEncryptionData initial = [] {
    SServerEncryptionData data;
    data.Init({});
    return data;
  }();
  return initial;
}

EncryptionDataQueue::EncryptionDataQueue(std::unique_ptr<AEncryptionData> initial,
                                         int32_t peerNumberAtStart)
    : peerNumber(peerNumberAtStart), current_(std::move(initial)) {}

bool EncryptionDataQueue::Append(std::unique_ptr<AEncryptionData> data) {
  // When the queue is full, the rejected object is destroyed with the parameter.
  if (pending_.size() >= kMaxPending) return false;
  pending_.push_back(std::move(data));
  return true;
}

bool EncryptionDataQueue::ActivateNext(uint64_t nowUs) {
  if (pending_.empty()) return false;
  // Replaces any older previous object, so only the last switch can be bridged.
  previous_ = std::move(current_);
  current_ = std::move(pending_.front());
  pending_.erase(pending_.begin());
  // `announced` counts from the front of the pending list, so it drops with the removed entry; it
  // stays at 0 when the key was switched to before being named.
  announced = std::max(0, announced - 1);
  switchedAtUs_ = nowUs;
  return true;
}

AEncryptionData* EncryptionDataQueue::PreviousWithinGrace(uint64_t nowUs) {
  if (previous_ == nullptr) return nullptr;
  // The difference is unsigned, so nowUs must come from the clock used for the switch and not lie
  // before it. The object is dropped on the first request at or after the limit, not by a timer.
  if (nowUs - switchedAtUs_ >= kPreviousFormGraceUs) {
    previous_.reset();
    return nullptr;
  }
  return previous_.get();
}

namespace {

// The direction type matters only through its derivation seeds; the set-up is the same for both.
template <class Data>
bool AddEncryptionData(EncryptionDataQueue& queue, const std::vector<uint8_t>& rawKey,
                       const AeadKey& sealKey) {
  auto data = std::make_unique<Data>();
  data->InitSealed(rawKey, sealKey);
  return queue.Append(std::move(data));
}

}  // namespace

bool AddClientEncryptionData(EncryptionDataQueue& queue, const std::vector<uint8_t>& rawKey,
                             const AeadKey& sealKey) {
  return AddEncryptionData<SClientEncryptionData>(queue, rawKey, sealKey);
}

bool AddServerEncryptionData(EncryptionDataQueue& queue, const std::vector<uint8_t>& rawKey,
                             const AeadKey& sealKey) {
  return AddEncryptionData<SServerEncryptionData>(queue, rawKey, sealKey);
}

bool ActivateNext(EncryptionDataQueue& queue, uint64_t nowUs) {
  return queue.ActivateNext(nowUs);
}

std::vector<uint8_t> NextToAnnounce(EncryptionDataQueue& queue) {
  // With two pending and one announced, index 1 is named next; once both counts are equal, the
  // answer is empty.
  if (queue.PendingCount() <= static_cast<size_t>(queue.announced)) return {};
  const std::vector<uint8_t>& key = queue.Pending(static_cast<size_t>(queue.announced)).RawKey();
  ++queue.announced;
  return key;
}

bool DeriveChannelDirectionKeys(const X25519Key& sharedSecret, const X25519Key& serverPublic,
                                const X25519Key& clientPublic, int32_t clientPlayerId,
                                ChannelDirectionKeys& keys) {
  // Both ends must build the same 68 bytes: the server's key at 0, the client's at 32, the player
  // id at 64 with its low byte first, so id 258 becomes 02 01 00 00.
  std::array<uint8_t, 2 * kX25519KeySize + 4> salt{};
  std::copy(serverPublic.begin(), serverPublic.end(), salt.begin());
  std::copy(clientPublic.begin(), clientPublic.end(), salt.begin() + kX25519KeySize);
  for (int b = 0; b < 4; ++b)
    salt[2 * kX25519KeySize + b] =
        static_cast<uint8_t>(static_cast<uint32_t>(clientPlayerId) >> (8 * b));
  std::array<uint8_t, kSha256Size> prk{};
  if (!HkdfSha256Extract(salt, sharedSecret, prk)) return false;
  std::array<uint8_t, 2 * kAeadKeySize> okm{};
  const std::span<const uint8_t> info(reinterpret_cast<const uint8_t*>(kDirectionKeyInfo),
                                      sizeof kDirectionKeyInfo - 1);
  const bool ok = HkdfSha256Expand(prk, info, okm);
  // The first 32 bytes serve client to server, the next 32 the way back. They are copied whatever
  // the expansion returned, so the keys count only when the result is true.
  std::copy_n(okm.begin(), kAeadKeySize, keys.clientToServer.begin());
  std::copy_n(okm.begin() + kAeadKeySize, kAeadKeySize, keys.serverToClient.begin());
  std::fill(prk.begin(), prk.end(), uint8_t{0});
  std::fill(okm.begin(), okm.end(), uint8_t{0});
  return ok;
}
