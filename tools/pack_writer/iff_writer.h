#pragma once
// Builds IFF containers in memory for the archive writer and for test
// fixtures: a "FORM" header, chunks nested to any depth (sizes patched
// big-endian when a chunk ends), and the little-endian values and counted
// strings that chunk data holds. The server itself writes no IFF files.

#include <cstdint>
#include <string>
#include <vector>

namespace zrn::tools {

class IffWriter {
 public:
  // Starts the container; the form size is patched by Finish.
  explicit IffWriter(const char (&formType)[5]);

  IffWriter& BeginChunk(const char (&id)[5]);
  IffWriter& EndChunk();
  IffWriter& Bytes(const std::string& bytes);
  IffWriter& Short(int16_t value);
  IffWriter& Int(int32_t value);
  // The length counting the terminator, the characters and the zero.
  IffWriter& String(const std::string& text);
  // An absent string: the length -1 alone.
  IffWriter& AbsentString();

  // The container; every chunk must be ended.
  std::string Finish();

 private:
  void PatchSize(size_t at, uint32_t size);

  std::string bytes_;
  std::vector<size_t> open_;
};

}  // namespace zrn::tools
