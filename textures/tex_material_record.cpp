#include <memory>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"

namespace {

void TransferColor(SerializeBinStream& stream, Color& color) {
  stream.Transfer(color.r);
  stream.Transfer(color.g);
  stream.Transfer(color.b);
  stream.Transfer(color.a);
}

void TransferName(SerializeBinStream& stream, RString& text) {
  stream.TransferString(text);
}

void TransferStage(SerializeBinStream& stream, int32_t version, TexStage& stage) {
  if (version >= 5) {
    stream.Transfer(stage.filter);
    if (stream.IsLoading() && stage.filter > 7) stage.filter = 3;
  } else if (stream.IsLoading()) {
    stage.filter = 3;
  }
  RString name = stage.texture ? stage.texture->GetName() : RString();
  TransferName(stream, name);
  if (stream.IsLoading()) stage.texture = name.IsEmpty() ? Ref<Texture>() : LoadTexture(name.CStr());
  if (version >= 8) stream.Transfer(stage.transformIndex);
  if (version >= 11) stream.TransferBinary(&stage.recordByte, 1);
}

void TransferTransform(SerializeBinStream& stream, TexStageTransform& transform) {
  int32_t source = static_cast<int32_t>(transform.uvSource);
  stream.Transfer(source);
  transform.uvSource = static_cast<UVSource>(source);
  stream.TransferMatrix4(transform.transform);
}

}  // namespace

bool TexMaterial::SerializeBin(SerializeBinStream& stream) {
  const bool loading = stream.IsLoading();
  int32_t version = kRecordVersion;
  stream.Transfer(version);
  if (loading && (version > kRecordVersion || version == 8)) {
    LstF("Cannot load material %s - bad version %d (%d expected)", name_.CStr(), version, kRecordVersion);
    return false;
  }
  TransferColor(stream, emissive);
  TransferColor(stream, ambient);
  TransferColor(stream, diffuse);
  TransferColor(stream, forcedDiffuse);
  TransferColor(stream, fifthColor);
  if (version >= 12) {
    TransferColor(stream, sixthColor);
  } else if (loading) {
    sixthColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
  }
  if (version >= 13) {
    TransferColor(stream, seventhColor);
  } else if (loading) {
    seventhColor = Color{0.0f, 0.0f, 0.3f, 0.99f};
  }
  // The fifth colour again; this copy is the one kept.
  TransferColor(stream, fifthColor);
  stream.Transfer(recordFloat);
  stream.Transfer(pixelShaderId);
  stream.Transfer(vertexShaderId);
  stream.Transfer(recordValues[0]);
  stream.Transfer(recordValues[1]);
  if (version == 3) {
    uint8_t ignored = 0;
    stream.TransferBinary(&ignored, 1);
  }
  if (version >= 6) TransferName(stream, surfaceName);
  if (version >= 4) {
    int32_t flagWords = 1;
    stream.Transfer(flagWords);
    if (loading && (flagWords < 0 || flagWords > 1)) return false;
    if (flagWords == 1) stream.Transfer(flagWord);
  }
  int32_t stageTotal = stageCount + 1;
  int32_t transformTotal = kTransformCount;
  if (version >= 7) stream.Transfer(stageTotal);
  if (version >= 8) {
    stream.Transfer(transformTotal);
  } else {
    transformTotal = version >= 7 ? stageTotal : 4;
    if (version < 7) stageTotal = 4;
  }
  if (stageTotal < 0 || stageTotal > kStageCount || transformTotal < 0 || transformTotal > kTransformCount ||
      (version < 8 && stageTotal > kTransformCount)) {
    return false;
  }
  const int first = version < 2 ? 1 : 0;
  if (loading) {
    for (TexStage& stage : stages) stage = TexStage();
    for (TexStageTransform& transform : transforms) transform = TexStageTransform();
  }
  if (version >= 8) {
    for (int i = first; i < stageTotal; ++i) TransferStage(stream, version, stages[i]);
    for (int i = first; i < transformTotal; ++i) TransferTransform(stream, transforms[i]);
  } else {
    for (int i = first; i < stageTotal; ++i) {
      TransferTransform(stream, transforms[i]);
      TransferStage(stream, version, stages[i]);
      stages[i].transformIndex = i;
    }
  }
  if (version >= 10) TransferStage(stream, version, extraStage);
  if (loading) {
    for (TexStage& stage : stages) {
      if (stage.transformIndex < 0 || stage.transformIndex >= kTransformCount) stage.transformIndex = 0;
    }
    if (version >= 7) {
      stageCount = stageTotal > 0 ? stageTotal - 1 : 0;
    } else {
      stageCount = 0;
      for (int i = 1; i < kStageCount; ++i) {
        if (stages[i].texture) stageCount = i;
      }
    }
    if (loadState_ < kLoaded) loadState_ = kLoaded;
  }
  return stream.GetError() == LSOK;
}

Ref<TexMaterial> TexMaterialBank::RequestFromRecord(const char* name, SerializeBinStream& stream,
                                                    const char* modelName) {
  std::pair<std::string, MaterialType> key(LowerCaseName(name), MaterialType::Default);
  Ref<TexMaterial> existing;
  {
    std::lock_guard guard(lock_);
    const auto found = materials_.find(key);
    if (found != materials_.end()) existing = found->second;
  }
  if (existing) {
    TexMaterial scratch(RString(key.first.c_str()), MaterialType::Default);
    if (!scratch.SerializeBin(stream)) return nullptr;
    return existing;
  }
  Ref<TexMaterial> made = new TexMaterial(RString(key.first.c_str()), MaterialType::Default);
  if (!made->SerializeBin(stream)) {
    LstF("Material %s of %s cannot be read", key.first.c_str(), modelName != nullptr ? modelName : "");
    return nullptr;
  }
  std::lock_guard guard(lock_);
  const auto [at, inserted] = materials_.emplace(std::move(key), made);
  return at->second;
}

Ref<TexMaterial> TexMaterialBank::BuiltIn(int32_t number) {
  // Names of data files never start with "#".
  const std::string name = "#builtin" + std::to_string(number);
  return Request(name.c_str());
}
