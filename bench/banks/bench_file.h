#pragma once
// A file of patterned bytes in the temporary folder for the file and stream
// benchmarks, removed when the object goes.

#include <cstdint>
#include <string>

// The file server benchmarks read in pages of this size, and their large file
// is four times the 256 MiB cache they give their servers.
inline constexpr uint64_t kPage = 4096;
inline constexpr uint64_t kLargeFileSize = 1ull << 30;

class BenchFile {
 public:
  // The name starts with the prefix; the path is empty when the file could
  // not be made.
  BenchFile(const char* prefix, uint64_t size);
  ~BenchFile();
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
