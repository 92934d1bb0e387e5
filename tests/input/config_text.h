#pragma once
// Configuration trees made from text for the input tests, and the text a
// tree writes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"

namespace vorn::test {

inline std::unique_ptr<ParamFile> ParseConfigText(const std::string& text,
                                                  const char* name = "test.cpp") {
  auto file = std::make_unique<ParamFile>(name);
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  EXPECT_EQ(file->ParseStream(in), LSOK) << text;
  return file;
}

inline std::string ConfigTextOf(const ParamFile& file) {
  QOStrStream out;
  file.SaveText(out, 0, "\n");
  return out.Text().CStr();
}

}  // namespace vorn::test
