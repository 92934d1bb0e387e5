#pragma once
// A file of patterned bytes in the temporary folder for the file and stream
// benchmarks, removed when the object goes.

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Bytes that start on a page boundary, for a benchmark's reader to copy what
// it reads into, as cat's own buffer does: on some processors a copy into a
// buffer 16 bytes off a 32-byte boundary, where the heap puts one, takes half
// as long again, which would be counted against what the reader reads from.
class PageBuffer {
 public:
  explicit PageBuffer(size_t size);
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(char* bytes) const;
  };
  std::unique_ptr<char, Free> bytes_;
  size_t size_;
};
