/*
 * Lets a ModelConfig be built without touching the disk: Parse looks the path up in a map and
 * passes what it finds to Text, which parses it into the given ParamFile.
 */
#pragma once
// Model configuration files held in memory, with the paths asked for
// recorded.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "models/source/model_config.h"

namespace models_test {

class MemoryFiles : public ModelConfigFiles {
 public:
  void Parse(ParamFile& into, const std::string& path, GameVarSpace* parseContext) const override {
    // Recorded before the lookup, so paths that have no file are listed too.
    asked.push_back(path);
    const auto found = files.find(path);
    if (found == files.end()) return;
    Text(into, found->second);
  }
  static void Text(ParamFile& into, const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(into.ParseStream(in), LSOK);
  }

  std::map<std::string, std::string> files;
  mutable std::vector<std::string> asked;
};

}  // namespace models_test
