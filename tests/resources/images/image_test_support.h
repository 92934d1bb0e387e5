#pragma once
// A stream that counts how far anything was read, for the tests that
// check which blocks a load never touches.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/zrn/input_stream.h"

namespace image_test_support {

class CountingStream final : public zrn::CInputStream {
 public:
  explicit CountingStream(const std::vector<uint8_t>& bytes) : inner_(bytes.data(), bytes.size()) {}

  uint64_t Seek(uint64_t position) override { return inner_.Seek(position); }
  uint64_t Tell() const override { return inner_.Tell(); }
  void Close() override {}
  uint32_t Read(void* destination, uint64_t count) override {
    const uint32_t read = inner_.Read(destination, count);
    if (read > 0) furthestRead = std::max(furthestRead, inner_.Tell());
    return read;
  }
  uint64_t Remaining() const override { return inner_.Remaining(); }
  uint64_t Skip(uint64_t count) override { return inner_.Skip(count); }

  // One past the last byte any read delivered.
  uint64_t furthestRead = 0;

 private:
  zrn::CBufferInputStream inner_;
};

}  // namespace image_test_support
