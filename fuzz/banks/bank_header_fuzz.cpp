// Opens arbitrary bytes as a data bank: header extension, entry table,
// offsets against the file size, every entry read (stored and packed), and
// the trailer.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "fuzz/support/fuzz_entry.h"
#include "platform/path_resolver.h"

namespace bank_header_fuzz {

namespace {

std::string MakeDataFolder() {
  std::string pattern = "/tmp/vorn-bank-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) abort();
  platform::DiskPaths().SetRoots({pattern});
  SetFilePatchingAllowed(false);
  return pattern;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(bank_header_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const std::string folder = MakeDataFolder();
  {
    std::ofstream out(folder + "/f.pbo", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The same file is rewritten for every input: drop the pages the file
  // server kept of the previous one.
  GFileServerFunctions->FlushReadHandle((folder + "/f.pbo").c_str());

  const Ref<QFBank> bank = new QFBank();
  if (!bank->OpenBankFile("f", nullptr, nullptr)) return 0;
  bank->GetProperty("product");
  if (!bank->LoadHeaders()) return 0;

  std::vector<std::string> names;
  bank->ForEachFile(
      [](const BankFileInfo& info, QFBank&, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(info.name.CStr());
      },
      &names);
  std::vector<char> bytes;
  for (const std::string& name : names) {
    const Ref<IFileBuffer> buffer = bank->Read(name.c_str());
    if (!buffer) continue;
    bytes.resize(buffer->GetSize());
    if (buffer->Read(bytes.data(), 0, bytes.size()) != bytes.size()) abort();
    const Ref<IFileBuffer> part = bank->Read(name.c_str(), 3, 7);
    if (part && part->GetSize() > 7) abort();
  }
  AutoArray<uint8_t> hash;
  bank->ReadStoredHash(hash);
  bank->Unload();
  return 0;
}

}  // namespace bank_header_fuzz
