#pragma once
// The older-bank adapter of the engine file system: mounting by path (a
// directory, a bank prefix or an archive or bank file), mounting every bank
// the older file server has open, opening files inside banks as FileQw over
// the bank input stream, and listing bank entries for searches. It uses only
// the bank operations of banks/ (the registry, QFBank and the bank streams).

#include <cstdint>
#include <string_view>

#include "src/system/file_system_core.h"

class QFBank;

namespace zrn {

class IFileSystemQw : public IFileSystem {
 public:
  using IFileSystem::IFileSystem;

  // A path already mounted (letter case and trailing separators aside)
  // answers true and adds nothing. A directory becomes a directory mount; a
  // path that names nothing but begins with an open bank's prefix becomes a
  // directory mount too; a file is offered to AddFileSystem as an archive or
  // a bank.
  bool AddPath(const char* path, uint32_t flags, const char* name, int32_t order,
               uintptr_t userData) override;
  // Mounts every open bank, longest prefix first, at orders from 1000.
  void AddBanks();

 protected:
  std::string_view BankPrefix(const FileSystemDef& bank) const override;
  bool BankHasFile(const FileSystemDef& bank, std::string_view rest) const override;
  // Reads only; null for writes, a bank no longer open and a missing entry.
  VFile* OpenBankFile(FileSystemDef* bank, const char* name, const std::string& path,
                      int mode) override;
  // The search of a bank mount for a pattern with "\" separators, or null
  // when the bank has no match.
  VFindFile* FindInBank(const FileSystemDef& bank, std::string_view pattern, FindData& data);

 private:
  // The open bank a bank mount was made for, or null when it is gone.
  QFBank* BankOf(const FileSystemDef& mount) const;
};

}  // namespace zrn
