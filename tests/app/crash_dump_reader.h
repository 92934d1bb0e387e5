/*
 * Walks the bytes once from front to back, with small readers that share one position and one
 * failure flag. The first read that runs short clears the flag for good; numbers read after that
 * come out as zero, and the result is judged only at the end. The reads must therefore stay in the
 * order of the file's layout.
 */
#pragma once
// Reads a stack dump file back for the tests.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

struct StackDump {
  std::string magic;
  uint32_t formatValue = 0;
  uint32_t version = 0;
  uint32_t build = 0;
  uint32_t contextSize = 0;
  std::string context;
  std::string executableName;
  std::string computerName;
  uint32_t executableSize = 0;
  std::string blockTag;
  uint64_t codeStart = 0;
  uint32_t codeLength = 0;
  uint64_t referenceAddress = 0;
  std::vector<uint32_t> pageChecksums;
  uint64_t stackBase = 0;
  uint32_t stackBaseLow = 0;

  uint64_t ContextField64(size_t offset) const {
    // Copied bytewise because the offset need not be aligned; the caller keeps offset + 8 within
    // the context.
    uint64_t value = 0;
    std::memcpy(&value, context.data() + offset, sizeof value);
    return value;
  }
};

// Null when the bytes do not hold exactly one dump.
inline std::optional<StackDump> ReadStackDump(const std::string& bytes) {
  size_t at = 0;
  bool ok = true;
  auto take = [&](size_t size) {
    if (at + size > bytes.size()) {
      ok = false;
      return std::string();
    }
    std::string piece = bytes.substr(at, size);
    at += size;
    return piece;
  };
  auto u32 = [&] {
    uint32_t value = 0;
    const std::string piece = take(4);
    if (ok) std::memcpy(&value, piece.data(), 4);
    return value;
  };
  auto u64 = [&] {
    uint64_t value = 0;
    const std::string piece = take(8);
    if (ok) std::memcpy(&value, piece.data(), 8);
    return value;
  };
  auto text = [&] {
    const uint32_t length = u32();
    std::string value = take(length);
    // The stored length counts the closing zero, so "ab" has length 3 and a length of 0 fails.
    if (!ok || value.empty() || value.back() != '\0') {
      ok = false;
      return std::string();
    }
    value.pop_back();
    return value;
  };
  StackDump dump;
  dump.magic = take(5);
  dump.formatValue = u32();
  dump.version = u32();
  dump.build = u32();
  dump.contextSize = u32();
  dump.context = take(dump.contextSize);
  dump.executableName = text();
  dump.computerName = text();
  dump.executableSize = u32();
  dump.blockTag = take(2);
  dump.codeStart = u64();
  dump.codeLength = u32();
  dump.referenceAddress = u64();
  // One checksum per full 4096-byte page: a length of 10000 gives 2. Testing ok ends the loop
  // early when a damaged length promises more pages than the bytes hold.
  for (uint32_t page = 0; ok && page < dump.codeLength / 4096; ++page) {
    dump.pageChecksums.push_back(u32());
  }
  dump.stackBase = u64();
  dump.stackBaseLow = u32();
  if (!ok || at != bytes.size()) return std::nullopt;
  return dump;
}

}  // namespace vorn::test
