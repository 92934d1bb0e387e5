// Reads arbitrary bytes as a configuration text with skeleton classes: each
// class of its CfgSkeletons becomes a SkeletonSource (the same text is the
// global configuration, for CfgSkeletonParameters and the obsolete global
// classes) and a Skeleton over it. Nothing may crash, leak or recurse
// without end; every source keeps its parents before their children, a
// hierarchy of one byte a bone more, and at most 65,535 bones.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "modelanim/skeletal/skeleton.h"

namespace skeleton_config_fuzz {

void Parse(ParamFile& into, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  into.ParseStream(in);
}

void Check(const SkeletonSource& source) {
  if (source.BoneCount() > SkeletonSource::kMaxBones) __builtin_trap();
  if (source.Parents().Size() != source.BoneCount()) __builtin_trap();
  for (int32_t bone = 0; bone < source.BoneCount(); ++bone) {
    if (source.Parents()[bone] >= bone) __builtin_trap();
  }
  if (source.Hierarchy().size() != static_cast<size_t>(source.BoneCount()) + 1) __builtin_trap();
}

extern "C" int VORN_FUZZ_ENTRY(skeleton_config_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SetLogsSilenced(true);
  ParamFile model("model.cfg");
  Parse(model, text);
  Parse(GlobalConfig(), text);
  const ParamEntryPtr classes = model.FindEntry("CfgSkeletons");
  if (classes && classes->IsClass()) {
    const int count = classes->GetEntryCount();
    for (int i = 0; i < count && i < 64; ++i) {
      const ParamEntryPtr entry = classes->GetEntryByIndex(i);
      if (!entry || !entry->IsClass()) continue;
      const Ref<SkeletonSource> source = new SkeletonSource(classes.GetPointer(), entry->GetName());
      Check(*source);
      const Ref<Skeleton> skeleton = new Skeleton(InternedString(entry->GetName().CStr()), source);
      if (skeleton->BoneCount() != source->BoneCount()) __builtin_trap();
    }
  }
  GlobalConfig().Clear();
  return 0;
}

}  // namespace skeleton_config_fuzz
