#pragma once
// Materials: how a surface is shaded (shader ids, light and fog modes,
// render flags, colours, up to 15 texture stages over 8 coordinate
// generators) and what it is made of (its SurfaceInfo). The one material
// bank shares them by (interned name, type) and keeps the unused ones in a
// free-on-demand cache.
//
// A material comes from its definition file, from a class of
// "CfgMaterials" (a name beginning with "#"), or from the record a
// binarized model carries. Whatever fails, a material ends with the
// defaults and loadState 2: nothing here is fatal. A definition is read
// once, under the one re-entrant material lock, and published by a release
// fence before loadState becomes 2; every query reads it in first.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "banks/fileserver/requestable_object.h"
#include "config/serialize_class.h"
#include "core/containers/framed_idle_list.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/links/llink.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "textures/material_enums.h"
#include "textures/surface_info.h"
#include "textures/tex_material_type.h"
#include "textures/texture.h"

class MaterialRecordMemo;
class MaterialRecordWalk;
class ParamArchive;
class ParamEntryPtr;
class QIStream;
class SerializeBinStream;

// One texture stage: its texture, filter and the generator of its
// coordinates (0 to 7).
class TexStageInfo final : public SerializeClass {
 public:
  Ref<Texture> texture;
  TextureFilter filter = TextureFilter::Anizotropic;
  int32_t texGen = 0;
  // Shows the world's environment texture in place of its own.
  bool useWorldEnvMap = false;

  TexStageInfo() = default;
  TexStageInfo(Ref<Texture> ofTexture, TextureFilter ofFilter, int32_t ofTexGen, bool worldEnvMap)
      : texture(std::move(ofTexture)),
        filter(ofFilter),
        texGen(ofTexGen),
        useWorldEnvMap(worldEnvMap) {}

  // No texture, Anizotropic, the generator of that index (at most 7).
  void Reset(int index) {
    texture.Free();
    filter = TextureFilter::Anizotropic;
    texGen = index < 7 ? (index < 0 ? 0 : index) : 7;
    useWorldEnvMap = false;
  }
  // The world's environment texture for a stage that shows it (when the
  // world has one), else the stage's own; no reference added.
  Texture* GetTexture() const;

  // The archive's parameter 0 holds the stage index.
  bool IsDefaultValue(ParamArchive& archive) const override;
  LSError Serialize(ParamArchive& archive) override;
  void LoadDefaultValues(ParamArchive& archive) override;
  // The stage record of a model's material record, of that version; the
  // memo (may be null) resolves names the file's records named before.
  void SerializeBin(SerializeBinStream& stream, int32_t version,
                    MaterialRecordMemo* memo = nullptr);

 private:
  friend class TexMaterial;
  void LoadBin(QIStream& in, int32_t version, MaterialRecordMemo* memo);
  bool TakeMemoizedTexture(QIStream& in, const MaterialRecordMemo* memo);
};

// One texture-coordinate generator.
class TexGenInfo final : public SerializeClass {
 public:
  UVSource uvSource = UVSource::Tex;
  Matrix4 uvTransform = kIdentityMatrix4;

  TexGenInfo() = default;
  TexGenInfo(UVSource source, const Matrix4& transform)
      : uvSource(source), uvTransform(transform) {}

  static Matrix4 Identity() { return kIdentityMatrix4; }
  // uvSource Tex with the identity transform.
  void ResetPlain() {
    uvSource = UVSource::Tex;
    uvTransform = kIdentityMatrix4;
  }
  // How much texture area one unit of surface covers: the 2x2 (u, v)
  // determinant's size for the texture-coordinate sources, the 3x3 one's to
  // the power 2/3 for the position sources, -1 for the others.
  float GetUVScale() const;

  bool IsDefaultValue(ParamArchive& archive) const override;
  LSError Serialize(ParamArchive& archive) override;
  void LoadDefaultValues(ParamArchive& archive) override;
  void SerializeBin(SerializeBinStream& stream);
};

// The colours of a lit surface. The word is carried through from the base
// set the material modifies.
struct MaterialColors {
  Color emmisive{0.0f, 0.0f, 0.0f, 1.0f};
  Color ambient{1.0f, 1.0f, 1.0f, 1.0f};
  Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Color specular{0.0f, 0.0f, 0.0f, 1.0f};
  Color forcedDiffuse{0.0f, 0.0f, 0.0f, 0.0f};
  int32_t carried = 0;
  int32_t specularPower = 0;
};

// The bank's key: an interned (lower-cased) name and a type.
struct MaterialRequest {
  InternedString name;
  Ref<TexMaterialType> type;

  MaterialRequest() : type(NormalMaterialType()) {}
  explicit MaterialRequest(const char* text, Ref<TexMaterialType> ofType = NormalMaterialType())
      : name(text != nullptr ? text : ""), type(std::move(ofType)) {}
  explicit MaterialRequest(const RString& text, Ref<TexMaterialType> ofType = NormalMaterialType())
      : MaterialRequest(text.CStr(), std::move(ofType)) {}
  MaterialRequest(InternedString interned, Ref<TexMaterialType> ofType)
      : name(std::move(interned)), type(std::move(ofType)) {}

  bool Matches(const InternedString& otherName, const TexMaterialType& otherType) const {
    return name == otherName && type->IsEqual(otherType);
  }
};

class TexMaterial : public RequestableObject, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  // What another layer keeps with a material (the terrain's clutter maps);
  // the material only holds it.
  class CustomData : public RefCount {
   public:
    ~CustomData() override = default;
  };

  static constexpr int kStageCount = 15;
  static constexpr int kTexGenCount = 8;
  // What a material counts in the bank's cache, whatever it holds.
  static constexpr uint64_t kCachedSize = 1288;
  // nextPass chains of definitions are followed this deep at most.
  static constexpr int kMaxPassDepth = 16;
  // The load states.
  static constexpr int32_t kNotRead = 0;
  static constexpr int32_t kReading = 1;
  static constexpr int32_t kLoaded = 2;

  // The normal type, defaults, ready.
  TexMaterial();
  // By name and type: read by name (its "CfgMaterials" class at once, its
  // file when first used); with noLoad the defaults, ready.
  TexMaterial(const MaterialRequest& key, bool noLoad);
  // From a model's material record; a refused record falls back to the name.
  // The memo (may be null) is the one of the file the record is read from.
  TexMaterial(const MaterialRequest& key, SerializeBinStream& stream, bool* refused = nullptr,
              MaterialRecordMemo* memo = nullptr);
  // A copy of base for the key's type, converted by it (base read first).
  TexMaterial(const MaterialRequest& key, TexMaterial& base);
  ~TexMaterial() override;
  TexMaterial(const TexMaterial&) = delete;
  TexMaterial& operator=(const TexMaterial&) = delete;

  const InternedString& GetName() const { return name; }
  const TexMaterialType& GetType() const { return *type; }
  const Ref<TexMaterialType>& GetTypeRef() const { return type; }

  // Reads the definition when it is not read yet (any thread; once).
  void Load();
  bool IsLoaded() const { return loadState.load(std::memory_order_acquire) >= kLoaded; }
  int32_t LoadState() const { return loadState.load(std::memory_order_acquire); }
  // The file request, made again when a cached material is revived.
  void EnsureRequested();
  void RequestDone(RequestContext* context, bool failed) override;
  int GetHandlerLevel() const override { return -1; }

  // The defaults every failure ends with (stage textures, filters, the
  // other generators, render flags, nextPass and surfaceInfo stay).
  void SetDefaults();
  // Reads a definition class (a file's root or a "CfgMaterials" class).
  void LoadFromEntry(const ParamEntryPtr& entry);
  // The keys of a definition, loading or saving (saving writes no stage).
  LSError Serialize(ParamArchive& archive);
  LSError SerializeRenderFlags(ParamArchive& archive);
  // Generated default textures of some shader families and the check of
  // stages without coordinates.
  void SetupStageDefaults();
  // The compact terrain shaders (Terrain1..15 and their variants) turned
  // into the layered ones.
  void ConvertTerrainStages();

  // The material record, both ways: reading accepts versions up to 13 but
  // 8, writing stores 13. False when the record is refused or cannot be
  // read whole; the material then holds nothing of it. Reading resolves the
  // names the file's records named before through the memo (may be null).
  bool SerializeBin(SerializeBinStream& stream, MaterialRecordMemo* memo = nullptr);
  // Reads a record and forgets it; false as SerializeBin.
  static bool SkipBin(SerializeBinStream& stream, MaterialRecordMemo* memo = nullptr);
  static constexpr int32_t kRecordVersion = 13;

  // Queries: each reads the definition in first. Stored shader ids and
  // modes outside their tables read as the defaults.
  PixelShaderID GetPixelShaderID();
  VertexShaderID GetVertexShaderID();
  MainLight GetMainLight();
  FogMode GetFogMode();
  int32_t GetLastStage() {
    Load();
    return lastStage;
  }
  const SurfaceInfo* GetSurfaceInfo() {
    Load();
    return surfaceInfo.Get();
  }
  // Whether the pixel shader blends by alpha.
  bool IsAlphaShader();
  // The colours lit with this material: a material that glows (emmisive
  // luminance above 1e-8) decides alone, else it modulates the base set.
  void CombineColors(MaterialColors& out, const MaterialColors& base);
  // The vertex components the vertex shader needs, 8 added for a second
  // coordinate set in use; 0 for the shaders without an entry.
  int32_t GetVertexNeeds();
  // Whether the pixel shader lights the surface through (leaves, hair).
  bool IsThroughLit();
  // Whether every texture is ready at the level the two area-per-texel
  // values and the distance scale ask; false and result 0 for a material
  // not read yet (it is not read here). Resolves the filters once all are.
  bool PrepareTextures(float area0, float area1, float scale, float* result);
  // The filters of the stages that keep the default Anizotropic, by the
  // shader and each texture's usage class.
  void ResolveFilters();

  // What the terrain reads of a layered terrain material. Stage 0 holds
  // the colour (satellite) texture, stage 1 the layer mask, stage 2 the
  // mid-detail texture; layer k occupies stages 3 + 2k and 4 + 2k, the
  // first of them holding the texture whose surface is the layer's.
  static constexpr int kColorStage = 0;
  static constexpr int kLayerMaskStage = 1;
  static constexpr int kMidDetailStage = 2;
  static constexpr int kMaxTerrainLayers = 6;
  // Five layers for "TerrainSNX", six for the other terrain shaders.
  int TerrainLayerCount();
  // Bit k set when layer k's texture stage holds a texture.
  uint32_t LayerPresenceBits();
  Texture* ColorTexture();
  Texture* LayerMaskTexture();
  // The texture of layer k; null when the layer has none.
  Texture* LayerTexture(int layer);
  // The first stage whose coordinates come from world positions, whose
  // transform maps the world to mask coordinates; -1 when none does.
  int MaskStage();
  // The coordinate transform of a stage (the identity for a stage naming
  // no generator).
  const Matrix4& StageTransform(int stage) const;
  // The UV source and the determinants of the 2x2 (u, v) and 3x3 parts of
  // a stage's coordinate transform.
  UVSource StageUVSource(int stage) const;
  float StageUVDeterminant2(int stage) const;
  float StageUVDeterminant3(int stage) const;

  // The fields. What a face's surface query reads, the surface and the
  // load state, come first and together: 16 bytes at a 16-byte offset of
  // the object, so one cache line holds both.
  InternedString name;
  Ref<SurfaceInfo> surfaceInfo;
  std::atomic<int32_t> loadState{kNotRead};
  Ref<TexMaterialType> type;
  MainLight mainLight = MainLight::Sun;
  FogMode fogMode = FogMode::Fog;
  // Bit n is render flag n.
  uint32_t renderFlags = 0;
  // The terrain layers present, for the layered terrain shaders.
  uint32_t layerMask = 0;
  Ref<TexMaterial> nextPass;
  // Flags the engine's own materials are given (the sky's); nothing here
  // reads them.
  uint32_t materialFlags = 0;
  float materialFactor = 1.0f;
  PixelShaderID pixelShaderID = PixelShaderID::Normal;
  VertexShaderID vertexShaderID = VertexShaderID::Basic;
  std::array<TexStageInfo, kStageCount> stages = StartingStages();
  std::array<TexGenInfo, kTexGenCount> texGens;
  TexStageInfo stageTI;
  bool filtersResolved = true;
  int32_t lastStage = 0;
  int32_t texGenCount = 1;
  Color emmisive{0.0f, 0.0f, 0.0f, 1.0f};
  Color ambient{1.0f, 1.0f, 1.0f, 1.0f};
  Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Color forcedDiffuse{0.0f, 0.0f, 0.0f, 0.0f};
  Color specular{0.0f, 0.0f, 0.0f, 1.0f};
  Color treeColorization{0.0f, 0.0f, 0.0f, 1.0f};
  Color plantWind{0.0f, 0.0f, 0.3f, 0.99f};
  float specularPower = 0.0f;
  Ref<CustomData> customData;
  // Lit on the processor (ground clutter).
  bool softwareLighting = false;

 private:
  friend class TexMaterialBank;
  // The last reference went: cached, or deleted for an unnamed or "$" name.
  void OnUsedZero() const override;
  // Each stage reset for its index: what StartStages leaves.
  static std::array<TexStageInfo, kStageCount> StartingStages() {
    std::array<TexStageInfo, kStageCount> started;
    for (int i = 1; i < kStageCount; ++i)
      started[static_cast<size_t>(i)].texGen = i < kTexGenCount ? i : kTexGenCount - 1;
    return started;
  }
  void StartStages();
  // By name: "#" names from "CfgMaterials" at once, others by their file.
  void LoadByName();
  void RequestFile();
  void LoadLocked();
  void SetSurface(const RString& surfaceName);
  LSError SerializeStages(ParamArchive& archive);
  // lastStage, texGenCount and filtersResolved from the stages read.
  void FinishStages();
  void SetNextPass(const RString& passName);
  TexMaterial(const MaterialRequest& key, const MaterialRecordWalk& record,
              SerializeBinStream& stream, bool* refused, MaterialRecordMemo* memo);
  // A fresh material's stages and generators past the record's counts are
  // still as constructed, so they need no reset.
  bool LoadBin(SerializeBinStream& stream, MaterialRecordMemo* memo, bool fresh);
  bool LoadBinByFields(SerializeBinStream& stream, MaterialRecordMemo* memo, bool fresh);
  void SaveBin(SerializeBinStream& stream);
  void LoadRecordHead(QIStream& in, int32_t version);
  void LoadRecordSurface(QIStream& in, MaterialRecordMemo* memo);
  void TakeRecordSurface(std::string_view bytes, MaterialRecordMemo* memo);
  // A record of the current versions lying whole in the stream's current
  // piece, read in one walk; false (the stream untouched) for any other.
  bool LoadRecordInPiece(SerializeBinStream& stream, MaterialRecordMemo* memo, bool fresh);
  void FinishRecord(int32_t version, int32_t stageTotal, int32_t texGenTotal, bool fresh);

  // Under the bank's lock: how often the bank handed the material out again
  // after its last reference went and before that release took the lock.
  int32_t revivals_ = 0;
};

// The program-wide material bank: a map of tracked links by (name, type)
// and a cache of unused materials ("Materials", 1288 bytes each). Models load
// on worker threads too, so one lock guards the map and the cache; it is
// never held while a material is read.
class TexMaterialBank final : public MemoryFreeOnDemandHelper {
 public:
  TexMaterialBank();
  ~TexMaterialBank() override;
  TexMaterialBank(const TexMaterialBank&) = delete;
  TexMaterialBank& operator=(const TexMaterialBank&) = delete;

  // The material of the key, revived from the cache or made.
  Ref<TexMaterial> Request(const MaterialRequest& key);
  // By a name as data spells it (lower-cased here), of the normal type.
  Ref<TexMaterial> Request(const char* name) {
    return Request(MaterialRequest(LowerName(name).c_str()));
  }
  // The material of the same name derived for the type.
  Ref<TexMaterial> NewDerived(TexMaterial& material, const Ref<TexMaterialType>& type);
  // The material of a model's record: one the bank has skips the record;
  // else a new one is read from it (falling back to its name).
  // `refused` (may be null) tells whether the record could not be read, so
  // the stream is no longer in step. The memo (may be null) is the one of
  // the file the records are read from.
  Ref<TexMaterial> NewFromStream(const char* name, SerializeBinStream& stream, const char* tag,
                                 bool* refused = nullptr, MaterialRecordMemo* memo = nullptr);
  // The material "CfgTextureToMaterial" gives the texture; null when none
  // does or no "CfgMaterials" exists.
  Ref<TexMaterial> LoadTextureToMaterial(const Texture* texture);

  // Every live material of the bank, in no particular order.
  template <class Visit>
  void ForEach(Visit&& visit) {
    for (const Ref<TexMaterial>& material : Live()) visit(*material);
  }
  size_t CachedCount() const;
  bool IsCached(const TexMaterial& material) const;

  // Free on demand.
  size_t FreeOneItem() override;
  size_t FreeAll() override;
  float Priority() const override { return 0.005f; }
  void GetName(RString& out) const override { out = "Materials"; }
  size_t MemoryControlled() const override;
  size_t MemoryControlledRecent() const override;
  void OnFrame() override;

  static std::string LowerName(const char* name);

 private:
  friend class TexMaterial;
  struct Entry {
    InternedString name;
    Ref<TexMaterialType> type;
    LLink<TexMaterial> link;
  };
  // Under the lock: the live material of the key, or null.
  TexMaterial* FindLocked(const MaterialRequest& key) const;
  // Under the lock: takes a found material for a caller.
  Ref<TexMaterial> TakeLocked(TexMaterial& material);
  // Enters a made material unless another thread entered one of the same
  // key first; answers the entered one.
  Ref<TexMaterial> Enter(std::unique_ptr<TexMaterial> made);
  void AddLinkLocked(TexMaterial& material);
  void RemoveLinkLocked(const TexMaterial& material);
  // The last reference of a material went.
  void Unused(TexMaterial& material);
  std::vector<Ref<TexMaterial>> Live();
  static uint32_t Hash(const char* text);

  mutable std::mutex lock_;
  std::vector<std::vector<Entry>> buckets_;
  int32_t entries_ = 0;
  FramedIdleList<TexMaterial> cache_{0};
};

TexMaterialBank& GetMaterialBank();
