/*
 * Gives the base preprocessor the in-memory text as its one source: the first open succeeds
 * whatever the path, and every later one fails as an include.
 */
#include "banks/preprocessor/string_preprocessor.h"

#include <cstdint>
#include <limits>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"

std::unique_ptr<QIStream> StringPreprocessor::OpenSource(const char* path, RString& openedPath) {
  if (opened_) {
    LstF("#include directive not supported here");
    return nullptr;
  }
  opened_ = true;
  openedPath = path;
  // The stream takes a 32-bit length, so a longer text is cut.
  constexpr size_t kMaxSize = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  const size_t size = text_.size() < kMaxSize ? text_.size() : kMaxSize;
  return std::make_unique<QIStrStream>(text_.data(), static_cast<int32_t>(size));
}
