// Applying a parsed material file to its material.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "materials/material.h"
#include "materials/material_class.h"
#include "materials/material_file_keys.h"
#include "materials/material_file_source.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

// The codes a class row's Type() is matched against in LoadParameterText. kFilePointer has no case
// there, so a pointer row takes nothing from a file.
enum : int32_t {
  kFileFloat = 1,
  kFileVector = 4,
  kFileMatrix = 5,
  kFileColor = 7,
  kFileInteger = 8,
  kFileTexture = 9,
  kFileBool = 10,
  kFileString = 11,
  kFilePointer = 12,
  kFileResource = 15,
};

struct FileTextureOption {
  std::string_view word;
  uint32_t flags;
};
// Bits are OR-ed together, so "clamp" (0x600) equals "clampu" and "clampv" given together.
constexpr FileTextureOption kFileTextureOptions[] = {
    {"alpha", 0x1},    {"cube", 0x20},    {"nomipmap", 0x80},  {"clamp", 0x600},
    {"clampu", 0x200}, {"clampv", 0x400}, {"nofilter", 0x800}, {"noresize", 0x1000},
};

struct FilePassWord {
  const char* word;
  uint16_t bit;
};
// These words take a pass away: LoadOption clears the bit of a word that is present and sets the
// bit of one that is absent.
constexpr FilePassWord kFilePassWords[] = {
    {"noambient", 0x10}, {"nolight", 0x40}, {"noenvironment", 0x80}};

const std::string& FileDefaultOf(const MaterialVarDef& row) {
  // Static because the result is a reference; a local empty string would be gone before the caller
  // reads it.
  static const std::string kEmpty;
  return row.DefaultText() != nullptr ? *row.DefaultText() : kEmpty;
}

// The text read as the var would read it.
MaterialSource::MatSrcVar FileTextVar(const std::string& text) {
  MaterialSource::MatSrcVar var(0, std::string_view());
  var.text = text;
  return var;
}

// A null row or an unlisted word gives false; callers use the value only after true.
bool FileChoiceOf(const MaterialVarDef* row, std::string_view word, int32_t& value) {
  return row != nullptr && row->FindChoice(word, value);
}

// The var's key in the class's table: the one the reader resolved when it
// is this class's, else found by name. A source bound to the class itself
// holds keys of that class's table only, taken as they are.
const MaterialFileKey* KeyOf(const MaterialSource::MatSrcVar& var,
                             const MaterialClass& materialClass, const MaterialFileKeys& keys,
                             bool boundToClass) {
  // An option key belongs to no row, so it needs only a real option. A row key is taken only when
  // the class holds the very same definition at that row: a key for row 3 must match Parameter(3)
  // by pointer, or the name lookup decides.
  const MaterialFileKey* const key = var.key;
  if (key != nullptr &&
      (boundToClass || (key->definition != nullptr &&
                        (key->row < 0 ? key->option != MaterialOption::kNone
                                      : materialClass.Parameter(static_cast<uint32_t>(key->row)) ==
                                            key->definition))))
    return key;
  return keys.Find(var.name);
}

}  // namespace

// A literal var serves as both value and text. A bound one registers its source first and then
// takes the row's default as its constant, except a texture, whose source goes into its own
// record.
void Material::LoadParameter(uint32_t index, const MaterialVarDef& row,
                             const MaterialSource::MatSrcVar& var, bool takeNames) {
  const int32_t type = row.Type();
  const bool bound = var.source != nullptr;
  if (!bound || type == kFileTexture) {
    LoadParameterText(index, type, var, var, takeNames);
    return;
  }
  SetParamSource(index, type, var.source);
  // A bound value reads the row's default text; only then is a var made
  // for it (on this branch alone: an optional one would be cleared on
  // every call).
  LoadParameterText(index, type, var, FileTextVar(FileDefaultOf(row)), takeNames);
}

// The source, choice and texture names come from var, the constant's characters from text; the two
// differ only for a bound var that is not a texture.
void Material::LoadParameterText(uint32_t index, int32_t type, const MaterialSource::MatSrcVar& var,
                                 const MaterialSource::MatSrcVar& text, bool takeNames) {
  const bool bound = var.source != nullptr;
  switch (type) {
    case kFileBool:
      SetParamBool(index, text.ToBool() ? 1 : 0);
      break;
    case kFileString:
      SetParamString(index, text.text.c_str());
      break;
    case kFileResource:
      SetParamResource(index, ResourceName::FromName(text.text.c_str()));
      break;
    case kFileFloat:
      // A named choice wins over the text, but only for a literal: a choice of value 2 stores 2.0
      // whatever its word reads as. A bound var stores the row's default.
      SetParamFloat(index, !bound && var.choice != nullptr ? static_cast<float>(var.choice->value)
                                                           : text.ToFloat());
      break;
    case kFileInteger:
      // A bound integer keeps the file's own text as its constant.
      SetParamInt(index, !bound && var.choice != nullptr ? var.choice->value : var.ToInt());
      break;
    case kFileVector:
    case kFileColor: {
      // Components the text doesn't give keep (0, 0, 0, 1), so two floats 0.5 and 0.25 become
      // (0.5, 0.25, 0, 1).
      float value[4];
      text.ToVector(value);
      // A colour's choice fills all four components, alpha included: value 1 gives (1, 1, 1, 1).
      if (type == kFileColor && !bound && var.choice != nullptr)
        std::fill(value, value + 4, static_cast<float>(var.choice->value));
      SetParamVector(index, value);
      break;
    }
    case kFileMatrix:
      // A bound matrix gets no constant; only the source set in LoadParameter stands.
      if (!bound) {
        float value[16];
        var.ToMatrix(value);
        SetParamMatrix(index, value);
      }
      break;
    case kFileTexture: {
      // Names, words and rate exist only in the texture class, so a var reaching a texture row
      // must have been made as one.
      const auto* const texture = static_cast<const MaterialSource::MatSrcVarTexture*>(&var);
      // Without names no record is made, and the var's options, rate and source are dropped with
      // them.
      if (texture->names.empty()) break;
      // Each word held once: the options of the words on the line.
      uint32_t options = 0;
      // Unknown words add nothing; "cube" with "clampu" gives 0x20 | 0x200 = 0x220.
      for (const std::pmr::string& word : texture->words)
        for (const FileTextureOption& option : kFileTextureOptions)
          if (word == option.word) options |= option.flags;
      const auto count = static_cast<uint32_t>(texture->names.size());
      // The caller holds the source as its own to change when it hands the
      // names over: moving them out of the var is sound.
      MaterialValue* const record =
          takeNames
              ? PutTextureNames(index, texture->names.data(),
                                const_cast<ResourceName*>(texture->names.data()), count, options)
              : SetParamTextureNames(index, texture->names.data(), count, options);
      if (record == nullptr) break;
      if (record->kind != 15 && record->kind != 16) record->loadFlags |= kLoadFromFile;
      // Stored in hundredths of a frame per second: 12 becomes 1200. Clamping comes before the
      // cast because a float outside the 16-bit range has no defined conversion; negative rates
      // become 0.
      const float rate = std::clamp(texture->rate * 100.0f, 0.0f, 65535.0f);
      record->rate = static_cast<uint16_t>(rate);
      record->source = texture->source;
      break;
    }
    default:
      break;
  }
}

void Material::LoadOption(MaterialOption option, const MaterialVarDef& row,
                          const MaterialSource::MatSrcVar& var) {
  int32_t value = 0;
  const auto setFlag = [&](uint32_t flag) {
    flags_ = var.ToBool() ? flags_ | flag : flags_ & ~flag;
  };
  switch (option) {
    case MaterialOption::kCastShadow:
      setFlag(kMatCastShadow);
      break;
    case MaterialOption::kReceiveShadow:
      setFlag(kMatReceiveShadow);
      break;
    case MaterialOption::kMirror:
      setFlag(kMatMirror);
      break;
    case MaterialOption::kDistance:
      SetDistance(var.ToInt());
      break;
    case MaterialOption::kSort:
      // An unlisted word falls back to group 0 instead of keeping the current one.
      SetSortGroup(FileChoiceOf(&row, var.text, value) ? value : 0);
      break;
    case MaterialOption::kSortBias:
      SetSortBias(var.ToInt());
      break;
    case MaterialOption::kCull:
      // Any text other than these two leaves the flag as it was.
      if (var.text == "none") flags_ &= ~kMatSingleSided;
      if (var.text == "ccw") flags_ |= kMatSingleSided;
      break;
    case MaterialOption::kPassMask: {
      // Only type 13 vars carry a word list; this test is what makes the cast below valid.
      if (var.type != 13) break;
      const auto& words = static_cast<const MaterialSource::MatSrcVarFlags&>(var);
      // With only "noambient" listed, 0x10 is cleared while 0x40 and 0x80 are set; the mask's
      // other bits stay.
      uint16_t mask = passMask_;
      for (const FilePassWord& pass : kFilePassWords)
        mask = words.HasWord(pass.word) ? mask & ~pass.bit : mask | pass.bit;
      passMask_ = mask;
      break;
    }
    case MaterialOption::kSurfParm: {
      if (var.type != 13) break;
      const auto& words = static_cast<const MaterialSource::MatSrcVarFlags&>(var);
      // Words only add bits, and unlisted ones are skipped.
      for (const std::pmr::string& word : words.words)
        if (FileChoiceOf(&row, word, value)) surfaceFlags_ |= static_cast<uint32_t>(value);
      break;
    }
    case MaterialOption::kPhysMaterial:
      // The choice's low byte replaces the top byte of the surface flags: 0x12 over 0x00000003
      // gives 0x12000003. An unlisted word changes nothing.
      if (FileChoiceOf(&row, var.text, value))
        surfaceFlags_ =
            (surfaceFlags_ & 0x00FFFFFFu) | ((static_cast<uint32_t>(value) & 0xFF) << 24);
      break;
    case MaterialOption::kNone:
      break;
  }
}

void Material::LoadModifiers(const MaterialSource& source) {
  std::vector<MaterialModifier> modifiers;
  modifiers.reserve(source.Modifiers().size());
  for (const MaterialSource::Modifier& parsed : source.Modifiers()) {
    MaterialModifier modifier;
    modifier.kind = parsed.kind;
    // Kinds 1 to 3 count as vertex modifiers, every other kind as a texture coordinate one.
    flags_ |= parsed.kind >= 1 && parsed.kind <= 3 ? kMatVertexModifiers : kMatTexCoordModifiers;
    // Values past the fourth are ignored.
    const size_t count = std::min<size_t>(parsed.values.size(), 4);
    for (size_t i = 0; i < count; ++i) {
      const MaterialSource::MatSrcVar& value = parsed.values[i];
      modifier.present[i] = true;
      modifier.values[i].source = value.source;
      modifier.values[i].value = value.source == nullptr ? value.ToFloat() : 0.0f;
    }
    // A scale about the origin needs no centre.
    const auto zero = [&](int i) {
      // An absent or bound value is not zero here: a bound one has 0 only as a placeholder and its
      // source may supply something else.
      return modifier.present[i] && modifier.values[i].source == nullptr &&
             modifier.values[i].value == 0.0f;
    };
    // Kind 6 becomes 7 and 10 becomes 11 when the first two values are literal zeros.
    if ((modifier.kind == 6 || modifier.kind == 10) && zero(0) && zero(1)) ++modifier.kind;
    modifiers.push_back(modifier);
  }
  SetModifiers(std::move(modifiers));
}

void Material::LoadClassVars(const MaterialSource& source, const MaterialClass& materialClass,
                             bool takeNames) {
  const MaterialFileKeys& keys = materialClass.FileKeys();
  const bool boundToClass = source.Class() == &materialClass;
  // Each var's key once: the row keys tell how many records the load makes
  // (bar a texture without names or a bound matrix), so they come packed.
  constexpr size_t kUsualVars = 64;
  // Up to 64 keys stay on the stack; a larger source uses the vector instead.
  const MaterialFileKey* usual[kUsualVars];
  std::vector<const MaterialFileKey*> many;
  const std::pmr::vector<MaterialSource::VarPtr>& vars = source.Vars();
  if (vars.size() > kUsualVars) many.resize(vars.size());
  const MaterialFileKey** const found = vars.size() > kUsualVars ? many.data() : usual;
  uint32_t rows = 0;
  for (size_t i = 0; i < vars.size(); ++i) {
    found[i] = KeyOf(*vars[i], materialClass, keys, boundToClass);
    // Option keys and unknown names make no record: three row keys, one option and one unknown
    // name reserve 3.
    rows += found[i] != nullptr && found[i]->row >= 0 ? 1 : 0;
  }
  values_->ReserveRecords(rows);
  for (size_t i = 0; i < vars.size(); ++i) {
    const MaterialFileKey* const key = found[i];
    if (key == nullptr) continue;
    if (key->row >= 0)
      LoadParameter(static_cast<uint32_t>(key->row), *key->definition, *vars[i], takeNames);
    else
      LoadOption(key->option, *key->definition, *vars[i]);
  }
}

// Without a class there are no rows to fill, so only options the system knows are applied; without
// a system nothing is.
void Material::LoadCommonVars(const MaterialSource& source) {
  for (const MaterialSource::VarPtr& var : source.Vars()) {
    const MaterialVarDef* const option =
        system_ != nullptr ? system_->FindCommonParameter(var->name.c_str()) : nullptr;
    if (option != nullptr) LoadOption(MaterialOptionOf(option->Name()), *option, *var);
  }
}

bool Material::LoadFromSource(const MaterialSource& source) {
  return LoadFrom(source, false);
}

// Texture names are moved out of the source, so it should not be applied again; LoadFromSource
// leaves them in place.
bool Material::TakeFromSource(MaterialSource& source) {
  return LoadFrom(source, true);
}

bool Material::LoadFrom(const MaterialSource& source, bool takeNames) {
  Material& owner = Master();
  // Declared outside the condition so that the lock lasts until return. The load changes the
  // master's state, not that of the material it was called on.
  std::unique_lock<std::recursive_mutex> hold;
  if (owner.system_ != nullptr) hold = std::unique_lock(owner.system_->Lock());
  // A material in use gives its textures back and takes them again after.
  const int32_t uses = owner.UseCount();
  if (uses > 0) {
    // Dropping to one use first makes the single ReleaseUse the last one. With 3 uses: add -2,
    // release to 0, and after loading acquire to 1 and add 2.
    owner.AddUses(1 - uses);
    owner.ReleaseUse();
  }
  MaterialClass* const materialClass = owner.class_;
  if (materialClass != nullptr)
    owner.ResetValues(materialClass->ParameterCount());
  else
    owner.ClearValues();
  // Settings are reset before the file's options are applied, since several options only add to or
  // adjust the current flags.
  owner.ResetSettings();
  owner.flags_ &= ~kMatPrepared;

  if (materialClass != nullptr)
    owner.LoadClassVars(source, *materialClass, takeNames);
  else
    owner.LoadCommonVars(source);
  owner.LoadModifiers(source);
  // Runs after the values, options and modifiers are all in, and before the uses are taken again.
  owner.Prepare();
  if (uses > 0) {
    owner.AcquireUse();
    owner.AddUses(uses - 1);
  }
  return true;
}

}  // namespace zrn
