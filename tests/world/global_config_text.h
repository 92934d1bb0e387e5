/*
 * Loads a text into the process-wide configuration on construction and empties it again on
 * destruction, so an instance must outlive whatever reads its entries.
 */
#pragma once
// The global configuration parsed from a text for a test's life.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"

namespace vorn::test {

class GlobalConfigText {
 public:
  explicit GlobalConfigText(const std::string& text) {
    GlobalConfig().Clear();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(GlobalConfig().ParseStream(in), LSOK);
  }
  ~GlobalConfigText() { GlobalConfig().Clear(); }
  // A copy's destructor would clear the shared configuration while the first object still needs
  // it.
  GlobalConfigText(const GlobalConfigText&) = delete;
  GlobalConfigText& operator=(const GlobalConfigText&) = delete;
};

}  // namespace vorn::test
