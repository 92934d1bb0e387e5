#pragma once
// Model animation types made from the text of their animation classes, for
// the tests of the layers that hold and drive them.

#include <cstdint>
#include <memory>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "modelanim/parts/animation_type.h"

namespace animation_type_text {

// The configuration parsed from text.
class ConfigText {
 public:
  explicit ConfigText(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    file_.ParseStream(in);
  }
  const ParamFile& File() const { return file_; }

 private:
  ParamFile file_{"model.cfg"};
};

// The type of the animation class name whose body is given; its source
// word is source when the body names none.
inline Ref<AnimationType> MakeType(const char* name, const std::string& body, const AnimatedModelView& model) {
  const ConfigText text(std::string("class ") + name + " {" + body + "};");
  const ParamEntryPtr cls = text.File().FindEntry(name);
  return cls ? CreateAnimationType(*cls, model) : Ref<AnimationType>();
}

// A hide type of the name driven by the source word (empty for none), in
// the default ranges, as a binarized model holds it: any text goes.
inline Ref<AnimationType> MakeNamed(const char* name, const char* source) {
  std::string bytes;
  const auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  bytes.append(name).push_back('\0');
  bytes.append(source).push_back('\0');
  for (const float value : {0.0f, 1.0f, 0.0f, 1.0f}) put(&value, sizeof value);
  const int32_t clamp = 0;
  put(&clamp, sizeof clamp);
  const float hideValue = 1.0f;
  put(&hideValue, sizeof hideValue);
  const int32_t hideId = 9;
  const std::string record = std::string(reinterpret_cast<const char*>(&hideId), sizeof hideId) + bytes;
  QIStrStream in(record.data(), static_cast<int32_t>(record.size()));
  SerializeBinStream stream(in);
  Ref<AnimationType> type = CreateAnimationType(stream);
  if (type) type->SerializeBin(stream);
  return type;
}

}  // namespace animation_type_text
