#pragma once
// The check that a listed bank is what its signer signed. A signature only
// vouches for the hash it was made over, and older signatures cover nothing
// but the hash the bank stores about itself; so a bank counts as verified
// only when its signature passes and its bytes hash to the stored hash.

#include <memory>

#include "banks/bank_hash_job.h"
#include "banks/bank_signature.h"
#include "core/containers/auto_array.h"

class BankSignatureCheck {
 public:
  // signedHash is the hash the signature covers for its version and level,
  // as the caller computed it for the bank. The signature is tested at once;
  // the bank's bytes are hashed by Advance.
  BankSignatureCheck(int bankIndex, const SignatureRecord& signature,
                     const AutoArray<uint8_t>& signedHash, int level, BankHashJob::Mode mode);

  // One step of the content hash; true when the check is complete.
  bool Advance();
  // Complete, the signature passed and the content matches the stored hash.
  bool Verified();
  bool SignaturePassed() const { return signaturePassed_; }
  // The content hash's outcome (kNotChecked when the signature failed).
  BankHashOutcome ContentOutcome();

 private:
  bool signaturePassed_;
  std::unique_ptr<BankHashJob> job_;
};
