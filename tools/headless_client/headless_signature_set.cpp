// The headless client's part in the signature checks: its fake bank set.
#include "tools/headless_client/headless_client.h"

void HeadlessClient::SetSignatureSet(HeadlessSignatureSet set) {
  signatureSet_ = std::move(set);
  if (client_ && !signatureSet_.banks.empty()) {
    signatures_ = std::make_unique<HeadlessSignatureAnswers>(*client_, signatureSet_);
  }
}

int32_t HeadlessClient::SignatureAnswers() const {
  return signatures_ ? signatures_->Answered() : 0;
}
