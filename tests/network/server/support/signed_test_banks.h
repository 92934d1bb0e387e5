#pragma once
// A headless client's fake set of banks signed with the main test key, for
// loopback tests of the server's signature checks.

#include <string>

#include "tests/banks/signature_fixture.h"
#include "tools/headless_client/headless_client.h"

namespace vorn::test {

// `count` banks ("dz\bank<i>") under the key named `keyName`.
inline HeadlessSignatureSet SignedTestBanks(int count, const std::string& keyName) {
  const auto append = [](const Bytes& a, const Bytes& b, const std::string& text) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), text.begin(), text.end());
    return all;
  };
  const TestSigningKey& key = TestSigningKey::Main();
  HeadlessSignatureSet set;
  set.keyName = keyName;
  set.keyContent = key.Blob();
  for (int i = 0; i < count; ++i) {
    HeadlessSignedBank bank;
    bank.fileName = "addons\\bank" + std::to_string(i) + ".pbo";
    bank.prefix = "dz\\bank" + std::to_string(i);
    const Bytes names = Sha1Of("names of " + bank.prefix);
    bank.dataToHash0 = append(Sha1Of("stored " + bank.prefix), names, bank.prefix);
    bank.dataToHash2 = append(Sha1Of("content " + bank.prefix), names, bank.prefix);
    bank.signature0 =
        key.Sign(Sha1Of(std::string(bank.dataToHash0.begin(), bank.dataToHash0.end())));
    bank.signature2 =
        key.Sign(Sha1Of(std::string(bank.dataToHash2.begin(), bank.dataToHash2.end())));
    set.banks.push_back(std::move(bank));
  }
  return set;
}

}  // namespace vorn::test
