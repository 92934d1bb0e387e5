#pragma once
// One material: a name, a material class, one value per row of the class's
// parameter table, and the options every material has (shadow and mirror
// flags, culling, sort group and bias, pass mask, surface flags, distance).
//
// A value is a constant or bound to a script source read each time it is
// asked for. Clones made per creation flags share their master's class and
// value table, hold a reference to the master and count uses on it. After
// Prepare every value of the master lives in one block; a setter that adds
// a value later keeps it apart until the next Prepare.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "core/zrn/resource_name_ref.h"
#include "materials/material_file_keys.h"
#include "materials/material_file_source.h"
#include "materials/material_source.h"
#include "resources/material_link.h"
#include "resources/textures/zrn_texture.h"

namespace zrn {

class IMaterialSystem;
class MaterialClass;
class MaterialVarDef;

// Material flags.
inline constexpr uint32_t kMatCastShadow = 0x1;
inline constexpr uint32_t kMatReceiveShadow = 0x2;
inline constexpr uint32_t kMatMirror = 0x10;
inline constexpr uint32_t kMatUsesRenderView = 0x100;
inline constexpr uint32_t kMatUsesRenderTarget = 0x200;
inline constexpr uint32_t kMatUsesNearestCube = 0x400;
inline constexpr uint32_t kMatTexCoordModifiers = 0x800;
inline constexpr uint32_t kMatVertexModifiers = 0x1000;
inline constexpr uint32_t kMatRaiseSortGroup = 0x2000;
inline constexpr uint32_t kMatSingleSided = 0x10000;
inline constexpr uint32_t kMatDepthWrite = 0x20000;
inline constexpr uint32_t kMatDepthTest = 0x40000;
inline constexpr uint32_t kMatAlphaTest = 0x80000;
inline constexpr uint32_t kMatConstant = 0x200000;
inline constexpr uint32_t kMatPrepared = 0x40000000;
inline constexpr uint32_t kMatTexturesReady = 0x80000000;

// Texture load flags.
inline constexpr uint32_t kLoadNoMipmap = 0x80;
inline constexpr uint32_t kLoadCube = 0x880;
inline constexpr uint32_t kLoadKind10 = 0x800;
inline constexpr uint32_t kLoadNoResize = 0x4000;
inline constexpr uint32_t kLoadSrgb = 0x8000;
inline constexpr uint32_t kLoadClampU = 0x80000;
inline constexpr uint32_t kLoadClampV = 0x100000;
inline constexpr uint32_t kLoadNoFilter = 0x200000;
inline constexpr uint32_t kLoadSpecial = 0x400000;
inline constexpr uint32_t kLoadBorrowed = 0x1000000;
inline constexpr uint32_t kLoadFromFile = 0x20000000;

// Option flags of texture names.
inline constexpr uint32_t kOptionAlpha = 0x1;
inline constexpr uint32_t kOptionCube = 0x20;
inline constexpr uint32_t kOptionNoMipmap = 0x80;
inline constexpr uint32_t kOptionClampU = 0x200;
inline constexpr uint32_t kOptionClampV = 0x400;
inline constexpr uint32_t kOptionNoFilter = 0x800;
inline constexpr uint32_t kOptionNoResize = 0x1000;
inline constexpr uint32_t kOptionSrgb = 0x2000;
inline constexpr uint32_t kOptionBorrowed = 0x80000000;

// Parameter type codes.
enum MaterialType : int32_t {
  kTypeFloat = 1,
  kTypeVector2 = 2,
  kTypeVector3 = 3,
  kTypeVector4 = 4,
  kTypeMatrix = 5,
  kTypeMatrix34 = 6,
  kTypeColor = 7,
  kTypeInt = 8,
  kTypeTexture = 9,
  kTypeBool = 10,
  kTypeString = 11,
  kTypePointer = 12,
  kTypeFlags = 13,
  kTypeResource = 15,
};

struct TextureEntry {
  Texture* texture = nullptr;  // counted unless the record borrows it
  ResourceName name;
};

// A texture value's entries, contiguous: the first inside the record, as
// most values name one texture; a second moves them all to the heap.
class TextureEntryList {
 public:
  TextureEntryList() = default;
  TextureEntryList(const TextureEntryList&) = default;
  TextureEntryList& operator=(const TextureEntryList&) = default;
  // A list moved from is empty, as a moved vector is: its texture pointers
  // are not left behind to be dropped twice.
  TextureEntryList(TextureEntryList&& other) noexcept
      : first_(std::exchange(other.first_, TextureEntry{})),
        heap_(std::move(other.heap_)),
        size_(std::exchange(other.size_, 0)) {
    other.heap_.clear();
  }
  TextureEntryList& operator=(TextureEntryList&& other) noexcept {
    if (this != &other) {
      first_ = std::exchange(other.first_, TextureEntry{});
      heap_ = std::move(other.heap_);
      other.heap_.clear();
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  TextureEntry* data() { return heap_.empty() ? &first_ : heap_.data(); }
  const TextureEntry* data() const { return heap_.empty() ? &first_ : heap_.data(); }
  TextureEntry* begin() { return data(); }
  TextureEntry* end() { return data() + size_; }
  const TextureEntry* begin() const { return data(); }
  const TextureEntry* end() const { return data() + size_; }
  TextureEntry& operator[](size_t i) { return data()[i]; }
  const TextureEntry& operator[](size_t i) const { return data()[i]; }
  TextureEntry& front() { return data()[0]; }
  const TextureEntry& front() const { return data()[0]; }

  void clear() {
    first_ = TextureEntry{};
    heap_.clear();
    size_ = 0;
  }
  void push_back(TextureEntry entry) {
    if (size_ == 0) {
      first_ = std::move(entry);
    } else {
      if (heap_.empty()) heap_.push_back(std::exchange(first_, TextureEntry{}));
      heap_.push_back(std::move(entry));
    }
    ++size_;
  }
  void assign(size_t count, const TextureEntry& entry) {
    clear();
    for (size_t i = 0; i < count; ++i) push_back(entry);
  }

 private:
  TextureEntry first_;
  std::vector<TextureEntry> heap_;  // every entry once there are two
  uint32_t size_ = 0;
};

// One set parameter.
struct MaterialValue {
  const ValueSource* source = nullptr;
  int32_t type = 0;
  float numbers[16] = {};  // float, vector, colour, matrix
  int32_t integer = 0;     // int, flags
  uint8_t boolean = 0;
  const void* pointer = nullptr;
  std::shared_ptr<const std::string> text;  // shared between packed copies
  ResourceName resource;
  // Textures.
  TextureEntryList entries;
  uint16_t rate = 0;  // frames per second times 100
  uint32_t loadFlags = 0;
  int32_t kind = 0;

  void DropTextures();
};

// A texture-coordinate or vertex modifier: its kind and up to four values,
// each a constant or bound to a source.
struct ModifierValue {
  const ValueSource* source = nullptr;
  float value = 0.0f;
};
struct MaterialModifier {
  int32_t kind = 0;
  bool present[4] = {};
  ModifierValue values[4];
};

// The values and modifiers of a master and its clones.
struct MaterialValueTable {
  MaterialValueTable() = default;
  MaterialValueTable(const MaterialValueTable&) = delete;
  MaterialValueTable& operator=(const MaterialValueTable&) = delete;

  // The slots of a usual class lie within the table, so that a table and
  // its slot array are one allocation; a larger class's slots lie apart.
  static constexpr size_t kInlineSlots = 24;
  alignas(MaterialValue*) std::byte slotRoom[kInlineSlots * sizeof(MaterialValue*)];
  std::pmr::monotonic_buffer_resource slotPool{slotRoom, sizeof slotRoom};
  std::pmr::vector<MaterialValue*> slots{&slotPool};
  std::vector<MaterialModifier> modifiers;
  // Records made since the last Prepare, and the packed block. New records
  // take the block's unused entries first (blockCount of blockCapacity in
  // use), the loose list after.
  std::vector<std::unique_ptr<MaterialValue>> loose;
  std::unique_ptr<MaterialValue[]> block;
  uint32_t blockCount = 0;
  uint32_t blockCapacity = 0;

  ~MaterialValueTable();
  void Clear();
  // A block for the next count records, when there is none yet: a load that
  // knows how many it makes builds them packed.
  void ReserveRecords(uint32_t count);
  // The record for a slot that has none.
  MaterialValue& NewRecord();
  // Moves every record into one block.
  void Pack();
};

class Material : public MaterialHandle {
 public:
  // The registry hash is the one the system's name table files the name
  // under (HashNameNoCase), kept so that unregistering does not hash again.
  Material(IMaterialSystem* system, ResourceName name, uint32_t registryHash = 0);

  // ---- identity ----
  const ResourceName& GetName() const { return name_; }
  const char* NameText() const { return ResourceNameRef::GetName(name_.Get()); }
  uint32_t RegistryHash() const { return registryHash_; }
  const char* ShortName() const;
  MaterialClass* GetClass() const { return class_; }
  IMaterialSystem* System() const { return system_; }
  uint32_t CreationFlags() const { return creationFlags_; }
  Material* Parent() const { return parent_; }
  Material* NextClone() const { return nextClone_; }
  // The master of a clone; the material itself otherwise.
  Material& Master() { return parent_ != nullptr ? *parent_ : *this; }
  const Material& Master() const { return parent_ != nullptr ? *parent_ : *this; }

  // ---- options ----
  uint32_t GetFlags() const { return flags_; }
  uint32_t Flags() const override { return flags_; }
  void SurfaceValues(uint32_t (&values)[2]) const override {
    values[0] = surfaceFlags_;
    values[1] = 0;
  }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint32_t SurfaceFlags() const { return surfaceFlags_; }
  void SetSurfaceFlags(uint32_t flags) { surfaceFlags_ = flags; }
  uint16_t PassMask() const { return passMask_; }
  void SetPassMask(uint16_t mask) { passMask_ = mask; }
  int32_t SortGroup() const { return sortGroup_; }
  void SetSortGroup(int32_t group) { sortGroup_ = group; }
  int16_t SortBias() const { return sortBias_; }
  void SetSortBias(int32_t bias);
  uint16_t SortKey() const { return sortKey_; }
  void SetSortKey(uint16_t key) { sortKey_ = key; }
  int32_t Distance() const { return distance_; }
  void SetDistance(int32_t distance) { distance_ = distance; }
  uint32_t ParamCount() const { return static_cast<uint32_t>(values_->slots.size()); }
  const MaterialValue* Value(uint32_t index) const {
    return index < values_->slots.size() ? values_->slots[index] : nullptr;
  }
  bool HasValues() const;
  const std::vector<MaterialModifier>& Modifiers() const { return values_->modifiers; }
  uint32_t ModifierCount() const { return static_cast<uint32_t>(values_->modifiers.size()); }
  // Replaces the modifiers (shared with the clones); unprepares the material.
  void SetModifiers(std::vector<MaterialModifier> modifiers);
  // The first two rows of the texture-coordinate transform of each set
  // (applied to (u, v, 0, 1)): the set's modifiers combined in file order,
  // so the last acts first; the identity rows for a set without any.
  void BuildTexCoordMatrices(float (&set0)[8], float (&set1)[8]) const;
  // Replaces the values, settings and modifiers of the master with what a
  // material file said; a material in use keeps its use count and reloads
  // its textures. Answers true.
  bool LoadFromSource(const MaterialSource& source);
  // As LoadFromSource, for a source applied once and then discarded: its
  // texture names move into the material rather than being shared with it.
  bool TakeFromSource(MaterialSource& source);
  // Bytes of the packed block; 0 before Prepare.
  uint32_t PackedSize() const { return packedSize_; }

  // ---- class and values ----
  bool SetClass(MaterialClass* materialClass);
  // Inline: repeated setting of an unchanged value (tree wind, character
  // parameters every frame) stays a compare.
  void SetParamFloat(uint32_t index, float value) {
    if (index < slotCount_ && slotData_[index] != nullptr) {
      float& stored = slotData_[index]->numbers[0];
      // Equal, or either is NaN: no write.
      if (stored == value || stored != stored || value != value) return;
      stored = value;
      return;
    }
    AddParamFloat(index, value);
  }
  void SetParamInt(uint32_t index, int32_t value);
  void SetParamBool(uint32_t index, uint8_t value);
  void SetParamPointer(uint32_t index, const void* value);
  void SetParamVector(uint32_t index, const float (&value)[4]);
  void SetParamMatrix(uint32_t index, const float (&value)[16]);
  void SetParamString(uint32_t index, const char* text);
  void SetParamResource(uint32_t index, ResourceName name);
  void SetParamTexture(uint32_t index, Texture* texture, uint32_t flags);
  MaterialValue* SetParamTextureNames(uint32_t index, const ResourceName* names, uint32_t count,
                                      uint32_t options);
  void SetParamSource(uint32_t index, int32_t type, const ValueSource* source);
  void SetParamDefault(uint32_t index);

  float GetParamFloat(uint32_t index, float fallback) const;
  int32_t GetParamInt(uint32_t index, int32_t fallback) const;
  uint8_t GetParamBool(uint32_t index) const;
  const void* GetParamPointer(uint32_t index) const;
  ResourceName GetParamResource(uint32_t index) const;
  void GetParamColor(float (&out)[4], uint32_t index, const float (&fallback)[4]) const;
  void GetParamVector(float (&out)[4], uint32_t index) const;
  void GetParamMatrix(float (&out)[16], uint32_t index) const;
  const float* GetParamFloatArray(uint32_t index) const;
  // The entry to bind: animated entries by source, rate or the first.
  const TextureEntry* GetParamTexture(uint32_t index, const MaterialDrawObject* object,
                                      Texture* cube);

  void CopyValuesTo(Material& target) const;
  void BlendInto(Material& target, const Material& other, float t) const;
  int32_t CompareParam(const Material& other, uint32_t index) const;
  void CopySettingsTo(Material& target) const;

  // ---- use and readiness ----
  int32_t AcquireUse() override;
  int32_t ReleaseUse() override;
  int32_t UseCount() const override;
  bool IsReady();
  bool IsTextureParamReady(uint32_t index) const;

  // ---- preparation ----
  void Prepare();
  void UpdateFromClass();
  Material* Clone(uint32_t creationFlags);
  void ClearValues();
  void ResetSettings();
  void AllocValues(uint32_t count);
  // AllocValues, emptying the table in place when no clone shares it and
  // it has count slots already: a reload keeps its table.
  void ResetValues(uint32_t count);
  void FreeValue(uint32_t index);

  // ---- drawing ----
  void BindTextureSampler(int32_t context, uint32_t slot, uint32_t index) const;
  static void BindKindSampler(IMaterialSystem& system, int32_t context, uint32_t slot,
                              int32_t kind);

  // The material system at its shutdown: no further call into it.
  void DetachFromSystem() { system_ = nullptr; }

 protected:
  ~Material() override;

 private:
  // Clears the records of a table this material owns, keeping the table.
  void DropValues();
  MaterialValue& Record(uint32_t index, int32_t type);
  void AddParamFloat(uint32_t index, float value);
  // Installs the value table; the slot array of a table never moves.
  void SetTable(std::shared_ptr<MaterialValueTable> table);
  // Caches where the table's slots are.
  void ReadSlots();
  const MaterialValue* ReadRecord(uint32_t index) const { return Value(index); }
  // Where a bound value is read; null: the constant.
  const void* SourceStorage(const MaterialValue& value) const;
  const void* ResolveSource(const ValueSource* source) const;
  // A modifier's value: its source's current one, else its constant; 0
  // when missing.
  float ModifierNumber(const MaterialModifier& modifier, int position) const;
  // takeNames: a texture var's names move into the material (the source
  // is the caller's to change, and discarded after).
  void LoadParameter(uint32_t index, const MaterialVarDef& row,
                     const MaterialSource::MatSrcVar& var, bool takeNames);
  // The value of a var of that type, read from text (the var's own, or the
  // row's default for a bound one).
  void LoadParameterText(uint32_t index, int32_t type, const MaterialSource::MatSrcVar& var,
                         const MaterialSource::MatSrcVar& text, bool takeNames);
  void LoadOption(MaterialOption option, const MaterialVarDef& row,
                  const MaterialSource::MatSrcVar& var);
  // The vars of a source onto a material with a class, and without one.
  void LoadClassVars(const MaterialSource& source, const MaterialClass& materialClass,
                     bool takeNames);
  bool LoadFrom(const MaterialSource& source, bool takeNames);
  // SetParamTextureNames, moving the names out of taken when it is given
  // (taken then is names).
  MaterialValue* PutTextureNames(uint32_t index, const ResourceName* names, ResourceName* taken,
                                 uint32_t count, uint32_t options);
  void LoadCommonVars(const MaterialSource& source);
  void LoadModifiers(const MaterialSource& source);
  void LoadTextures();
  void DropLoadedTextures();
  bool BoundToMember() const;

  IMaterialSystem* system_;
  MaterialClass* class_ = nullptr;
  std::shared_ptr<MaterialValueTable> values_;
  MaterialValue* const* slotData_ = nullptr;
  uint32_t slotCount_ = 0;
  uint32_t packedSize_ = 0;
  uint16_t passMask_ = 0xFFFF;
  uint32_t flags_ = 0x70000;
  uint32_t surfaceFlags_ = 0;
  int32_t readyFrame_ = -1;
  int32_t sortGroup_ = 0;
  int16_t sortBias_ = 0;
  uint16_t sortKey_ = 0;
  uint32_t creationFlags_ = 0;
  ResourceName name_;
  uint32_t registryHash_ = 0;
  int32_t distance_ = 0x7FFFFFFF;
  Material* nextClone_ = nullptr;
  Material* parent_ = nullptr;
};

// The index and type of the named row of the material's class, for the
// types scripts and the world set by name: float (1), vector (4), colour
// (7) and int (8). False for a material without class, a row of another
// type or a name the class lacks.
bool FindMaterialParam(const Material& material, const char* name, int32_t& index, int32_t& type);

}  // namespace zrn
