#pragma once
// Configuration texts for the skeleton tests: a model's own skeleton
// classes and the global configuration, parsed from text.

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_file.h"

namespace skeleton_test {

inline void ParseInto(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  file.ParseStream(in);
}

// A model configuration whose CfgSkeletons holds the given classes.
class ModelSkeletons {
 public:
  explicit ModelSkeletons(const std::string& classes) {
    ParseInto(file_, "class CfgSkeletons {" + classes + "};");
  }
  const ParamEntry* Classes() const { return file_.FindEntry("CfgSkeletons").GetPointer(); }

 private:
  ParamFile file_{"model.cfg"};
};

}  // namespace skeleton_test
