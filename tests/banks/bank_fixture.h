#pragma once
// A data folder for bank tests: a temporary folder that the disk paths are
// confined to (relative engine paths resolve below it), with banks enabled
// and file patching allowed. Everything it changes, and the bank list, is
// restored when it dies.

#include <cstdint>
#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/streams/input_stream.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_writer/bank_writer.h"

namespace vorn::test {

class BankDataFolder {
 public:
  BankDataFolder();
  ~BankDataFolder();
  BankDataFolder(const BankDataFolder&) = delete;
  BankDataFolder& operator=(const BankDataFolder&) = delete;

  // Writes "<path>.pbo" (a relative path with '/') and returns its bytes.
  std::string WriteBank(const std::string& path, const bank_writer::Bank& bank) const;
  void WriteFile(const std::string& path, const std::string& contents) const;
  // The disk path of a relative path.
  std::string DiskPath(const std::string& path) const;
  // Opens "<path>.pbo" as a bank of its own (not listed).
  Ref<QFBank> Open(const std::string& path, BankAddonCheck check = nullptr,
                   Ref<BankContextBase> context = nullptr) const;

 private:
  TempDir dir_;
  std::vector<std::string> roots_;
  bool banksEnabled_;
  bool filePatching_;
};

// A stored (or packed) entry.
bank_writer::Entry BankEntry(const std::string& name, const std::string& data, bool packed = false,
                             uint32_t timeStamp = 0);
// A bank with a header extension holding the properties.
bank_writer::Bank ExtendedBank(std::vector<std::pair<std::string, std::string>> properties,
                               std::vector<bank_writer::Entry> entries);
// Everything from the stream's position to its end.
std::string ReadRest(QIStream& in);
// The whole buffer; "<null>" for none.
std::string BufferText(const Ref<IFileBuffer>& buffer);

}  // namespace vorn::test
