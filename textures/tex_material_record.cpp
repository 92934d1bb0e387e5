// The material record binarized models carry inline: versioned, written as
// version 13, read back from version 1 on (8 excepted). The record holds no
// length, so a refused one leaves its stream out of step; the counts it holds
// are checked before use.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"
#include "textures/tex_material_record_memo.h"

namespace {

uint32_t LittleEndianWord(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// A fixed-size run of a record's fields, read in one step when the run lies
// in the stream's current piece, as a record's mostly do; otherwise each
// field is read as its own transfer would (bytes past the data's end read
// as 0xFF with the same stream flags).
class RecordRun {
 public:
  RecordRun(QIStream& in, size_t size) : in_(in) {
    const PosQIStreamBuffer& piece = in.CurrentPiece();
    const uint64_t offset = in.ReadOffset();
    if (piece.buffer && offset <= piece.length && piece.length - offset >= size) {
      at_ = reinterpret_cast<const unsigned char*>(piece.buffer->GetData()) + offset;
      in.SetReadOffset(offset + size);
    }
  }
  uint32_t Word() {
    if (at_ == nullptr) return static_cast<uint32_t>(in_.ReadInt32());
    const uint32_t word = LittleEndianWord(at_);
    at_ += 4;
    return word;
  }
  int32_t Int() { return static_cast<int32_t>(Word()); }
  float Float() { return std::bit_cast<float>(Word()); }
  void Floats(float* out, size_t n) {
    if (at_ != nullptr && std::endian::native == std::endian::little) {
      std::memcpy(out, at_, n * 4);
      at_ += n * 4;
      return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = Float();
  }
  Color NextColor() {
    float rgba[4];
    Floats(rgba, 4);
    return Color(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  uint8_t Byte() {
    if (at_ == nullptr) {
      const int c = in_.Get();
      return c < 0 ? 0xFF : static_cast<uint8_t>(c);
    }
    return *at_++;
  }

 private:
  QIStream& in_;
  const unsigned char* at_ = nullptr;
};

// A name as the string transfer reads it (a 0 or 0xFF byte, or the data's
// end, ends it): a view of the stream's piece when the name and its end lie
// in it, else the bytes copied here. The view lasts until the stream is read
// again.
class RecordNameBytes {
 public:
  explicit RecordNameBytes(QIStream& in) {
    if (ViewInPiece(in)) return;
    for (;;) {
      const int c = in.Get();
      if (c <= 0 || c == 0xFF) break;
      copied_.push_back(static_cast<char>(c));
    }
    bytes_ = copied_;
  }
  std::string_view Bytes() const { return bytes_; }

 private:
  bool ViewInPiece(QIStream& in) {
    const PosQIStreamBuffer& piece = in.CurrentPiece();
    const uint64_t offset = in.ReadOffset();
    if (!piece.buffer || offset >= piece.length) return false;
    const char* const begin = piece.buffer->GetData() + offset;
    const auto room = static_cast<size_t>(piece.length - offset);
    size_t n = 0;
    while (n < room && begin[n] != '\0' && begin[n] != '\xFF') ++n;
    if (n == room) return false;
    bytes_ = std::string_view(begin, n);
    in.SetReadOffset(offset + n + 1);
    return true;
  }

  std::string copied_;
  std::string_view bytes_;
};

// The name lowered, on the stack when it is short, as the bank keys it.
template <class Use>
void WithLoweredName(std::string_view bytes, Use&& use) {
  char small[128];
  std::string large;
  char* lowered = small;
  if (bytes.size() >= sizeof small) {
    large.resize(bytes.size());
    lowered = large.data();
  }
  CopyLowerCase(bytes.data(), bytes.size(), lowered);
  lowered[bytes.size()] = '\0';
  use(static_cast<const char*>(lowered));
}

Ref<Texture> ResolveStageTexture(std::string_view bytes, MaterialRecordMemo* memo) {
  if (bytes.empty()) return nullptr;
  if (memo != nullptr) {
    if (const Ref<Texture>* const known = memo->FindTexture(bytes)) return *known;
  }
  Ref<Texture> texture;
  WithLoweredName(bytes, [&texture](const char* lowered) {
    if (lowered[0] == '#' || IsContainedDataName(lowered)) {
      texture = LoadTexture(lowered);
    } else {
      LstF("Material texture %s lies outside the data, not loaded", lowered);
    }
  });
  if (memo != nullptr) memo->KeepTexture(bytes, texture);
  return texture;
}

template <class E>
void TransferEnum(SerializeBinStream& stream, E& value) {
  int32_t number = static_cast<int32_t>(value);
  stream.Transfer(number);
  value = static_cast<E>(number);
}

void TransferColor(SerializeBinStream& stream, Color& color) {
  stream.Transfer(color.r);
  stream.Transfer(color.g);
  stream.Transfer(color.b);
  stream.Transfer(color.a);
}

bool RefusedVersion(int32_t version) {
  return version > TexMaterial::kRecordVersion || version == 8;
}

// The colours, the specular power, the shaders and the modes (and version
// 3's unused byte): the fixed-size head of every version.
size_t RecordHeadSize(int32_t version) {
  const size_t colors = 6 + (version >= 12 ? 1 : 0) + (version >= 13 ? 1 : 0);
  return colors * 16 + 4 + 16 + (version == 3 ? 1 : 0);
}

// The first 0 or 0xFF byte in [at, end), or end: eight bytes a step.
const unsigned char* NameEnd(const unsigned char* at, const unsigned char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  while (end - at >= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    const uint64_t zeros = (word - kOnes) & ~word & kHighs;
    const uint64_t fulls = (~word - kOnes) & word & kHighs;
    if ((zeros | fulls) != 0) break;
    at += 8;
  }
  while (at < end && *at != 0 && *at != 0xFF) ++at;
  return at;
}

[[gnu::always_inline]] inline float FloatAt(const unsigned char* at) {
  return std::bit_cast<float>(LittleEndianWord(at));
}

[[gnu::always_inline]] inline Color ColorAt(const unsigned char* at) {
  return Color(FloatAt(at), FloatAt(at + 4), FloatAt(at + 8), FloatAt(at + 12));
}

// The surface a record names, through the memo (may be null): none for an
// empty name or one outside the data.
Ref<SurfaceInfo> RecordSurfaceOf(std::string_view bytes, MaterialRecordMemo* memo) {
  if (memo != nullptr) {
    if (const Ref<SurfaceInfo>* const known = memo->FindSurface(bytes)) return *known;
  }
  RString text;
  text.AssignChars(bytes.data(), bytes.size());
  Ref<SurfaceInfo> surface;
  if (!text.IsEmpty() && (IsContainedDataName(text.CStr()) || text.CStr()[0] == '#'))
    surface = &GetTextBank().NewSurfaceInfo(text.CStr());
  if (memo != nullptr) memo->KeepSurface(bytes, surface);
  return surface;
}

}  // namespace

// A record of the current versions that lies whole in the stream's current
// piece, as nearly every record of a model does: its layout is walked once,
// with one bounds check per field, before anything is resolved or stored, so
// a record that runs past the piece (or is refused) leaves no trace and is
// read field by field instead. What the walk found is read in place, in the
// piece, which stays as it is until the stream reads on.
class MaterialRecordWalk {
 public:
  // Only the entries up to the record's counts are written and read, so
  // none is set up beforehand (a walk stores little else).
  struct Stage {
    int32_t filter;
    const char* texture;
    size_t textureSize;
    int32_t texGen;
    bool useWorldEnvMap;

    std::string_view Texture() const { return {texture, textureSize}; }
  };

  // The versions this walk knows: every stage carries its generator and
  // world-map byte.
  static constexpr int32_t kFirstVersion = 11;

  explicit MaterialRecordWalk(const SerializeBinStream& stream) {
    ok_ = stream.GetError() == LSOK && Walk(*stream.GetLoadStream());
  }
  // False when the record is not of those versions, is refused, or does not
  // lie whole in the piece.
  bool Ok() const { return ok_; }
  size_t Size() const { return static_cast<size_t>(at_ - begin_); }

  int32_t Version() const { return version_; }
  // The head's colours in their order; the last is the specular colour kept.
  size_t HeadColors() const { return 6 + (version_ >= 12 ? 1 : 0) + (version_ >= 13 ? 1 : 0); }
  Color HeadColor(size_t index) const { return ColorAt(head_ + 16 * index); }
  // After the colours: the specular power, the two shaders, the two modes.
  uint32_t HeadWord(size_t index) const {
    return LittleEndianWord(head_ + 16 * HeadColors() + 4 * index);
  }
  std::string_view Surface() const { return surface_; }
  bool HasFlagWord() const { return hasFlagWord_; }
  uint32_t RenderFlags() const { return renderFlags_; }
  int32_t StageTotal() const { return stageTotal_; }
  int32_t TexGenTotal() const { return texGenTotal_; }
  const Stage& StageAt(int32_t index) const { return stages_[static_cast<size_t>(index)]; }
  const Stage& StageTI() const { return stageTI_; }
  // The generator's 52 bytes: its source, the three axes and the position.
  const unsigned char* TexGenAt(int32_t index) const {
    return texGens_[static_cast<size_t>(index)];
  }

 private:
  bool Walk(const QIStream& in) {
    const PosQIStreamBuffer& piece = in.CurrentPiece();
    const uint64_t offset = in.ReadOffset();
    if (!piece.buffer || offset >= piece.length) return false;
    begin_ = reinterpret_cast<const unsigned char*>(piece.buffer->GetData()) + offset;
    at_ = begin_;
    end_ = at_ + (piece.length - offset);
    bool fits = true;
    version_ = Int(fits);
    if (!fits || version_ < kFirstVersion || version_ > TexMaterial::kRecordVersion) return false;
    head_ = Take(RecordHeadSize(version_), fits);
    surface_ = Name(fits);
    const int32_t flagWords = Int(fits);
    if (!fits || flagWords < 0 || flagWords > 1) return false;
    hasFlagWord_ = flagWords == 1;
    if (hasFlagWord_) renderFlags_ = Word(fits);
    stageTotal_ = Int(fits);
    texGenTotal_ = Int(fits);
    if (!fits || stageTotal_ < 0 || stageTotal_ > TexMaterial::kStageCount || texGenTotal_ < 0 ||
        texGenTotal_ > TexMaterial::kTexGenCount) {
      return false;
    }
    for (int32_t i = 0; i < stageTotal_; ++i) {
      if (!WalkStage(stages_[static_cast<size_t>(i)])) return false;
    }
    for (int32_t i = 0; i < texGenTotal_; ++i)
      texGens_[static_cast<size_t>(i)] = Take(4 + 12 * 4, fits);
    return fits && WalkStage(stageTI_);
  }
  const unsigned char* Take(size_t n, bool& fits) {
    const unsigned char* const taken = at_;
    if (static_cast<size_t>(end_ - at_) < n) {
      fits = false;
      return nullptr;
    }
    at_ += n;
    return taken;
  }
  uint32_t Word(bool& fits) {
    const unsigned char* const bytes = Take(4, fits);
    return bytes != nullptr ? LittleEndianWord(bytes) : 0;
  }
  int32_t Int(bool& fits) { return static_cast<int32_t>(Word(fits)); }
  // Ended by a 0 or 0xFF byte inside the piece.
  std::string_view Name(bool& fits) {
    const unsigned char* const stop = NameEnd(at_, end_);
    if (stop == end_) {
      fits = false;
      return {};
    }
    const std::string_view name(reinterpret_cast<const char*>(at_),
                                static_cast<size_t>(stop - at_));
    at_ = stop + 1;
    return name;
  }
  // A stage's filter, its texture's name and its tail (the generator and
  // the world-map byte), each checked once.
  [[gnu::always_inline]] bool WalkStage(Stage& stage) {
    if (end_ - at_ < 4) return false;
    const auto value = static_cast<int32_t>(LittleEndianWord(at_));
    stage.filter =
        value >= 0 && value <= 7 ? value : static_cast<int32_t>(TextureFilter::Anizotropic);
    const unsigned char* const stop = NameEnd(at_ + 4, end_);
    if (end_ - stop < 6) return false;
    stage.texture = reinterpret_cast<const char*>(at_ + 4);
    stage.textureSize = static_cast<size_t>(stop - (at_ + 4));
    stage.texGen = static_cast<int32_t>(LittleEndianWord(stop + 1));
    stage.useWorldEnvMap = stop[5] != 0;
    at_ = stop + 6;
    return true;
  }

  const unsigned char* begin_ = nullptr;
  const unsigned char* at_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool ok_ = false;
  int32_t version_ = 0;
  const unsigned char* head_ = nullptr;
  std::string_view surface_;
  bool hasFlagWord_ = false;
  uint32_t renderFlags_ = 0;
  int32_t stageTotal_ = 0;
  int32_t texGenTotal_ = 0;
  std::array<Stage, TexMaterial::kStageCount> stages_;
  std::array<const unsigned char*, TexMaterial::kTexGenCount> texGens_;
  Stage stageTI_;
};

namespace {

[[gnu::always_inline]] inline TexStageInfo WalkedStage(const MaterialRecordWalk::Stage& read,
                                                       MaterialRecordMemo* memo) {
  return TexStageInfo(ResolveStageTexture(read.Texture(), memo),
                      static_cast<TextureFilter>(read.filter), read.texGen, read.useWorldEnvMap);
}

// A material's stage: the walked record's (its texture resolved), or reset
// for its index past the record's count or without a walked record.
[[gnu::always_inline]] inline TexStageInfo RecordStageAt(const MaterialRecordWalk& record,
                                                         int32_t index, MaterialRecordMemo* memo) {
  if (record.Ok() && index < record.StageTotal()) return WalkedStage(record.StageAt(index), memo);
  return TexStageInfo(nullptr, TextureFilter::Anizotropic,
                      index < TexMaterial::kTexGenCount ? index : TexMaterial::kTexGenCount - 1,
                      false);
}

// In stage order, as the reading field by field resolves them.
template <size_t... Index>
std::array<TexStageInfo, TexMaterial::kStageCount> RecordStages(const MaterialRecordWalk& record,
                                                                MaterialRecordMemo* memo,
                                                                std::index_sequence<Index...>) {
  return {RecordStageAt(record, static_cast<int32_t>(Index), memo)...};
}

[[gnu::always_inline]] inline TexGenInfo WalkedTexGen(const unsigned char* at) {
  Matrix4 transform;
  for (int column = 0; column < 3; ++column) {
    const unsigned char* const axis = at + 4 + 12 * column;
    transform.orientation.SetColumn(column,
                                    Vector3(FloatAt(axis), FloatAt(axis + 4), FloatAt(axis + 8)));
  }
  transform.position = Vector3(FloatAt(at + 40), FloatAt(at + 44), FloatAt(at + 48));
  return TexGenInfo(static_cast<UVSource>(LittleEndianWord(at)), transform);
}

[[gnu::always_inline]] inline TexGenInfo RecordTexGenAt(const MaterialRecordWalk& record,
                                                        int32_t index) {
  if (record.Ok() && index < record.TexGenTotal()) return WalkedTexGen(record.TexGenAt(index));
  return TexGenInfo();
}

template <size_t... Index>
std::array<TexGenInfo, TexMaterial::kTexGenCount> RecordTexGens(const MaterialRecordWalk& record,
                                                                std::index_sequence<Index...>) {
  return {RecordTexGenAt(record, static_cast<int32_t>(Index))...};
}

[[gnu::always_inline]] inline Color RecordColorOr(const MaterialRecordWalk& record, bool present,
                                                  size_t index, const Color& fallback) {
  return record.Ok() && present ? record.HeadColor(index) : fallback;
}

}  // namespace

void TexStageInfo::SerializeBin(SerializeBinStream& stream, int32_t version,
                                MaterialRecordMemo* memo) {
  if (stream.IsLoading()) {
    LoadBin(*stream.GetLoadStream(), version, memo);
    return;
  }
  if (version >= 5) TransferEnum(stream, filter);
  RString textureName = texture ? texture->GetName() : RString();
  stream.TransferString(textureName);
  if (version >= 8) stream.Transfer(texGen);
  if (version >= 11) {
    uint8_t flag = useWorldEnvMap ? 1 : 0;
    stream.Transfer(flag);
  }
}

// A name the memo knows, matched in place: its bytes and then an end byte
// where the stream reads, in its current piece.
bool TexStageInfo::TakeMemoizedTexture(QIStream& in, const MaterialRecordMemo* memo) {
  if (memo == nullptr) return false;
  const PosQIStreamBuffer& piece = in.CurrentPiece();
  const uint64_t offset = in.ReadOffset();
  if (!piece.buffer || offset >= piece.length) return false;
  size_t length = 0;
  const Ref<Texture>* const known = memo->MatchTexture(
      piece.buffer->GetData() + offset, static_cast<size_t>(piece.length - offset), &length);
  if (known == nullptr) return false;
  texture = *known;
  in.SetReadOffset(offset + length + 1);
  return true;
}

void TexStageInfo::LoadBin(QIStream& in, int32_t version, MaterialRecordMemo* memo) {
  filter = TextureFilter::Anizotropic;
  if (version >= 5) {
    const int32_t value = in.ReadInt32();
    if (value >= 0 && value <= 7) filter = static_cast<TextureFilter>(value);
  }
  if (!TakeMemoizedTexture(in, memo)) {
    const RecordNameBytes name(in);
    texture = ResolveStageTexture(name.Bytes(), memo);
  }
  if (version < 8) return;
  RecordRun tail(in, version >= 11 ? 5 : 4);
  texGen = tail.Int();
  if (version >= 11) useWorldEnvMap = tail.Byte() != 0;
}

void TexGenInfo::SerializeBin(SerializeBinStream& stream) {
  if (!stream.IsLoading()) {
    TransferEnum(stream, uvSource);
    stream.TransferMatrix4(uvTransform);
    return;
  }
  // The source, then the matrix transfer's layout: the three axes and the
  // position.
  RecordRun run(*stream.GetLoadStream(), 4 + 12 * 4);
  uvSource = static_cast<UVSource>(run.Int());
  float at[12];
  run.Floats(at, 12);
  for (int column = 0; column < 3; ++column)
    uvTransform.orientation.SetColumn(
        column, Vector3(at[3 * column], at[3 * column + 1], at[3 * column + 2]));
  uvTransform.position = Vector3(at[9], at[10], at[11]);
}

bool TexMaterial::SerializeBin(SerializeBinStream& stream, MaterialRecordMemo* memo) {
  if (stream.IsLoading()) return LoadBin(stream, memo, false);
  SaveBin(stream);
  return true;
}

void TexMaterial::SaveBin(SerializeBinStream& stream) {
  Load();
  int32_t version = kRecordVersion;
  stream.Transfer(version);
  TransferColor(stream, emmisive);
  TransferColor(stream, ambient);
  TransferColor(stream, diffuse);
  TransferColor(stream, forcedDiffuse);
  TransferColor(stream, specular);
  TransferColor(stream, treeColorization);
  TransferColor(stream, plantWind);
  TransferColor(stream, specular);
  stream.Transfer(specularPower);
  TransferEnum(stream, pixelShaderID);
  TransferEnum(stream, vertexShaderID);
  TransferEnum(stream, mainLight);
  TransferEnum(stream, fogMode);
  RString surfaceName = surfaceInfo ? surfaceInfo->name : RString();
  stream.TransferString(surfaceName);
  int32_t flagWords = 1;
  stream.Transfer(flagWords);
  stream.Transfer(renderFlags);
  int32_t stageTotal = lastStage + 1;
  int32_t texGenTotal = texGenCount;
  stream.Transfer(stageTotal);
  stream.Transfer(texGenTotal);
  for (int i = 0; i < stageTotal; ++i) stages[static_cast<size_t>(i)].SerializeBin(stream, version);
  for (int i = 0; i < texGenTotal; ++i) texGens[static_cast<size_t>(i)].SerializeBin(stream);
  stageTI.SerializeBin(stream, version);
}

void TexMaterial::LoadRecordHead(QIStream& in, int32_t version) {
  RecordRun head(in, RecordHeadSize(version));
  emmisive = head.NextColor();
  ambient = head.NextColor();
  diffuse = head.NextColor();
  forcedDiffuse = head.NextColor();
  specular = head.NextColor();
  treeColorization = version >= 12 ? head.NextColor() : Color(0.0f, 0.0f, 0.0f, 1.0f);
  plantWind = version >= 13 ? head.NextColor() : Color(0.0f, 0.0f, 0.3f, 0.99f);
  // The specular colour again; this copy is the one kept.
  specular = head.NextColor();
  specularPower = head.Float();
  pixelShaderID = static_cast<PixelShaderID>(head.Int());
  vertexShaderID = static_cast<VertexShaderID>(head.Int());
  layerMask = 0;
  mainLight = static_cast<MainLight>(head.Int());
  fogMode = static_cast<FogMode>(head.Int());
  if (version == 3) head.Byte();
}

void TexMaterial::LoadRecordSurface(QIStream& in, MaterialRecordMemo* memo) {
  const RecordNameBytes surfaceName(in);
  TakeRecordSurface(surfaceName.Bytes(), memo);
}

// The record's fields are constructed from the walked record, each once; a
// record the walk does not take is read into the material field by field.
TexMaterial::TexMaterial(const MaterialRequest& key, SerializeBinStream& stream, bool* refused,
                         MaterialRecordMemo* memo)
    : TexMaterial(key, MaterialRecordWalk(stream), stream, refused, memo) {}

TexMaterial::TexMaterial(const MaterialRequest& key, const MaterialRecordWalk& record,
                         SerializeBinStream& stream, bool* refused, MaterialRecordMemo* memo)
    : name(key.name),
      surfaceInfo(record.Ok() ? RecordSurfaceOf(record.Surface(), memo) : Ref<SurfaceInfo>()),
      type(key.type),
      mainLight(record.Ok() ? static_cast<MainLight>(record.HeadWord(3)) : MainLight::Sun),
      fogMode(record.Ok() ? static_cast<FogMode>(record.HeadWord(4)) : FogMode::Fog),
      renderFlags(record.Ok() && record.HasFlagWord() ? record.RenderFlags() : 0),
      pixelShaderID(record.Ok() ? static_cast<PixelShaderID>(record.HeadWord(1))
                                : PixelShaderID::Normal),
      vertexShaderID(record.Ok() ? static_cast<VertexShaderID>(record.HeadWord(2))
                                 : VertexShaderID::Basic),
      stages(RecordStages(record, memo, std::make_index_sequence<kStageCount>())),
      texGens(RecordTexGens(record, std::make_index_sequence<kTexGenCount>())),
      stageTI(record.Ok() ? WalkedStage(record.StageTI(), memo) : TexStageInfo()),
      emmisive(RecordColorOr(record, true, 0, Color(0.0f, 0.0f, 0.0f, 1.0f))),
      ambient(RecordColorOr(record, true, 1, Color(1.0f, 1.0f, 1.0f, 1.0f))),
      diffuse(RecordColorOr(record, true, 2, Color(1.0f, 1.0f, 1.0f, 1.0f))),
      forcedDiffuse(RecordColorOr(record, true, 3, Color(0.0f, 0.0f, 0.0f, 0.0f))),
      // The specular colour comes twice; the second copy is the one kept.
      specular(RecordColorOr(record, true, record.HeadColors() - 1, Color(0.0f, 0.0f, 0.0f, 1.0f))),
      treeColorization(
          RecordColorOr(record, record.Version() >= 12, 5, Color(0.0f, 0.0f, 0.0f, 1.0f))),
      plantWind(RecordColorOr(record, record.Version() >= 13, 6, Color(0.0f, 0.0f, 0.3f, 0.99f))),
      specularPower(record.Ok() ? std::bit_cast<float>(record.HeadWord(0)) : 0.0f) {
  if (record.Ok()) {
    QIStream& in = *stream.GetLoadStream();
    in.SetReadOffset(in.ReadOffset() + record.Size());
    if (refused != nullptr) *refused = false;
    FinishRecord(record.Version(), record.StageTotal(), record.TexGenTotal(), true);
    return;
  }
  // What the record does not set stays as constructed.
  const bool read = LoadBinByFields(stream, memo, true);
  if (refused != nullptr) *refused = !read;
  if (!read) {
    // Nothing of a refused record stays.
    StartStages();
    renderFlags = 0;
    surfaceInfo.Free();
    SetDefaults();
    LoadByName();
  }
}

void TexMaterial::TakeRecordSurface(std::string_view bytes, MaterialRecordMemo* memo) {
  surfaceInfo = RecordSurfaceOf(bytes, memo);
}

// The same fields, in the same order, as the reading field by field below.
bool TexMaterial::LoadRecordInPiece(SerializeBinStream& stream, MaterialRecordMemo* memo,
                                    bool fresh) {
  const MaterialRecordWalk record(stream);
  if (!record.Ok()) return false;
  QIStream& in = *stream.GetLoadStream();
  in.SetReadOffset(in.ReadOffset() + record.Size());
  emmisive = record.HeadColor(0);
  ambient = record.HeadColor(1);
  diffuse = record.HeadColor(2);
  forcedDiffuse = record.HeadColor(3);
  treeColorization =
      RecordColorOr(record, record.Version() >= 12, 5, Color(0.0f, 0.0f, 0.0f, 1.0f));
  plantWind = RecordColorOr(record, record.Version() >= 13, 6, Color(0.0f, 0.0f, 0.3f, 0.99f));
  specular = record.HeadColor(record.HeadColors() - 1);
  specularPower = std::bit_cast<float>(record.HeadWord(0));
  pixelShaderID = static_cast<PixelShaderID>(record.HeadWord(1));
  vertexShaderID = static_cast<VertexShaderID>(record.HeadWord(2));
  layerMask = 0;
  mainLight = static_cast<MainLight>(record.HeadWord(3));
  fogMode = static_cast<FogMode>(record.HeadWord(4));
  TakeRecordSurface(record.Surface(), memo);
  if (record.HasFlagWord()) renderFlags = record.RenderFlags();
  for (int32_t i = 0; i < record.StageTotal(); ++i)
    stages[static_cast<size_t>(i)] = WalkedStage(record.StageAt(i), memo);
  for (int32_t i = 0; i < record.TexGenTotal(); ++i)
    texGens[static_cast<size_t>(i)] = WalkedTexGen(record.TexGenAt(i));
  stageTI = WalkedStage(record.StageTI(), memo);
  FinishRecord(record.Version(), record.StageTotal(), record.TexGenTotal(), fresh);
  return true;
}

bool TexMaterial::LoadBin(SerializeBinStream& stream, MaterialRecordMemo* memo, bool fresh) {
  return LoadRecordInPiece(stream, memo, fresh) || LoadBinByFields(stream, memo, fresh);
}

bool TexMaterial::LoadBinByFields(SerializeBinStream& stream, MaterialRecordMemo* memo,
                                  bool fresh) {
  QIStream& in = *stream.GetLoadStream();
  const int32_t version = in.ReadInt32();
  if (RefusedVersion(version)) {
    LstF("Cannot load material %s - bad version %d (%d expected)", name.CStr(), version,
         kRecordVersion);
    return false;
  }
  LoadRecordHead(in, version);
  if (version >= 6) {
    LoadRecordSurface(in, memo);
  } else {
    surfaceInfo.Free();
  }
  if (version >= 4) {
    const int32_t flagWords = in.ReadInt32();
    // The material holds one flag word.
    if (flagWords < 0 || flagWords > 1) return false;
    if (flagWords == 1) renderFlags = static_cast<uint32_t>(in.ReadInt32());
  }
  const int32_t stageTotal = version >= 7 ? in.ReadInt32() : 4;
  const int32_t texGenTotal = version >= 8 ? in.ReadInt32() : version >= 7 ? stageTotal : 4;
  if (stageTotal < 0 || stageTotal > kStageCount || texGenTotal < 0 || texGenTotal > kTexGenCount ||
      (version < 8 && stageTotal > kTexGenCount)) {
    return false;
  }
  const int first = version < 2 ? 1 : 0;
  if (first == 1) {
    stages[0].Reset(0);
    stages[0].texGen = 0;
    texGens[0].ResetPlain();
  }
  if (version >= 8) {
    for (int i = first; i < stageTotal; ++i)
      stages[static_cast<size_t>(i)].LoadBin(in, version, memo);
    for (int i = first; i < texGenTotal; ++i) texGens[static_cast<size_t>(i)].SerializeBin(stream);
  } else {
    for (int i = first; i < stageTotal; ++i) {
      texGens[static_cast<size_t>(i)].SerializeBin(stream);
      stages[static_cast<size_t>(i)].LoadBin(in, version, memo);
      stages[static_cast<size_t>(i)].texGen = i;
    }
  }
  if (version >= 10) stageTI.LoadBin(in, version, memo);
  if (stream.GetError() != LSOK) return false;
  FinishRecord(version, stageTotal, texGenTotal, fresh);
  return true;
}

void TexMaterial::FinishRecord(int32_t version, int32_t stageTotal, int32_t texGenTotal,
                               bool fresh) {
  if (!fresh) {
    for (int i = stageTotal; i < kStageCount; ++i) stages[static_cast<size_t>(i)].Reset(i);
    for (int i = texGenTotal; i < kTexGenCount; ++i) texGens[static_cast<size_t>(i)].ResetPlain();
  }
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
  // Everything read is published before the state says it is ready.
  loadState.store(kLoaded, std::memory_order_release);
}

bool TexMaterial::SkipBin(SerializeBinStream& stream, MaterialRecordMemo* memo) {
  TexMaterial scratch(MaterialRequest(), true);
  return scratch.SerializeBin(stream, memo);
}
