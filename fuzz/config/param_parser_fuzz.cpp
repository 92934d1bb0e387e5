// Parses arbitrary text as preprocessed configuration. Whatever parses must
// write back as text that parses again and then writes the same text, and
// merge into another tree that outlives it. The same text served in small
// pieces must give the same result, the same first error (file and line
// included) and the same tree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "config/param_update.h"
#include "fuzz/support/fuzz_entry.h"

namespace param_parser_fuzz {

namespace param_parser_fuzz {

// Serves the text in pieces of a fixed size, as a file is served in pages.
class PiecedStream final : public QIStream {
 public:
  PiecedStream(const char* data, size_t size, uint64_t pieceSize)
      : data_(data), size_(size), pieceSize_(pieceSize) {}

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    current.buffer.Free();
    const uint64_t start = position / pieceSize_ * pieceSize_;
    if (start >= size_) return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
    const uint64_t n = std::min<uint64_t>(pieceSize_, size_ - start);
    Ref<QIStreamBuffer> buffer = new QIStreamBuffer(n);
    std::memcpy(buffer->GetWritableData(), data_ + start, static_cast<size_t>(n));
    return PosQIStreamBuffer(std::move(buffer), start, n);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>,
                     int32_t, uint64_t, uint64_t) override {
    return true;
  }
  uint64_t GetDataSize() const override { return size_; }
  std::unique_ptr<QIStream> Clone() const override { return nullptr; }

 private:
  const char* data_;
  size_t size_;
  uint64_t pieceSize_;
};

}  // namespace param_parser_fuzz

namespace {

LSError Parse(ParamFile& file, const char* data, size_t size) {
  auto memory = std::make_unique<QIStrStream>(data, static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  return file.ParseStream(in);
}

std::string Write(const ParamFile& file) {
  QOStrStream out;
  file.SaveText(out, 0, "\r\n");
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

// The result and first error of parsing the text from memory and in pieces
// must agree, and so must the trees.
void ExpectSameInPieces(const char* data, size_t size) {
  std::string whole;
  ParamFile fromMemory("fuzz.cpp");
  fromMemory.ReturnSyntaxErrorsTo(&whole);
  const LSError wholeResult = Parse(fromMemory, data, size);
  std::string pieced;
  ParamFile inPieces("fuzz.cpp");
  inPieces.ReturnSyntaxErrorsTo(&pieced);
  const uint64_t pieceSize = size > 0 ? 1u + static_cast<uint8_t>(data[0]) % 13u : 1u;
  QIPreprocessedStream in(std::make_unique<param_parser_fuzz::PiecedStream>(data, size, pieceSize));
  const LSError piecedResult = inPieces.ParseStream(in);
  if (piecedResult != wholeResult || pieced != whole) std::abort();
  if (wholeResult == LSOK && Write(inPieces) != Write(fromMemory)) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(param_parser_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ExpectSameInPieces(reinterpret_cast<const char*>(data), size);
  ParamFile file("fuzz.cpp");
  if (Parse(file, reinterpret_cast<const char*>(data), size) != LSOK) return 0;

  // Floats may settle on their eight-digit text only after one more pass.
  const std::string first = Write(file);
  ParamFile second("fuzz.cpp");
  if (Parse(second, first.data(), first.size()) != LSOK) std::abort();
  const std::string written = Write(second);
  ParamFile third("fuzz.cpp");
  if (Parse(third, written.data(), written.size()) != LSOK) std::abort();
  if (Write(third) != written) std::abort();

  // Merged into another tree as an addon is, the parsed members and shared
  // array items stay sound after the file they came from is gone.
  auto addon = std::make_unique<ParamFile>("addon.cpp");
  if (Parse(*addon, reinterpret_cast<const char*>(data), size) != LSOK) std::abort();
  MergeAddonConfig(third, *addon);
  addon.reset();
  Write(third);
  return 0;
}

}  // namespace param_parser_fuzz
