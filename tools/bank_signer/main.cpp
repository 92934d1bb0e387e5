// bank_signer: writes the signature files of data banks.
//
//   bank_signer --key <private key file> --name <key name>
//               [--public-key <key file>] <bank file>...
//     --key         the RSA private key (a libgcrypt S-expression)
//     --name        the key's name, as the signature files and key files carry it
//     --public-key  also write the public half as a key file (".kvkey")

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bank_signer/bank_signer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bank_signer --key <private key file> --name <key name>\n"
               "                   [--public-key <key file>] <bank file>...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keyPath;
  std::string keyName;
  std::string publicKeyPath;
  std::vector<std::string> banks;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--key" && hasValue) {
      keyPath = argv[++i];
    } else if (argument == "--name" && hasValue) {
      keyName = argv[++i];
    } else if (argument == "--public-key" && hasValue) {
      publicKeyPath = argv[++i];
    } else if (!argument.empty() && argument[0] != '-') {
      banks.push_back(argument);
    } else {
      return Usage();
    }
  }
  if (keyPath.empty() || keyName.empty() || (banks.empty() && publicKeyPath.empty())) {
    return Usage();
  }

  std::string error;
  const auto key = bank_signer::SigningKey::FromFile(keyPath, &error);
  if (!key) {
    std::fprintf(stderr, "bank_signer: %s: %s\n", keyPath.c_str(), error.c_str());
    return 1;
  }
  if (!publicKeyPath.empty()) {
    const std::string bytes = bank_signer::KeyFileBytes(keyName, key->PublicBlob());
    std::ofstream out(publicKeyPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "bank_signer: cannot write %s\n", publicKeyPath.c_str());
      return 1;
    }
  }
  for (const std::string& bank : banks) {
    if (!bank_signer::SignBank(bank, *key, keyName, &error)) {
      std::fprintf(stderr, "bank_signer: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
