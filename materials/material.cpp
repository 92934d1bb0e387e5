/*
 * Implements the engine's material: a set of typed parameter values, draw settings and texture
 * references whose meaning comes from a material class. Setters write records into a table that a
 * master shares with its clones, and Prepare lets the class fill in defaults, packs the records
 * and passes the result to the clones. The first use loads the textures and the last one drops
 * them. Getters prefer a bound source over the stored value, so a parameter may follow a live
 * variable. Creating a record clears the prepared flag, and Prepare must run again.
 */
#include "materials/material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "materials/material_class.h"
#include "materials/material_system.h"
#include "resources/resource_manager.h"
#include "resources/textures/texture_flags.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// The floats of a bound value's storage a read may take: a source that
// says how many its storage holds bounds the read.
uint32_t StoredFloats(const ValueSource& source, uint32_t wanted) {
  // A floatCount of 0 sets no bound and the wanted number is read; 3 floats stored with 4 wanted
  // gives 3.
  return source.floatCount != 0 ? std::min(source.floatCount, wanted) : wanted;
}

// NaN on either side counts as equal, so SetParamVector leaves such a component as it is.
bool SameFloat(float stored, float value) {
  return stored == value || std::isnan(stored) || std::isnan(value);
}

// Names beginning with '$' stand for textures that are not loaded by name: LoadTextures and
// DropLoadedTextures pass over them, and GetParamTexture can resolve them at draw time.
bool IsSpecial(const ResourceName& name) {
  const char* const text = name.Name();
  return text != nullptr && text[0] == '$';
}

// The fallback texture variable and the filter key of a texture kind.
struct KindRow {
  uint32_t fallback;
  int32_t filter;  // -1: none
};

// A negative kind has no filter, so BindKindSampler leaves the sampler alone. Kinds without a case
// of their own, such as 8, 9, 11 and 15, share the grey texture and filter 4.
KindRow KindOf(int32_t kind) {
  if (kind < 0) return {kMvGrayTexture, -1};
  switch (kind) {
    case 0:
      return {kMvDefAlbedoTex, 1};
    case 1:
      return {kMvDefAlbedoTex, 5};
    case 2:
    case 3:
      return {kMvDefNormalTex, 2};
    case 4:
      return {kMvDefSmdiTex, 6};
    case 5:
      return {kMvDefAmbShadTex, 5};
    case 6:
      return {kMvDefMacroTex, 5};
    case 7:
      return {kMvDefDetailTex, 4};
    case 10:
      return {kMvGrayTexture, 3};
    case 12:
      return {kMvGrayTexture, 7};
    case 13:
      return {kMvGrayTexture, 8};
    case 14:
      return {kMvGrayTexture, 9};
    default:
      return {kMvGrayTexture, 4};
  }
}

// By reference: comparing with it costs no count change. It has no count
// at all (an aliasing pointer without owner): the table is never written,
// lives as long as the process, and every material starts and ends on it,
// so handing it out costs no atomic operation.
const std::shared_ptr<MaterialValueTable>& EmptyTable() {
  // The use count of this pointer is 0, so code that asks whether a table is shared must compare
  // with EmptyTable first, as ResetValues does.
  static const std::shared_ptr<MaterialValueTable> empty(std::shared_ptr<void>(),
                                                         new MaterialValueTable());
  return empty;
}

// Sizes for the packedSize_ total only; nothing is allocated from them. A texture with one entry
// counts 40, one with three counts 40 + 4 + 48 = 92.
size_t RecordSize(int32_t type, size_t entries) {
  switch (type) {
    case kTypeFloat:
    case kTypeInt:
    case kTypeBool:
      return 16;
    case kTypeVector4:
    case kTypeColor:
      return 24;
    case kTypeMatrix:
      return 72;
    case kTypeTexture:
      return 40 + (entries > 1 ? 4 + 16 * entries : 0);
    default:
      return 16;
  }
}

}  // namespace

// The borrowed flag must still be the one the textures were stored under, so callers drop them
// before writing new load flags. Borrowed textures are forgotten without a Release. The names
// stay, which lets LoadTextures fill the entries again.
void MaterialValue::DropTextures() {
  for (TextureEntry& entry : entries) {
    if (entry.texture != nullptr && (loadFlags & kLoadBorrowed) == 0) entry.texture->Release();
    entry.texture = nullptr;
  }
}

MaterialValueTable::~MaterialValueTable() {
  Clear();
}

// The slot array keeps its size and place: clones sharing the table read
// its slots directly.
void MaterialValueTable::Clear() {
  // Textures are released first, while the slots still point at live records; after that the block
  // and the loose records that own them can go.
  for (MaterialValue*& value : slots) {
    if (value != nullptr) value->DropTextures();
    value = nullptr;
  }
  modifiers.clear();
  loose.clear();
  block.reset();
  blockCount = 0;
  blockCapacity = 0;
}

// Works once per table: with a block in place the call does nothing, since replacing it would
// leave the slots pointing at freed records. Records beyond the count are made one by one in
// loose.
void MaterialValueTable::ReserveRecords(uint32_t count) {
  if (block != nullptr || count == 0) return;
  // Default-initialised: every member has its initialiser, so the block
  // is not zeroed first.
  block.reset(new MaterialValue[count]);
  blockCount = 0;
  blockCapacity = count;
}

// A record keeps its address when others are added: the block never grows, and loose holds
// pointers, so only the pointers move when that vector does. References therefore stay good until
// Pack or Clear.
MaterialValue& MaterialValueTable::NewRecord() {
  if (blockCount < blockCapacity) return block[blockCount++];
  loose.push_back(std::make_unique<MaterialValue>());
  return *loose.back();
}

// Gathers the records into one block of exactly the needed size, in slot order. Each slot is
// redirected but the slot array stays where it is, so the slot pointers cached by clones remain
// right. References and pointers to the records themselves do not survive.
void MaterialValueTable::Pack() {
  uint32_t count = 0;
  for (const MaterialValue* value : slots) count += value != nullptr ? 1 : 0;
  // Every record made in the block, each still in a slot (a freed one leaves
  // its slot), no entry spare: packed already.
  if (loose.empty() && count == blockCount && blockCount == blockCapacity) return;
  std::unique_ptr<MaterialValue[]> packed(new MaterialValue[count]);
  uint32_t at = 0;
  for (MaterialValue*& value : slots) {
    if (value == nullptr) continue;
    packed[at] = std::move(*value);
    value = &packed[at++];
  }
  // The old records may be freed only now, after each has been moved out and its slot redirected.
  loose.clear();
  block = std::move(packed);
  blockCount = count;
  blockCapacity = count;
}

// The base is initialised before name_, so it reads the text before the name is moved from. The
// material starts on the shared empty table, and parameter setters do nothing until SetClass or
// AllocValues gives it slots.
Material::Material(IMaterialSystem* system, ResourceName name, uint32_t registryHash)
    : MaterialHandle(name.Name() != nullptr ? name.Name() : "", 0),
      system_(system),
      values_(EmptyTable()),
      name_(std::move(name)),
      registryHash_(registryHash) {
  ReadSlots();
}

// Changes of table go through here so that the cached slot pointer and count never describe the
// previous one.
void Material::SetTable(std::shared_ptr<MaterialValueTable> table) {
  values_ = std::move(table);
  ReadSlots();
}

// The cache holds the address of the vector's storage, so a table's slot array must not be resized
// once a material uses it. AllocValues sizes it before SetTable for that reason.
void Material::ReadSlots() {
  slotData_ = values_->slots.data();
  slotCount_ = static_cast<uint32_t>(values_->slots.size());
}

// A clone unlinks itself and gives back the reference Clone took on its parent; the shared records
// and the registry entry are left to the master. A master cannot get here while clones live, as
// each holds such a reference.
Material::~Material() {
  std::unique_lock<std::recursive_mutex> hold;
  if (system_ != nullptr) hold = std::unique_lock<std::recursive_mutex>(system_->Lock());
  if (class_ != nullptr && system_ != nullptr) class_->OnMaterialDestroyed(*this);
  if (parent_ != nullptr) {
    Material** link = &parent_->nextClone_;
    while (*link != nullptr && *link != this) link = &(*link)->nextClone_;
    if (*link == this) *link = nextClone_;
    Material* const parent = parent_;
    parent_ = nullptr;
    // The lock is given up before the Release, which may be the parent's last and run this
    // destructor again for the parent.
    hold = {};
    parent->Release();
    return;
  }
  // The records go now; the table itself with the material.
  DropValues();
  if (system_ != nullptr) system_->UnregisterMaterial(*this);
}

// For "a/b/c" the result is "c"; without a slash it is the whole name. It points into the name's
// own text, so it lives no longer than that.
const char* Material::ShortName() const {
  const char* const text = NameText();
  if (text == nullptr) return nullptr;
  const char* const slash = std::strrchr(text, '/');
  return slash != nullptr ? slash + 1 : text;
}

bool Material::HasValues() const {
  for (const MaterialValue* value : values_->slots)
    if (value != nullptr) return true;
  return false;
}

void Material::SetModifiers(std::vector<MaterialModifier> modifiers) {
  // The empty table is shared by all materials without values and must never be written, so the
  // material first gets a table of its own, with no slots.
  if (values_ == EmptyTable()) AllocValues(0);
  values_->modifiers = std::move(modifiers);
  flags_ &= ~kMatPrepared;
}

void Material::SetSortBias(int32_t bias) {
  // Out-of-range values are clamped, not wrapped: 300 becomes 127 and -200 becomes -128.
  sortBias_ = static_cast<int16_t>(std::clamp(bias, -128, 127));
}

// The clone shares this material's value table and is linked in directly behind it, under the
// system's lock because the destructor walks and edits the same list. The AddRef keeps the parent
// alive for as long as the clone exists and is matched in the clone's destructor.
Material* Material::Clone(uint32_t creationFlags) {
  std::unique_lock<std::recursive_mutex> hold;
  if (system_ != nullptr) hold = std::unique_lock<std::recursive_mutex>(system_->Lock());
  auto* const clone = new Material(system_, name_);
  CopySettingsTo(*clone);
  clone->class_ = class_;
  clone->nextClone_ = nextClone_;
  nextClone_ = clone;
  clone->parent_ = this;
  clone->creationFlags_ = creationFlags;
  AddRef();
  return clone;
}

// ---- class and values ----

bool Material::SetClass(MaterialClass* materialClass) {
  MaterialClass* const previous = class_;
  class_ = materialClass;
  if (materialClass == nullptr) return true;
  if (!materialClass->ValidateMaterial(*this)) return false;
  // Records are kept when one class replaces another with the same number of parameters; otherwise
  // the slots are made anew and empty. Passing null only detaches the class and leaves the values
  // alone.
  if (previous == nullptr || materialClass->ParameterCount() != ParamCount())
    AllocValues(materialClass->ParameterCount());
  return true;
}

void Material::ClearValues() {
  DropValues();
  // Already the empty table: no count changes hands.
  if (values_ != EmptyTable()) SetTable(EmptyTable());
}

// A clone must not clear the table, which belongs to its master and the other clones; it only
// forgets its packed size. The empty table is skipped because it is never written.
void Material::DropValues() {
  if (values_ != EmptyTable() && parent_ == nullptr) values_->Clear();
  packedSize_ = 0;
  flags_ &= ~kMatPrepared;
}

// On a master with clones, the old table is emptied in place, so the clones see empty slots at
// once. They move to the new table when the master is next prepared.
void Material::AllocValues(uint32_t count) {
  DropValues();
  auto table = std::make_shared<MaterialValueTable>();
  table->slots.assign(count, nullptr);
  SetTable(std::move(table));
}

// Reuses the present table when nobody else holds it and the slot count fits, which saves a new
// allocation of the slots. In the other cases, including the empty table and any clone, it falls
// back to AllocValues.
void Material::ResetValues(uint32_t count) {
  if (values_ == EmptyTable() || values_.use_count() != 1 || parent_ != nullptr ||
      values_->slots.size() != count) {
    AllocValues(count);
    return;
  }
  values_->Clear();
  packedSize_ = 0;
  flags_ &= ~kMatPrepared;
}

// The slot becomes empty but the record's place in the block is not handed out again; Pack notices
// the difference between used slots and blockCount and closes the gap.
void Material::FreeValue(uint32_t index) {
  if (index >= values_->slots.size() || values_->slots[index] == nullptr) return;
  values_->slots[index]->DropTextures();
  *values_->slots[index] = MaterialValue();
  values_->slots[index] = nullptr;
}

void Material::ResetSettings() {
  passMask_ = 0xFFFF;
  flags_ = 0x70000;
  surfaceFlags_ = 0;
  sortGroup_ = 0;
  sortBias_ = 0;
  // The largest 32-bit signed value, so a material whose distance was never set compares as
  // farthest.
  distance_ = 0x7FFFFFFF;
}

// Returns the slot's record, making one of the given type if there is none. An existing record
// keeps its type, whatever is asked for. The index must be below the slot count: callers test that
// first. A new record clears kMatPrepared because the packed block and its size no longer match.
MaterialValue& Material::Record(uint32_t index, int32_t type) {
  MaterialValue*& slot = values_->slots[index];
  if (slot == nullptr) {
    slot = &values_->NewRecord();
    slot->type = type;
    if (type == kTypeMatrix) {
      // The diagonal of a 4x4 matrix lies at 0, 5, 10 and 15, so a new matrix starts as identity
      // rather than zero.
      for (int i = 0; i < 4; ++i) slot->numbers[i * 5] = 1.0f;
    }
    flags_ &= ~kMatPrepared;
  }
  return *slot;
}

void Material::AddParamFloat(uint32_t index, float value) {
  if (index >= ParamCount()) return;
  Record(index, kTypeFloat).numbers[0] = value;
}

void Material::SetParamInt(uint32_t index, int32_t value) {
  if (index >= ParamCount()) return;
  if (const MaterialValue* const stored = values_->slots[index];
      stored != nullptr && stored->integer == value)
    return;
  Record(index, kTypeInt).integer = value;
}

void Material::SetParamBool(uint32_t index, uint8_t value) {
  if (index >= ParamCount()) return;
  if (const MaterialValue* const stored = values_->slots[index];
      stored != nullptr && stored->boolean == value)
    return;
  Record(index, kTypeBool).boolean = value;
}

void Material::SetParamPointer(uint32_t index, const void* value) {
  if (index >= ParamCount()) return;
  if (const MaterialValue* const stored = values_->slots[index];
      stored != nullptr && stored->pointer == value)
    return;
  Record(index, kTypePointer).pointer = value;
}

void Material::SetParamVector(uint32_t index, const float (&value)[4]) {
  if (index >= ParamCount()) return;
  if (MaterialValue* const stored = values_->slots[index]; stored != nullptr) {
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && SameFloat(stored->numbers[i], value[i]);
    if (same) return;
    // A NaN component never replaces a stored one, nor is a stored NaN replaced.
    for (int i = 0; i < 4; ++i)
      if (!SameFloat(stored->numbers[i], value[i])) stored->numbers[i] = value[i];
    return;
  }
  std::copy(value, value + 4, Record(index, kTypeVector4).numbers);
}

void Material::SetParamMatrix(uint32_t index, const float (&value)[16]) {
  if (index >= ParamCount()) return;
  MaterialValue& record = Record(index, kTypeMatrix);
  std::copy(value, value + 16, record.numbers);
}

// Null and empty text compare equal, so setting one over the other changes nothing. Stored strings
// are constant and may be shared, which is why a change makes a new string and does not edit the
// old one.
void Material::SetParamString(uint32_t index, const char* text) {
  if (index >= ParamCount()) return;
  const std::string wanted(text != nullptr ? text : "");
  if (MaterialValue* const stored = values_->slots[index]; stored != nullptr) {
    const std::string current = stored->text != nullptr ? *stored->text : std::string();
    if (current == wanted) return;
    stored->text = text != nullptr ? std::make_shared<const std::string>(wanted) : nullptr;
    return;
  }
  Record(index, kTypeString).text =
      text != nullptr ? std::make_shared<const std::string>(wanted) : nullptr;
}

void Material::SetParamResource(uint32_t index, ResourceName name) {
  if (index >= ParamCount()) return;
  if (MaterialValue* const stored = values_->slots[index]; stored != nullptr) {
    const ResourceNameRef* const a = stored->resource.Get();
    const ResourceNameRef* const b = name.Get();
    // Two references with the same id name the same resource even if the pointers differ; a null
    // name equals only another null.
    if (a == b || (a != nullptr && b != nullptr && a->Id() == b->Id())) return;
    stored->resource = std::move(name);
    return;
  }
  Record(index, kTypeResource).resource = std::move(name);
}

void Material::SetParamTexture(uint32_t index, Texture* texture, uint32_t flags) {
  if (index >= ParamCount()) return;
  const bool borrow = (flags & kOptionBorrowed) != 0;
  if (MaterialValue* const stored = values_->slots[index];
      stored != nullptr && !stored->entries.empty()) {
    TextureEntry& entry = stored->entries[0];
    if (entry.texture == texture) {
      if (texture != nullptr && !borrow && (stored->loadFlags & kLoadBorrowed) == 0)
        texture->Release();  // the caller's reference: the record already holds one
      return;
    }
    if (borrow || (stored->loadFlags & kLoadBorrowed) != 0) {
      entry.texture = texture;
      stored->loadFlags =
          borrow ? (stored->loadFlags | kLoadBorrowed) : (stored->loadFlags & ~kLoadBorrowed);
      return;
    }
    if (entry.texture != nullptr) entry.texture->Release();
    entry.texture = texture;
    // The name is cleared because the texture no longer comes from it. Without a name,
    // LoadTextures and DropLoadedTextures leave the entry alone.
    entry.name = ResourceName();
    return;
  }
  // A first texture takes its kind and sRGB marker from the class's parameter row; without a class
  // or row both are 0.
  MaterialValue& record = Record(index, kTypeTexture);
  const MaterialVarDef* const row = class_ != nullptr ? class_->Parameter(index) : nullptr;
  const uint32_t kind = row != nullptr ? row->TextureKind() : 0;
  record.kind = static_cast<int32_t>(kind & ~MaterialVarDef::kTextureMarker);
  record.loadFlags =
      ((kind & MaterialVarDef::kTextureMarker) != 0 ? kLoadSrgb : 0) | (borrow ? kLoadBorrowed : 0);
  record.entries.assign(1, TextureEntry{texture, ResourceName()});
}

MaterialValue* Material::SetParamTextureNames(uint32_t index, const ResourceName* names,
                                              uint32_t count, uint32_t options) {
  return PutTextureNames(index, names, nullptr, count, options);
}

// Stores names only; the textures come later, from LoadTextures or at draw time. With taken given,
// the names are moved out of that array instead of copied. The old textures are dropped before
// loadFlags changes, since the old flags say whether they were borrowed. The returned record stays
// valid until the table is packed or cleared.
MaterialValue* Material::PutTextureNames(uint32_t index, const ResourceName* names,
                                         ResourceName* taken, uint32_t count, uint32_t options) {
  if (index >= ParamCount()) return nullptr;
  MaterialValue& record = Record(index, kTypeTexture);
  record.DropTextures();
  record.entries.clear();
  const MaterialVarDef* const row = class_ != nullptr ? class_->Parameter(index) : nullptr;
  const uint32_t kind = row != nullptr ? row->TextureKind() : 0;
  record.kind = static_cast<int32_t>(kind & ~MaterialVarDef::kTextureMarker);
  if ((kind & MaterialVarDef::kTextureMarker) != 0) options |= kOptionSrgb;
  for (uint32_t i = 0; i < count; ++i) {
    // Each special name is looked up before it may be moved away. Its bits do two jobs: they mark
    // the material with what it depends on, and any of them makes the record kLoadSpecial below,
    // which sends GetParamTexture to the draw object.
    if (IsSpecial(names[i]) && system_ != nullptr) {
      const uint32_t special = system_->GetRenderTargetFlags(names[i]);
      options |= special & 0x700000;
      if (special == 0x100000) flags_ |= kMatUsesRenderView;
      if (special == 0x200000) flags_ |= kMatUsesRenderTarget;
      if (special == 0x400000) flags_ |= kMatUsesNearestCube;
    }
    record.entries.push_back(
        TextureEntry{nullptr, taken != nullptr ? std::move(taken[i]) : names[i]});
  }
  uint32_t load = (options & kOptionCube) != 0 ? kLoadCube : 0;
  if ((options & kOptionNoMipmap) != 0) load |= kLoadNoMipmap;
  if ((options & kOptionClampU) != 0) load |= kLoadClampU;
  if ((options & kOptionClampV) != 0) load |= kLoadClampV;
  if ((options & kOptionNoFilter) != 0) load |= kLoadNoFilter;
  if ((options & kOptionNoResize) != 0) load |= kLoadNoResize;
  if ((options & kOptionSrgb) != 0) load |= kLoadSrgb;
  if ((options & kOptionBorrowed) != 0) load |= kLoadBorrowed;
  if ((options & 0x700000) != 0) load |= kLoadSpecial;
  record.loadFlags = load;
  return &record;
}

// The type matters only when the slot is empty. The stored number stays in place beside the source
// and is used again whenever the source gives no storage.
void Material::SetParamSource(uint32_t index, int32_t type, const ValueSource* source) {
  if (index >= ParamCount()) return;
  Record(index, type).source = source;
}

// Does nothing for a row without default text, so the slot stays empty and getters return their
// fallback. Numeric types use the row's parsed value and are skipped when it is null; strings,
// resources and textures are made from the text. Types without a case, such as matrices, get no
// default.
void Material::SetParamDefault(uint32_t index) {
  if (class_ == nullptr || index >= ParamCount()) return;
  const MaterialVarDef* const row = class_->Parameter(index);
  if (row == nullptr || row->DefaultText() == nullptr || row->DefaultText()->empty()) return;
  const void* const value = row->DefaultValue();
  switch (row->Type()) {
    case kTypeFloat:
      if (value != nullptr) SetParamFloat(index, *static_cast<const float*>(value));
      break;
    case kTypeVector4:
    case kTypeColor:
      if (value != nullptr) {
        const auto* const v = static_cast<const float*>(value);
        SetParamVector(index, {v[0], v[1], v[2], v[3]});
      }
      break;
    case kTypeInt:
    case kTypeFlags:
      if (value != nullptr) SetParamInt(index, *static_cast<const int32_t*>(value));
      break;
    case kTypeBool:
      if (value != nullptr) SetParamBool(index, *static_cast<const uint8_t*>(value));
      break;
    case kTypeString:
      SetParamString(index, row->DefaultText()->c_str());
      break;
    case kTypeResource:
      SetParamResource(index, ResourceName::FromName(row->DefaultText()->c_str()));
      break;
    case kTypeTexture: {
      const ResourceName name = system_ != nullptr
                                    ? system_->MakeTextureName(row->DefaultText()->c_str())
                                    : ResourceName::FromName(row->DefaultText()->c_str());
      SetParamTextureNames(index, &name, 1, 0);
      break;
    }
    default:
      break;
  }
}

// ---- getters ----

const void* Material::SourceStorage(const MaterialValue& value) const {
  return ResolveSource(value.source);
}

// With a class, the class decides where the variable lives. Without one, only plain storage can be
// read: a member variable has no address of its own, so null is returned and the getter uses the
// stored number.
const void* Material::ResolveSource(const ValueSource* source) const {
  if (source == nullptr) return nullptr;
  if (class_ != nullptr) return class_->ResolveVariable(*source);
  return (source->flags & ValueSource::kMemberVariable) == 0 ? source->storage : nullptr;
}

float Material::GetParamFloat(uint32_t index, float fallback) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) return fallback;
  if (const void* const storage = SourceStorage(*value)) return *static_cast<const float*>(storage);
  return value->numbers[0];
}

int32_t Material::GetParamInt(uint32_t index, int32_t fallback) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) return fallback;
  if (const void* const storage = SourceStorage(*value))
    return *static_cast<const int32_t*>(storage);
  return value->integer;
}

uint8_t Material::GetParamBool(uint32_t index) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) return 0;
  if (const void* const storage = SourceStorage(*value))
    return *static_cast<const uint8_t*>(storage);
  return value->boolean;
}

const void* Material::GetParamPointer(uint32_t index) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) return nullptr;
  if (const void* const storage = SourceStorage(*value))
    return *static_cast<const void* const*>(storage);
  return value->pointer;
}

ResourceName Material::GetParamResource(uint32_t index) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) return {};
  // Text on the source wins over the stored name and is turned into a name on each call.
  if (value->source != nullptr && value->source->text != nullptr)
    return ResourceName::FromName(value->source->text);
  return value->resource;
}

// Four cases depend on the kind of source: a packed integer is split into bytes, one float fills
// all four channels, an array overwrites the fallback as far as it reaches, and a vector gets
// alpha 1. Other kinds give the fallback.
void Material::GetParamColor(float (&out)[4], uint32_t index, const float (&fallback)[4]) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) {
    std::copy(fallback, fallback + 4, out);
    return;
  }
  const void* const storage = SourceStorage(*value);
  if (storage == nullptr) {
    std::copy(value->numbers, value->numbers + 4, out);
    return;
  }
  const auto* const floats = static_cast<const float*>(storage);
  switch (value->source->ValueKind()) {
    case kSourcePackedInt: {
      const uint32_t packed = *static_cast<const uint32_t*>(storage);
      // The lowest byte is the first channel and 255 maps to about 1. For 0x80FF0000 the result is
      // 0, 0, 1 and roughly 0.502.
      for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((packed >> (8 * i)) & 0xFF) * 0.003921569f;
      break;
    }
    case kSourceFloat:
      std::fill(out, out + 4, floats[0]);
      break;
    case kSourceFloatArray:
      std::copy(fallback, fallback + 4, out);
      std::copy(floats, floats + StoredFloats(*value->source, 4), out);
      break;
    case kSourceVector:
      out[0] = floats[0], out[1] = floats[1], out[2] = floats[2], out[3] = 1.0f;
      break;
    default:
      std::copy(fallback, fallback + 4, out);
  }
}

void Material::GetParamVector(float (&out)[4], uint32_t index) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) {
    std::fill(out, out + 4, 0.0f);
    return;
  }
  const void* const storage = SourceStorage(*value);
  if (storage == nullptr) {
    std::copy(value->numbers, value->numbers + 4, out);
    return;
  }
  const auto* const floats = static_cast<const float*>(storage);
  // Zeros go in first, so a source that declares two floats gives x, y, 0, 0; a vector source then
  // has its fourth component set to 1.
  std::fill(out, out + 4, 0.0f);
  std::copy(floats, floats + StoredFloats(*value->source, 4), out);
  if (value->source->ValueKind() == kSourceVector) out[3] = 1.0f;
}

void Material::GetParamMatrix(float (&out)[16], uint32_t index) const {
  const MaterialValue* const value = Value(index);
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float* from = value != nullptr ? value->numbers : kIdentity;
  uint32_t count = 16;
  if (value != nullptr) {
    if (const void* const storage = SourceStorage(*value)) {
      from = static_cast<const float*>(storage);
      count = StoredFloats(*value->source, 16);
    }
  }
  // Identity lies underneath, so a source with fewer than 16 floats still gives a usable matrix:
  // with 12, the last row stays 0, 0, 0, 1.
  std::copy(kIdentity, kIdentity + 16, out);
  std::copy(from, from + count, out);
}

// The pointer leads straight into the source's storage or the record, with no length. One into a
// record must not be kept across Prepare, which may move the records.
const float* Material::GetParamFloatArray(uint32_t index) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr) return nullptr;
  if (const void* const storage = SourceStorage(*value)) return static_cast<const float*>(storage);
  return value->numbers;
}

const TextureEntry* Material::GetParamTexture(uint32_t index, const MaterialDrawObject* object,
                                              Texture* cube) {
  MaterialValue* const value = index < ParamCount() ? values_->slots[index] : nullptr;
  if (value == nullptr || value->entries.empty()) return nullptr;
  const auto count = static_cast<int32_t>(value->entries.size());
  int32_t chosen = 0;
  if (count > 1) {
    if (const void* const storage = SourceStorage(*value)) {
      // Bounded on both sides: a negative source value takes the first entry.
      chosen = std::clamp(*static_cast<const int32_t*>(storage), 0, count - 1);
    } else if (object != nullptr) {
      // Without a source the entry follows the object's time. At time 1000 and rate 0.5 the frame
      // is 1000 * 0.01 * 0.5 = 5, and with 4 entries 5 % 4 picks entry 1. A negative time or rate
      // leaves a negative remainder, so -5 gives -1 and then 3.
      const double frames = std::trunc(static_cast<double>(object->Time()) * 0.01 * value->rate);
      chosen = static_cast<int32_t>(static_cast<int64_t>(frames) % count);
      if (chosen < 0) chosen += count;
    }
  }
  TextureEntry& entry = value->entries[static_cast<size_t>(chosen)];
  // A special name is resolved on every call because the target or cube depends on the object
  // being drawn. When neither fits, the grey texture is used.
  if ((value->loadFlags & kLoadSpecial) != 0 && entry.name.Get() != nullptr && system_ != nullptr) {
    Texture* found = nullptr;
    const uint32_t special = system_->GetRenderTargetFlags(entry.name);
    if (special == 0x400000 && (flags_ & kMatUsesNearestCube) != 0) {
      found = cube != nullptr ? cube : (object != nullptr ? object->NearestCube() : nullptr);
    } else if (special == 0x200000 && object != nullptr) {
      for (int32_t i = 0; i < 4; ++i) {
        if (system_->RenderTargetName(1 + static_cast<uint32_t>(i)).Get() == entry.name.Get() ||
            system_->RenderTargetName(1 + static_cast<uint32_t>(i)).Get()->Id() ==
                entry.name.Get()->Id())
          found = object->RenderTarget(i);
      }
    }
    if (found == nullptr) found = system_->VariableTexture(kMvGrayTexture);
    entry.texture = found;
  }
  return &entry;
}

// ---- copies and blends ----

void Material::CopyValuesTo(Material& target) const {
  for (uint32_t i = 0; i < ParamCount(); ++i) {
    const MaterialValue* const value = Value(i);
    if (value == nullptr) continue;
    switch (value->type) {
      case kTypeFloat:
        target.SetParamFloat(i, GetParamFloat(i, 0.0f));
        break;
      case kTypeVector4:
      case kTypeColor: {
        float v[4];
        GetParamVector(v, i);
        target.SetParamVector(i, v);
        break;
      }
      case kTypeInt:
      case kTypeFlags:
        target.SetParamInt(i, GetParamInt(i, 0));
        break;
      case kTypeBool:
        target.SetParamBool(i, GetParamBool(i));
        break;
      case kTypePointer:
        target.SetParamPointer(i, GetParamPointer(i));
        break;
      case kTypeTexture: {
        std::vector<ResourceName> names;
        for (const TextureEntry& entry : value->entries) names.push_back(entry.name);
        if (MaterialValue* const copied = target.SetParamTextureNames(
                i, names.data(), static_cast<uint32_t>(names.size()), 0))
          copied->loadFlags = value->loadFlags;
        break;
      }
      default:
        break;
    }
  }
}

// Parameters missing on either side are left untouched in the target, and the type comes from this
// material's record. Numbers are interpolated, with t = 0 giving this material and t = 1 the
// other.
void Material::BlendInto(Material& target, const Material& other, float t) const {
  const uint32_t count = std::min(ParamCount(), other.ParamCount());
  for (uint32_t i = 0; i < count; ++i) {
    const MaterialValue* const a = Value(i);
    const MaterialValue* const b = other.Value(i);
    if (a == nullptr || b == nullptr) continue;
    switch (a->type) {
      case kTypeFloat: {
        const float x = GetParamFloat(i, 0.0f);
        target.SetParamFloat(i, x + (other.GetParamFloat(i, 0.0f) - x) * t);
        break;
      }
      case kTypeVector4:
      case kTypeColor: {
        float x[4], y[4], out[4];
        GetParamVector(x, i);
        other.GetParamVector(y, i);
        for (int c = 0; c < 4; ++c) out[c] = x[c] + (y[c] - x[c]) * t;
        target.SetParamVector(i, out);
        break;
      }
      case kTypeInt: {
        const auto x = static_cast<float>(GetParamInt(i, 0));
        const auto y = static_cast<float>(other.GetParamInt(i, 0));
        // The result is cut towards zero, not rounded: halfway from 2 to 5 is 3.5 and gives 3.
        target.SetParamInt(i, static_cast<int32_t>(x + (y - x) * t));
        break;
      }
      case kTypeBool:
        // Values that cannot be mixed switch over; at exactly 0.5 this material's value still
        // holds.
        target.SetParamBool(i, t > 0.5f ? other.GetParamBool(i) : GetParamBool(i));
        break;
      case kTypePointer:
        target.SetParamPointer(i, t > 0.5f ? other.GetParamPointer(i) : GetParamPointer(i));
        break;
      default:
        break;
    }
  }
}

// Negative, zero or positive, as in strcmp. A missing value sorts before a present one and two
// missing ones are equal. Textures are ordered by the id of their first name only, with an unnamed
// one first. Types without a case count as equal.
int32_t Material::CompareParam(const Material& other, uint32_t index) const {
  const MaterialValue* const a = Value(index);
  const MaterialValue* const b = other.Value(index);
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  switch (a->type) {
    case kTypeFloat: {
      const float x = GetParamFloat(index, 0.0f);
      const float y = other.GetParamFloat(index, 0.0f);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case kTypeInt:
      return GetParamInt(index, 0) - other.GetParamInt(index, 0);
    case kTypeBool:
      return GetParamBool(index) - other.GetParamBool(index);
    case kTypeTexture: {
      if (a->entries.empty() || b->entries.empty())
        return static_cast<int32_t>(!a->entries.empty()) -
               static_cast<int32_t>(!b->entries.empty());
      const ResourceNameRef* const x = a->entries[0].name.Get();
      const ResourceNameRef* const y = b->entries[0].name.Get();
      if (x == y) return 0;
      if (x == nullptr || y == nullptr) return x == nullptr ? -1 : 1;
      return x->Id() < y->Id() ? -1 : (x->Id() > y->Id() ? 1 : 0);
    }
    default:
      return 0;
  }
}

// The table is shared, not copied, so a later write to a record shows in both materials. The
// class, the name and the clone links are not touched.
void Material::CopySettingsTo(Material& target) const {
  target.flags_ = flags_;
  target.surfaceFlags_ = surfaceFlags_;
  target.sortKey_ = sortKey_;
  target.distance_ = distance_;
  target.sortBias_ = sortBias_;
  target.sortGroup_ = sortGroup_;
  target.passMask_ = passMask_;
  target.SetTable(values_);
  target.packedSize_ = packedSize_;
}

// ---- use and readiness ----

int32_t Material::AcquireUse() {
  if (parent_ != nullptr) return parent_->AcquireUse();
  const int32_t uses = AddUses(1);
  if (uses == 1) {
    LoadTextures();
    if (class_ != nullptr) class_->OnMaterialAcquired(*this);
  }
  return uses;
}

int32_t Material::ReleaseUse() {
  if (parent_ != nullptr) return parent_->ReleaseUse();
  const int32_t uses = AddUses(-1);
  if (uses == 0) {
    // The ready flag falls first and the class is told while the textures are still there; then
    // they are dropped.
    flags_ &= ~kMatTexturesReady;
    if (class_ != nullptr) class_->OnMaterialReleased(*this);
    DropLoadedTextures();
  }
  return uses;
}

int32_t Material::UseCount() const {
  return parent_ != nullptr ? parent_->UseCount() : MaterialHandle::UseCount();
}

// Fills in each named texture that is not there yet, so it may be called again without loading
// anything twice. Special names are passed over, and kind 15 is loaded only when the system's
// creation flag is set.
void Material::LoadTextures() {
  if (class_ == nullptr || system_ == nullptr) return;
  const MaterialTextureLoader loader = system_->TextureLoader();
  for (uint32_t i = 0; i < ParamCount(); ++i) {
    MaterialValue* const value = values_->slots[i];
    const MaterialVarDef* const row = class_->Parameter(i);
    if (value == nullptr || row == nullptr || row->Type() != kTypeTexture) continue;
    if (value->kind == 15 && !system_->GetCreationFlag()) continue;
    for (TextureEntry& entry : value->entries) {
      if (entry.name.Get() == nullptr || IsSpecial(entry.name) || entry.texture != nullptr)
        continue;
      const uint32_t flags = value->loadFlags | (value->kind == 10 ? kLoadKind10 : 0);
      TextureRef loaded =
          loader != nullptr ? loader(entry.name.Name(), flags, value->kind) : TextureRef();
      if (!loaded) {
        EngineLog(kLogError, kMaterialLogChannel, "Can't load '%s' '%s', in material '%s'",
                  row->Name().c_str(), entry.name.Name(), NameText() != nullptr ? NameText() : "");
        // The fallback is shared rather than handed over, so the entry gets a reference of its own
        // and can be released like a loaded texture.
        loaded = TextureRef::Share(system_->VariableTexture(KindOf(value->kind).fallback));
      }
      if ((value->loadFlags & kLoadBorrowed) != 0) {
        entry.texture = loaded.Get();
      } else {
        // Detach passes the reference on to the entry, and DropLoadedTextures gives it back.
        entry.texture = loaded.Detach();
      }
    }
  }
}

void Material::DropLoadedTextures() {
  for (MaterialValue* value : values_->slots) {
    if (value == nullptr || value->type != kTypeTexture) continue;
    for (TextureEntry& entry : value->entries) {
      // Textures without a name were set directly and could not be loaded again, so they stay.
      if (entry.name.Get() == nullptr || IsSpecial(entry.name)) continue;
      if (entry.texture != nullptr && (value->loadFlags & kLoadBorrowed) == 0)
        entry.texture->Release();
      entry.texture = nullptr;
    }
  }
}

// Asks the class at most once per frame and keeps the answer in the master's flag, which its
// clones read too. A change later in the same frame shows only in the next one.
bool Material::IsReady() {
  Material& master = Master();
  if (master.system_ == nullptr) return true;
  const auto frame = static_cast<int32_t>(master.system_->FrameCounter());
  if (frame != master.readyFrame_) {
    master.readyFrame_ = frame;
    const bool ready = master.class_ == nullptr || master.class_->AreTexturesReady(master);
    master.flags_ =
        ready ? (master.flags_ | kMatTexturesReady) : (master.flags_ & ~kMatTexturesReady);
  }
  return (master.flags_ & kMatTexturesReady) != 0;
}

bool Material::IsTextureParamReady(uint32_t index) const {
  const MaterialValue* const value = Value(index);
  if (value == nullptr || system_ == nullptr) return true;
  // LoadTextures skips this kind under the same condition, so waiting for it would never end.
  if (value->kind == 15 && !system_->GetCreationFlag()) return true;
  for (const TextureEntry& entry : value->entries) {
    if (entry.texture == nullptr || IsSpecial(entry.name)) continue;
    // Touched first, so that a texture flushed to its placeholder loads again.
    if (entry.texture->LastUsedFrame() != CurrentResourceFrame()) entry.texture->Touch(0);
    if (entry.texture->HasFlags(TEXFLAG_ASYNC) && !entry.texture->HasFlags(TEXFLAG_LOADED))
      return false;
  }
  return true;
}

// ---- preparation ----

bool Material::BoundToMember() const {
  const auto member = [](const ValueSource* source) {
    return source != nullptr && (source->flags & ValueSource::kMemberVariable) != 0;
  };
  for (const MaterialValue* value : values_->slots)
    if (value != nullptr && member(value->source)) return true;
  for (const MaterialModifier& modifier : values_->modifiers)
    for (int i = 0; i < 4; ++i)
      if (modifier.present[i] && member(modifier.values[i].source)) return true;
  return false;
}

// The mirror rule comes second and overrides the raised sort group. FillDefaults runs before the
// constant flag is checked; a material that reads a member variable can change from object to
// object and so cannot stay constant.
void Material::UpdateFromClass() {
  if (class_ != nullptr) {
    if ((flags_ & kMatRaiseSortGroup) != 0 && sortGroup_ == 0) sortGroup_ = 1;
    if ((flags_ & kMatMirror) != 0) sortGroup_ = 5;
    class_->FillDefaults(*this);
  }
  if ((flags_ & kMatConstant) != 0 && BoundToMember()) flags_ &= ~kMatConstant;
}

// Brings the master and its clones up to date. The class runs first on the master and then on each
// clone, which has just received the master's settings and table. The prepared flag is tested only
// afterwards, because FillDefaults may add records and clear it.
void Material::Prepare() {
  Material& master = Master();
  master.UpdateFromClass();
  for (Material* clone = master.nextClone_; clone != nullptr; clone = clone->nextClone_) {
    master.CopySettingsTo(*clone);
    clone->UpdateFromClass();
  }
  if ((master.flags_ & kMatPrepared) != 0) return;
  uint32_t size = 0;
  if (master.HasValues() || !master.values_->modifiers.empty()) {
    // With 8-byte pointers, two slots holding a float and a vector come to 16 + 16 + 24 = 56
    // bytes. A modifier with two present values adds 40 + 32 = 72.
    size = static_cast<uint32_t>(master.values_->slots.size() * sizeof(void*));
    for (const MaterialValue* value : master.values_->slots)
      if (value != nullptr)
        size += static_cast<uint32_t>(RecordSize(value->type, value->entries.size()));
    // Each modifier: its kind and four value pointers, and each present
    // value {source, float}.
    for (const MaterialModifier& modifier : master.values_->modifiers) {
      size += 40;
      for (const bool present : modifier.present) size += present ? 16 : 0;
    }
    master.values_->Pack();
  }
  master.packedSize_ = size;
  master.flags_ |= kMatPrepared;
  for (Material* clone = master.nextClone_; clone != nullptr; clone = clone->nextClone_) {
    clone->SetTable(master.values_);
    clone->packedSize_ = size;
    clone->flags_ |= kMatPrepared;
  }
}

// ---- texture-coordinate transforms ----

namespace {

// An affine map of (u, v, w, 1): three rows of four.
struct Affine {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// The missing fourth row counts as 0, 0, 0, 1, which is why a's translation is added in the last
// column only. In a * b the coordinates go through b first.
Affine operator*(const Affine& a, const Affine& b) {
  Affine product;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = c == 3 ? a.m[r][3] : 0.0f;
      for (int k = 0; k < 3; ++k) sum += a.m[r][k] * b.m[k][c];
      product.m[r][c] = sum;
    }
  }
  return product;
}

Affine Translation(float u, float v) {
  Affine t;
  t.m[0][3] = u;
  t.m[1][3] = v;
  return t;
}

Affine Scale(float u, float v) {
  Affine s;
  s.m[0][0] = u;
  s.m[1][1] = v;
  return s;
}

Affine Rotation(float degrees) {
  // 0.0055555557 is 1/180, so this turns degrees into radians. At 90 degrees (1, 0) maps to (0,
  // 1).
  const float radians = degrees * (3.1415927f * 0.0055555557f);
  Affine r;
  r.m[0][0] = std::cos(radians), r.m[0][1] = -std::sin(radians);
  r.m[1][0] = std::sin(radians), r.m[1][1] = std::cos(radians);
  return r;
}

// Only the rows for u and v are written; the third row is dropped.
void WriteRows(const Affine& map, float (&out)[8]) {
  std::copy(map.m[0], map.m[0] + 4, out);
  std::copy(map.m[1], map.m[1] + 4, out + 4);
}

}  // namespace

// An absent value counts as 0, including for scales, and a bound source wins over the stored
// number.
float Material::ModifierNumber(const MaterialModifier& modifier, int position) const {
  if (!modifier.present[position]) return 0.0f;
  const ModifierValue& value = modifier.values[position];
  if (const void* const storage = ResolveSource(value.source))
    return *static_cast<const float*>(storage);
  return value.value;
}

// Builds one matrix for each of two coordinate sets from the modifiers, in list order. Since each
// new map is multiplied on the right, a later modifier acts on the coordinates first: a shift by
// 0.5 followed by a scale of 2 gives 2u + 0.5. Without modifiers both results are identity.
void Material::BuildTexCoordMatrices(float (&set0)[8], float (&set1)[8]) const {
  Affine sets[2];
  for (const MaterialModifier& modifier : values_->modifiers) {
    if (modifier.kind < 6 || modifier.kind > 13) continue;  // vertex modifiers
    const int set = modifier.kind >= 10 ? 1 : 0;
    // Kinds 10 to 13 repeat 6 to 9 for the second set, so kind 11 becomes 7, a plain scale.
    const int kind = modifier.kind - 4 * set;
    const auto k = [&](int position) { return ModifierNumber(modifier, position); };
    Affine map;
    switch (kind) {
      case 6:
        // Scales about the point (k0, k1): it is moved to the origin, scaled and moved back. With
        // centre 0.5 and scale 2, u = 1 becomes 0.5, then 1, then 1.5.
        map = Translation(k(0), k(1)) * Scale(k(2), k(3)) * Translation(-k(0), -k(1));
        break;
      case 7:
        map = Scale(k(2), k(3));
        break;
      case 8:
        map = Translation(k(0), k(1));
        break;
      case 9:
        // Rotates about (k1, k2) in the same way; here the angle comes first.
        map = Translation(k(1), k(2)) * Rotation(k(0)) * Translation(-k(1), -k(2));
        break;
    }
    sets[set] = sets[set] * map;
  }
  WriteRows(sets[0], set0);
  WriteRows(sets[1], set1);
}

// ---- drawing ----

void Material::BindTextureSampler(int32_t context, uint32_t slot, uint32_t index) const {
  MaterialRenderer* const renderer = system_ != nullptr ? system_->Renderer() : nullptr;
  if (renderer == nullptr) return;
  const MaterialValue* const value = Value(index);
  uint32_t state = MaterialClass::SamplerState(0);
  if (value != nullptr) {
    state = value->kind == 10
                ? renderer->KindTenAddressState()
                : MaterialClass::SamplerState(((value->loadFlags & kLoadClampU) != 0 ? 1 : 0) |
                                              ((value->loadFlags & kLoadClampV) != 0 ? 2 : 0));
  }
  // The state is set only when it differs from what the renderer already holds for the slot. A
  // missing value uses the state for no clamping; otherwise bit 1 clamps u and bit 2 clamps v.
  if (renderer->SamplerAddress(context, slot) != state)
    renderer->SetSamplerAddress(context, slot, state);
}

void Material::BindKindSampler(IMaterialSystem& system, int32_t context, uint32_t slot,
                               int32_t kind) {
  MaterialRenderer* const renderer = system.Renderer();
  const int32_t filter = KindOf(kind).filter;
  if (renderer == nullptr || filter < 0) return;
  const uint32_t key = system.FilterKey(static_cast<uint32_t>(filter));
  if (renderer->SamplerFilter(context, slot) != key) renderer->SetSamplerFilter(context, slot, key);
}

// Finds a numeric parameter by name. index and type are written only on success; unknown names and
// other types, such as textures or booleans, give false and leave them as they were.
bool FindMaterialParam(const Material& material, const char* name, int32_t& index, int32_t& type) {
  const MaterialClass* const materialClass = material.GetClass();
  if (materialClass == nullptr || name == nullptr) return false;
  const int32_t found = materialClass->FindParameterIndex(name);
  if (found < 0) return false;
  const int32_t rowType = materialClass->Parameter(static_cast<uint32_t>(found))->Type();
  if (rowType != kTypeFloat && rowType != kTypeVector4 && rowType != kTypeColor &&
      rowType != kTypeInt)
    return false;
  index = found;
  type = rowType;
  return true;
}

}  // namespace zrn
