#pragma once
// Streaming SHA-1: the digest object, the calculator that the bank checks,
// mod hashes and key-exchange data feed, and the hash of a whole file.

#include <cstddef>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"

struct gcry_md_handle;

inline constexpr int kSha1DigestSize = 20;

// SHA-1 (FIPS 180) through libgcrypt's message digests.
class Sha1Hash : public RefCount {
 public:
  Sha1Hash();
  ~Sha1Hash() override;
  Sha1Hash(const Sha1Hash&) = delete;
  Sha1Hash& operator=(const Sha1Hash&) = delete;

  // Starts a new digest; false when the digest could not be set up.
  bool Reset();
  // False when the bytes could not be taken (no digest, or Final was called
  // since the last Reset).
  bool Update(const void* data, size_t size);
  // Writes the 20 bytes of the digest of everything fed since Reset; the
  // digest may be read again, but takes no more bytes until Reset.
  bool Final(uint8_t* digest);

 private:
  gcry_md_handle* handle_ = nullptr;
  bool finalized_ = false;
};

class HashCalculator {
 public:
  // Active and reset. The digest object comes from the ones earlier
  // calculators of this thread gave back, when there is one: opening a new
  // one costs more than hashing a short input.
  HashCalculator();
  // Gives the digest object back for the thread's next calculator unless a
  // copy still shares it.
  ~HashCalculator();
  HashCalculator(const HashCalculator&) = default;
  HashCalculator& operator=(const HashCalculator&) = default;

  // Passes the bytes on while active; a failed update makes it inactive.
  void Update(const void* data, size_t size);
  // While active, resizes the array to 20 and writes the digest. Returns the
  // active flag.
  bool GetResult(AutoArray<uint8_t>& result);
  // Resets the digest and makes the calculator active again.
  void Reset();
  bool IsActive() const { return active_; }

  // Feeds the text (when given and n > 0) and then the 32 bytes drawn from
  // the two seeds. Peers derive their key-exchange data this way.
  void AddSeededBytes(int32_t seed1, int32_t seed2, const char* text, int n);

 private:
  Ref<Sha1Hash> sha1_;
  bool active_ = true;
};

// The SHA-1 of a whole file (an engine path, read through the file
// functions); false when it cannot be read to its end.
bool HashFileSha1(AutoArray<uint8_t>& result, const char* path);
