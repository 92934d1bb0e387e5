#include "bench/banks/bench_file.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

BenchFile::BenchFile(const char* prefix, uint64_t size) {
  std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return;
  path_ = pattern;
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 4093);
  for (uint64_t written = 0; written < size; written += block.size()) {
    if (write(descriptor, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  }
  // On disk before any timing: otherwise the kernel writes the fresh file
  // back during whichever benchmark runs some seconds later, on the cores
  // that benchmark measures.
  fdatasync(descriptor);
  close(descriptor);
}

BenchFile::~BenchFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

PageBuffer::PageBuffer(size_t size) : size_(size) {
  const size_t rounded = (size + kPage - 1) / kPage * kPage;
  char* const bytes = static_cast<char*>(std::aligned_alloc(kPage, rounded == 0 ? kPage : rounded));
  if (bytes == nullptr) throw std::bad_alloc();
  // Touched before any timing.
  std::memset(bytes, 0, rounded);
  bytes_.reset(bytes);
}

void PageBuffer::Free::operator()(char* bytes) const {
  std::free(bytes);
}
