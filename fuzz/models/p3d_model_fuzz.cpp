// Reads arbitrary bytes as a whole model file through LODShape::LoadSource:
// a binarized file, or a source container ("NLOD", "MLOD" or a lone level
// block) with its levels, tags and the processing after the read. Nothing
// may crash, leak or read out of bounds, and a model that reads has its
// levels' faces inside their vertex tables. With bit 7 of the first byte
// set the model's configuration names a skeleton of 64 bones "b0" to "b63"
// (b<i> under b<i/2>, bone groups, discrete with bit 6), so its levels are
// skinned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "fuzz/models/level_clip_exercise.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/source/model_config.h"

namespace p3d_model_fuzz {

// The model's configuration: its class names the skeleton of the flag, and
// both skeletons are described beside it.
std::string SkeletonClass(const char* name, bool discrete) {
  std::string text = std::string("class ") + name + " { isDiscrete = " + (discrete ? "1" : "0") +
                     "; BoneGroups[] = {{\"b1\", \"B2\"}, \"b3\", {\"b4\", \"b5\", \"nobone\"}}; "
                     "skeletonBones[] = {";
  for (int32_t i = 0; i < 64; ++i) {
    if (i > 0) text += ", ";
    text += "\"b" + std::to_string(i) + "\", \"" +
            (i > 0 ? "b" + std::to_string(i / 2) : std::string()) + "\"";
  }
  return text + "}; };";
}

std::string Configuration(bool discrete) {
  return std::string("class CfgModels { class model { skeletonName = \"") +
         (discrete ? "fuzzman_discrete" : "fuzzman") + "\"; }; }; class CfgSkeletons { " +
         SkeletonClass("fuzzman", false) + SkeletonClass("fuzzman_discrete", true) + " };";
}

class SkinnedConfiguration : public ModelConfigFiles {
 public:
  bool discrete = false;
  void Parse(ParamFile& into, const std::string& path, GameVarSpace*) const override {
    if (path != "fuzz\\model.cfg") return;
    const std::string text = Configuration(discrete);
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    into.ParseStream(in);
  }
};

// Installs the skinned configuration and skeletons for one input.
class SkinScope {
 public:
  SkinScope(bool skinned, bool discrete) : skinned_(skinned) {
    if (!skinned_) return;
    files_.discrete = discrete;
    previousFiles_ = InstallModelConfigFiles(&files_);
  }
  ~SkinScope() {
    if (!skinned_) return;
    InstallModelConfigFiles(previousFiles_);
  }
  SkinScope(const SkinScope&) = delete;
  SkinScope& operator=(const SkinScope&) = delete;

 private:
  const bool skinned_;
  SkinnedConfiguration files_;
  const ModelConfigFiles* previousFiles_ = nullptr;
};

extern "C" int VORN_FUZZ_ENTRY(p3d_model_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool mirror = (data[0] & 1) != 0;
  const int32_t autoCenterMode = ((data[0] >> 1) & 0x1F) % 3;
  const SkinScope skin((data[0] & 0x80) != 0, (data[0] & 0x40) != 0);
  const uint8_t* const body = data + 1;
  const size_t bodySize = size - 1;
  const Ref<QFBankPointer> file = new MemoryFilePointer(body, bodySize, RString("fuzz\\model.p3d"));
  QIStrStream in(body, static_cast<int32_t>(bodySize));
  Ref<LODShape> model = new LODShape;
  if (!model->LoadSource(in, *file, "fuzz\\model.p3d", mirror, 55, autoCenterMode)) return 0;
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    const Shape* const level = model->LevelShape(i);
    if (level == nullptr || level->Faces() == nullptr) continue;
    const FaceData& faces = *level->Faces();
    for (int32_t offset = 0; faces.HasFaceAt(offset); offset = faces.NextFace(offset)) {
      if (!FaceInTable(faces, offset, level->VertexCount())) __builtin_trap();
    }
  }
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    if (Shape* const level = model->LevelShape(i))
      fuzz_models::ClipAndSplit(*level, "fuzz\\model.p3d");
  }
  return 0;
}

}  // namespace p3d_model_fuzz
