/*
 * Tests the signature in the constructor and hashes the bank's bytes afterwards, through a job
 * that exists only if the signature passed. Callers repeat Advance until it returns true, then ask
 * Verified.
 */
#include "banks/bank_signature_check.h"

BankSignatureCheck::BankSignatureCheck(int bankIndex, const SignatureRecord& signature,
                                       const AutoArray<uint8_t>& signedHash, int level,
                                       BankHashJob::Mode mode)
    : signaturePassed_(VerifySignatureHash(signedHash, signature, level)) {
  // Hashing a bank whose signature already failed would be wasted work.
  if (signaturePassed_) job_ = std::make_unique<BankHashJob>(bankIndex, mode);
}

// Without a job nothing is left to hash, so the first call already reports completion.
bool BankSignatureCheck::Advance() {
  return job_ == nullptr || job_->Advance();
}

BankHashOutcome BankSignatureCheck::ContentOutcome() {
  return job_ != nullptr ? job_->Outcome() : BankHashOutcome::kNotChecked;
}

bool BankSignatureCheck::Verified() {
  return signaturePassed_ && ContentOutcome() == BankHashOutcome::kMatch;
}
