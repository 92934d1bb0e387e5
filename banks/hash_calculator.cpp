/*
 * Computes SHA-1 digests incrementally, for pieces fed by a caller or for a file read in pieces. A
 * calculator borrows a digest object from a per-thread store and returns it on destruction, so
 * taking one must be followed by a reset, which the constructor does. After any failure it stays
 * inactive until Reset.
 */
#include "banks/hash_calculator.h"

#include <gcrypt.h>

#include <cstring>
#include <vector>

#include "banks/gcrypt_library.h"
#include "banks/streams/data_source_stream.h"
#include "core/random/seeded_bytes.h"

Sha1Hash::Sha1Hash() {
  EnsureGcryptInitialized();
  gcry_md_hd_t handle = nullptr;
  // On failure the handle stays null, and Reset, Update and Final then return false.
  if (gcry_md_open(&handle, GCRY_MD_SHA1, 0) == 0) handle_ = handle;
}

Sha1Hash::~Sha1Hash() {
  if (handle_ != nullptr) gcry_md_close(handle_);
}

bool Sha1Hash::Reset() {
  if (handle_ == nullptr) return false;
  gcry_md_reset(handle_);
  finalized_ = false;
  return true;
}

bool Sha1Hash::Update(const void* data, size_t size) {
  if (handle_ == nullptr || finalized_) return false;
  if (size > 0) gcry_md_write(handle_, data, size);
  return true;
}

bool Sha1Hash::Final(uint8_t* digest) {
  if (handle_ == nullptr) return false;
  // Reading finalises the libgcrypt digest, hence the flag that makes Update refuse further bytes.
  const unsigned char* const result = gcry_md_read(handle_, GCRY_MD_SHA1);
  if (result == nullptr) return false;
  finalized_ = true;
  std::memcpy(digest, result, kSha1DigestSize);
  return true;
}

namespace {

// The digest objects the thread's calculators gave back, at most a few.
constexpr size_t kKeptDigests = 4;
thread_local std::vector<Ref<Sha1Hash>> tKeptDigests;

Ref<Sha1Hash> TakeDigest() {
  if (tKeptDigests.empty()) return Ref<Sha1Hash>(new Sha1Hash());
  Ref<Sha1Hash> digest = std::move(tKeptDigests.back());
  tKeptDigests.pop_back();
  return digest;
}

}  // namespace

HashCalculator::HashCalculator() : sha1_(TakeDigest()) {
  Reset();
}

HashCalculator::~HashCalculator() {
  // Copies share one digest object. Storing it while a copy remains would let the next calculator
  // reset it under that copy.
  if (sha1_ && sha1_->RefCounter() == 1 && tKeptDigests.size() < kKeptDigests)
    tKeptDigests.push_back(std::move(sha1_));
}

void HashCalculator::Update(const void* data, size_t size) {
  // Feeding bytes after GetResult without a Reset fails here, and later results are refused too.
  if (active_ && !sha1_->Update(data, size)) active_ = false;
}

bool HashCalculator::GetResult(AutoArray<uint8_t>& result) {
  if (!active_) return false;
  uint8_t digest[kSha1DigestSize];
  if (!sha1_->Final(digest)) {
    active_ = false;
    return false;
  }
  result.Resize(kSha1DigestSize);
  std::memcpy(result.Data(), digest, kSha1DigestSize);
  return true;
}

void HashCalculator::Reset() {
  active_ = sha1_->Reset();
}

void HashCalculator::AddSeededBytes(int32_t seed1, int32_t seed2, const char* text, int n) {
  if (text != nullptr && n > 0) Update(text, static_cast<size_t>(n));
  const SeededByteArray bytes = SeededBytes(seed1, seed2);
  Update(bytes.data(), bytes.size());
}

bool HashFileSha1(AutoArray<uint8_t>& result, const char* path) {
  constexpr uint64_t kPieceSize = 4096;
  QIFStream in;
  in.Open(path);
  HashCalculator hash;
  uint8_t piece[kPieceSize];
  while (!in.IsEof() && !in.IsFail()) {
    // Asking only for what is left keeps the last read inside the file: 10,000 bytes are read as
    // 4,096, 4,096 and 1,808.
    const uint64_t left = in.GetDataSize() - in.Tell();
    if (left == 0) break;
    // Only the bytes actually copied count: a failed read fills the rest.
    const uint64_t copied = in.Read(piece, left < kPieceSize ? left : kPieceSize);
    hash.Update(piece, static_cast<size_t>(copied));
  }
  const bool readToEnd = !in.IsFail() || in.IsEof();
  if (!readToEnd) return false;
  return hash.GetResult(result);
}
