/*
 * Points the process-wide disk roots and bank switches at a temporary folder for the life of one
 * object, and offers helpers to build, open and read banks there. WriteBank and Open take the same
 * relative path without its extension. As the state is global, nested folders must die in reverse
 * order.
 */
#include "tests/banks/bank_fixture.h"

#include <filesystem>

#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "platform/path_resolver.h"

namespace vorn::test {

BankDataFolder::BankDataFolder()
    : roots_(platform::DiskPaths().Roots()),
      banksEnabled_(BanksEnabled()),
      filePatching_(FilePatchingAllowed()) {
  platform::DiskPaths().SetRoots({dir_.Path().string()});
  SetBanksEnabled(true);
  SetFilePatchingAllowed(true);
}

BankDataFolder::~BankDataFolder() {
  // The list is emptied while the folder still exists, since dir_ is destroyed only after this
  // body.
  ClearBanks();
  ClearBankHashList();
  SetBanksEnabled(banksEnabled_);
  SetFilePatchingAllowed(filePatching_);
  platform::DiskPaths().SetRoots(roots_);
}

std::string BankDataFolder::WriteBank(const std::string& path,
                                      const bank_writer::Bank& bank) const {
  const std::string image = bank_writer::BuildBank(bank);
  dir_.Write(path + ".pbo", image);
  return image;
}

void BankDataFolder::WriteFile(const std::string& path, const std::string& contents) const {
  dir_.Write(path, contents);
}

std::string BankDataFolder::DiskPath(const std::string& path) const {
  return dir_.File(path).string();
}

Ref<QFBank> BankDataFolder::Open(const std::string& path, BankAddonCheck check,
                                 Ref<BankContextBase> context) const {
  // The bank is returned even when opening fails; callers ask HasFailed().
  const Ref<QFBank> bank = new QFBank();
  bank->OpenBankFile(path.c_str(), check, std::move(context));
  return bank;
}

bank_writer::Entry BankEntry(const std::string& name, const std::string& data, bool packed,
                             uint32_t timeStamp) {
  bank_writer::Entry entry;
  entry.name = name;
  entry.data = data;
  entry.packed = packed;
  entry.timeStamp = timeStamp;
  return entry;
}

bank_writer::Bank ExtendedBank(std::vector<std::pair<std::string, std::string>> properties,
                               std::vector<bank_writer::Entry> entries) {
  bank_writer::Bank bank;
  bank.headerExtension = true;
  bank.properties = std::move(properties);
  bank.entries = std::move(entries);
  return bank;
}

std::string ReadRest(QIStream& in) {
  std::string text;
  // A negative value ends the loop, so zero bytes are kept as data.
  for (int c = in.Get(); c >= 0; c = in.Get()) text.push_back(static_cast<char>(c));
  return text;
}

std::string BufferText(const Ref<IFileBuffer>& buffer) {
  if (!buffer) return "<null>";
  // Sized for the whole buffer, then cut to the count Read returns, so a short read leaves no
  // padding.
  std::string text(buffer->GetSize(), 0);
  text.resize(buffer->Read(text.data(), 0, text.size()));
  return text;
}

}  // namespace vorn::test
