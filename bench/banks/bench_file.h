#pragma once
// A file of patterned bytes in the temporary folder for the file and stream
// benchmarks, removed when the object goes.

#include <cstdint>
#include <string>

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
