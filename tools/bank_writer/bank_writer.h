#pragma once
// Builds data bank files: stored and LZSS-packed entries, an optional header
// extension with properties, and an optional trailer (order byte and SHA-1).
// Used by the tests, the benchmarks and the sample data.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bank_writer {

struct Entry {
  // Written as given (slashes and letter case included).
  std::string name;
  // The file's bytes; packed on writing when packed is set.
  std::string data;
  bool packed = false;
  uint32_t timeStamp = 0;
  // For damaged fixtures: data is written as it is under this packing
  // method and unpacked size.
  bool raw = false;
  uint32_t rawPackingMethod = 0;
  uint32_t rawUnpackedSize = 0;
  // For damaged fixtures: the data size the record declares, when it is not
  // the size of the bytes written.
  std::optional<uint32_t> declaredSize;
};

struct Bank {
  bool headerExtension = false;
  // Written in order after the extension marker (only with an extension).
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<Entry> entries;
  bool trailer = false;
  // 0: the hash covers the header and the data in file order; otherwise the
  // data first, then the header.
  uint8_t orderByte = 0;
};

// The bank file's bytes.
std::string BuildBank(const Bank& bank);
// Writes the bank to a disk path; false with a message on failure.
bool WriteBank(const std::string& path, const Bank& bank, std::string* error);
// The LZSS-packed form of the bytes, as a packed entry stores them.
std::string PackLzss(const std::string& data);
// Every file below the folder as an entry named by its path relative to the
// folder with backslashes, in name order, time stamps from the files.
bool EntriesFromFolder(const std::string& folder, bool pack, std::vector<Entry>& entries,
                       std::string* error);

}  // namespace bank_writer
