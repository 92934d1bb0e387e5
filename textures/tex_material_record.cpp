// The material record binarized models carry inline: versioned, written as
// version 13, read back from version 1 on (8 excepted). The record holds no
// length, so a refused one leaves its stream out of step; the counts it holds
// are checked before use.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"

namespace {

// Loads four little-endian words as four 4-byte reads would (bytes past the
// data's end read as 0xFF with the same stream flags), in one copy when
// they lie in the stream's current piece, as a record's mostly do.
void LoadRecordWords(QIStream& in, uint32_t (&words)[4]) {
  unsigned char bytes[16];
  const PosQIStreamBuffer& piece = in.CurrentPiece();
  const uint64_t offset = in.ReadOffset();
  if (piece.buffer && offset <= piece.length && piece.length - offset >= sizeof bytes) {
    in.Read(bytes, sizeof bytes);
  } else {
    for (int i = 0; i < 4; ++i) in.Read(bytes + 4 * i, 4);
  }
  for (int i = 0; i < 4; ++i) {
    const unsigned char* const at = bytes + 4 * i;
    words[i] = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
               static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
  }
}

void TransferColor(SerializeBinStream& stream, Color& color) {
  if (!stream.IsLoading()) {
    stream.Transfer(color.r);
    stream.Transfer(color.g);
    stream.Transfer(color.b);
    stream.Transfer(color.a);
    return;
  }
  uint32_t words[4];
  LoadRecordWords(*stream.GetLoadStream(), words);
  color.r = std::bit_cast<float>(words[0]);
  color.g = std::bit_cast<float>(words[1]);
  color.b = std::bit_cast<float>(words[2]);
  color.a = std::bit_cast<float>(words[3]);
}

// A stage's texture name as the string transfer reads it (a 0 or 0xFF byte,
// or the data's end, ends it), lowered as it is read: short names stay on
// the stack.
class LoweredRecordName {
 public:
  explicit LoweredRecordName(QIStream& in) {
    if (ReadInPiece(in)) return;
    for (;;) {
      const int c = in.Get();
      if (c <= 0 || c == 0xFF) break;
      Add(Lowered(static_cast<unsigned char>(c)));
    }
    if (spilled_) {
      long_.push_back('\0');
    } else {
      short_[length_] = '\0';
    }
  }
  const char* CStr() const { return spilled_ ? long_.c_str() : short_; }
  bool Empty() const { return length_ == 0; }

 private:
  static char Lowered(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  }
  // The common case: the name and its end byte lie in the stream's current
  // piece and the name fits on the stack; the bytes are taken as reading
  // them one by one would, end byte included.
  bool ReadInPiece(QIStream& in) {
    const PosQIStreamBuffer& piece = in.CurrentPiece();
    const uint64_t offset = in.ReadOffset();
    if (!piece.buffer || offset >= piece.length) return false;
    const auto* const begin =
        reinterpret_cast<const unsigned char*>(piece.buffer->GetData()) + offset;
    const uint64_t room = std::min<uint64_t>(piece.length - offset, sizeof short_);
    size_t n = 0;
    while (n < room && begin[n] != 0 && begin[n] != 0xFF) ++n;
    if (n == room) return false;
    for (size_t i = 0; i < n; ++i) short_[i] = Lowered(begin[i]);
    short_[n] = '\0';
    length_ = n;
    in.SetReadOffset(offset + n + 1);
    return true;
  }
  void Add(char c) {
    if (!spilled_ && length_ + 1 < sizeof short_) {
      short_[length_++] = c;
      return;
    }
    if (!spilled_) {
      long_.assign(short_, length_);
      spilled_ = true;
    }
    long_.push_back(c);
    ++length_;
  }

  char short_[128];
  std::string long_;
  size_t length_ = 0;
  bool spilled_ = false;
};

template <class E>
void TransferEnum(SerializeBinStream& stream, E& value) {
  int32_t number = static_cast<int32_t>(value);
  stream.Transfer(number);
  value = static_cast<E>(number);
}

bool RefusedVersion(int32_t version) {
  return version > TexMaterial::kRecordVersion || version == 8;
}

}  // namespace

void TexStageInfo::SerializeBin(SerializeBinStream& stream, int32_t version) {
  const bool loading = stream.IsLoading();
  if (version >= 5) {
    TransferEnum(stream, filter);
    const int32_t value = static_cast<int32_t>(filter);
    if (loading && (value < 0 || value > 7)) filter = TextureFilter::Anizotropic;
  } else if (loading) {
    filter = TextureFilter::Anizotropic;
  }
  if (loading) {
    const LoweredRecordName lowered(*stream.GetLoadStream());
    const bool usable =
        !lowered.Empty() && (lowered.CStr()[0] == '#' || IsContainedDataName(lowered.CStr()));
    if (!lowered.Empty() && !usable)
      LstF("Material texture %s lies outside the data, not loaded", lowered.CStr());
    texture = usable ? LoadTexture(lowered.CStr()) : Ref<Texture>();
  } else {
    RString textureName = texture ? texture->GetName() : RString();
    stream.TransferString(textureName);
  }
  if (version >= 8) stream.Transfer(texGen);
  if (version >= 11) {
    uint8_t flag = useWorldEnvMap ? 1 : 0;
    stream.Transfer(flag);
    useWorldEnvMap = flag != 0;
  }
}

void TexGenInfo::SerializeBin(SerializeBinStream& stream) {
  TransferEnum(stream, uvSource);
  if (!stream.IsLoading()) {
    stream.TransferMatrix4(uvTransform);
    return;
  }
  // The matrix transfer's layout: the three axes, then the position.
  uint32_t words[3][4];
  for (auto& four : words) LoadRecordWords(*stream.GetLoadStream(), four);
  const auto at = [&words](int i) { return std::bit_cast<float>(words[i / 4][i % 4]); };
  for (int column = 0; column < 3; ++column)
    uvTransform.orientation.SetColumn(
        column, Vector3(at(3 * column), at(3 * column + 1), at(3 * column + 2)));
  uvTransform.position = Vector3(at(9), at(10), at(11));
}

bool TexMaterial::SerializeBin(SerializeBinStream& stream) {
  const bool loading = stream.IsLoading();
  if (!loading) Load();
  int32_t version = kRecordVersion;
  stream.Transfer(version);
  if (loading && RefusedVersion(version)) {
    LstF("Cannot load material %s - bad version %d (%d expected)", name.CStr(), version,
         kRecordVersion);
    return false;
  }
  TransferColor(stream, emmisive);
  TransferColor(stream, ambient);
  TransferColor(stream, diffuse);
  TransferColor(stream, forcedDiffuse);
  TransferColor(stream, specular);
  if (version >= 12) {
    TransferColor(stream, treeColorization);
  } else if (loading) {
    treeColorization = Color(0.0f, 0.0f, 0.0f, 1.0f);
  }
  if (version >= 13) {
    TransferColor(stream, plantWind);
  } else if (loading) {
    plantWind = Color(0.0f, 0.0f, 0.3f, 0.99f);
  }
  // The specular colour again; this copy is the one kept.
  TransferColor(stream, specular);
  stream.Transfer(specularPower);
  TransferEnum(stream, pixelShaderID);
  TransferEnum(stream, vertexShaderID);
  if (loading) layerMask = 0;
  TransferEnum(stream, mainLight);
  TransferEnum(stream, fogMode);
  if (version == 3) {
    uint8_t ignored = 0;
    stream.Transfer(ignored);
  }
  if (version >= 6) {
    RString surfaceName = surfaceInfo ? surfaceInfo->name : RString();
    stream.TransferString(surfaceName);
    if (loading)
      SetSurface(IsContainedDataName(surfaceName.CStr()) || surfaceName.CStr()[0] == '#'
                     ? surfaceName
                     : RString());
  } else if (loading) {
    surfaceInfo.Free();
  }
  if (version >= 4) {
    int32_t flagWords = 1;
    stream.Transfer(flagWords);
    // The material holds one flag word.
    if (loading && (flagWords < 0 || flagWords > 1)) return false;
    if (flagWords == 1) stream.Transfer(renderFlags);
  }
  int32_t stageTotal = lastStage + 1;
  int32_t texGenTotal = texGenCount;
  if (version >= 7) {
    stream.Transfer(stageTotal);
  } else {
    stageTotal = 4;
  }
  if (version >= 8) {
    stream.Transfer(texGenTotal);
  } else {
    texGenTotal = version >= 7 ? stageTotal : 4;
  }
  if (stageTotal < 0 || stageTotal > kStageCount || texGenTotal < 0 || texGenTotal > kTexGenCount ||
      (version < 8 && stageTotal > kTexGenCount)) {
    return false;
  }
  const int first = version < 2 ? 1 : 0;
  if (loading && first == 1) {
    stages[0].Reset(0);
    stages[0].texGen = 0;
    texGens[0].ResetPlain();
  }
  if (version >= 8) {
    for (int i = first; i < stageTotal; ++i)
      stages[static_cast<size_t>(i)].SerializeBin(stream, version);
    for (int i = first; i < texGenTotal; ++i) texGens[static_cast<size_t>(i)].SerializeBin(stream);
  } else {
    for (int i = first; i < stageTotal; ++i) {
      texGens[static_cast<size_t>(i)].SerializeBin(stream);
      stages[static_cast<size_t>(i)].SerializeBin(stream, version);
      stages[static_cast<size_t>(i)].texGen = i;
    }
  }
  if (version >= 10) stageTI.SerializeBin(stream, version);
  if (stream.GetError() != LSOK) return false;
  if (loading) FinishRecord(version, stageTotal, texGenTotal);
  return true;
}

void TexMaterial::FinishRecord(int32_t version, int32_t stageTotal, int32_t texGenTotal) {
  for (int i = stageTotal; i < kStageCount; ++i) stages[static_cast<size_t>(i)].Reset(i);
  for (int i = texGenTotal; i < kTexGenCount; ++i) texGens[static_cast<size_t>(i)].ResetPlain();
  // A generator index past the eight there are: the stage's own.
  for (int i = 0; i < kStageCount; ++i) {
    TexStageInfo& stage = stages[static_cast<size_t>(i)];
    if (stage.texGen >= 0 && stage.texGen < kTexGenCount) continue;
    const int32_t own = i < kTexGenCount ? i : kTexGenCount - 1;
    LstF("Material %s stage %d: texGen %d has no generator, %d used", name.CStr(), i, stage.texGen,
         own);
    stage.texGen = own;
  }
  if (stageTI.texGen < 0 || stageTI.texGen >= kTexGenCount) stageTI.texGen = 0;
  if (version >= 7) {
    lastStage = stageTotal > 0 ? stageTotal - 1 : 0;
  } else {
    lastStage = 0;
    for (int i = 0; i < kStageCount; ++i) {
      if (stages[static_cast<size_t>(i)].texture) lastStage = i;
    }
  }
  texGenCount = texGenTotal;
  filtersResolved = false;
  SetupStageDefaults();
  ConvertTerrainStages();
  loadState.store(kLoaded, std::memory_order_release);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

bool TexMaterial::SkipBin(SerializeBinStream& stream) {
  TexMaterial scratch(MaterialRequest(), true);
  return scratch.SerializeBin(stream);
}
