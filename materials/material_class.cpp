/*
 * Holds the behaviour material classes share: adding parameter rows, finding where a bound value
 * is read and picking the addressing state of a texture. Rows go in during construction, and
 * FileKeys later builds its look-up from them. While drawing, BindObject notes the current object
 * and ResolveVariable reads that object's script variables, so the bind has to come first. The
 * addressing states are shared by all classes.
 */
#include "materials/material_class.h"

#include <array>
#include <atomic>

#include "materials/material.h"
#include "materials/material_file_keys.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

// The four address states texture values choose by their clamp bits,
// refreshed from the renderer whenever a class is constructed.
std::array<std::atomic<uint32_t>, 4> gSamplerStates{};

// Without a renderer the states keep what they had, which is zero until a class is constructed
// with one present.
void RefreshSamplerStates(const IMaterialSystem& system) {
  const MaterialRenderer* const renderer = system.Renderer();
  if (renderer == nullptr) return;
  // The index is the clamp bits themselves, so the order is fixed: bits 2 (clamp V only) must land
  // on kClampV.
  gSamplerStates[0] = renderer->AddressState(AddressMode::kWrap);
  gSamplerStates[1] = renderer->AddressState(AddressMode::kClampU);
  gSamplerStates[2] = renderer->AddressState(AddressMode::kClampV);
  gSamplerStates[3] = renderer->AddressState(AddressMode::kClamp);
}

// What an unresolvable bound value reads, by reference and value kind.
const float kOnes[4] = {1, 1, 1, 1};
const float kZeros[16] = {};
const float kOne = 1.0f;
const int32_t kMinusOne = -1;
const float* const kZeroVectorReference = kZeros;

// A vector that is not a reference gets the address of a pointer to the zeros, one step more than
// the float and integer cases, because its storage holds a pointer.
const void* DefaultFor(const ValueSource& source) {
  const uint32_t kind = source.ValueKind();
  if ((source.flags & ValueSource::kReference) != 0) return kind == kSourceFloat ? kOnes : kZeros;
  if (kind == kSourceFloat) return &kOne;
  if (kind == kSourceVector) return &kZeroVectorReference;
  return &kMinusOne;
}

}  // namespace

MaterialClass::MaterialClass(IMaterialSystem& owner) : GenericClass(std::string()), owner_(owner) {
  RefreshSamplerStates(owner);
}

// Defined here because the unique_ptr member needs the full MaterialFileKeys type, which the
// header only declares.
MaterialClass::~MaterialClass() = default;

const MaterialFileKeys& MaterialClass::FileKeys() const {
  // The first call fixes the table, so it must come after the last AddParameter. Concurrent first
  // callers wait for one build.
  std::call_once(fileKeysMade_,
                 [this] { fileKeys_ = std::make_unique<const MaterialFileKeys>(owner_, this); });
  return *fileKeys_;
}

uint32_t MaterialClass::SamplerState(uint32_t clampBits) {
  // Relaxed is enough since each state is read alone. The mask keeps the index within the four
  // entries.
  return gSamplerStates[clampBits & 3].load(std::memory_order_relaxed);
}

int32_t MaterialClass::CompareMaterials(const Material& a, const Material& b) const {
  const uint32_t x = a.CreationFlags();
  const uint32_t y = b.CreationFlags();
  // Compared, not subtracted: for 0 and 0xFFFFFFFF this gives -1, where the wrapped difference
  // would be 1.
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool MaterialClass::AreTexturesReady(Material& material) const {
  bool ready = true;
  // The smaller count keeps the index valid in both the class's table and the material's values.
  const uint32_t count =
      ParameterCount() < material.ParamCount() ? ParameterCount() : material.ParamCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (Parameter(i)->Type() != kTypeTexture || material.Value(i) == nullptr) continue;
    // The call stands before && so that each texture is asked even after one was not ready.
    ready = material.IsTextureParamReady(i) && ready;
  }
  return ready;
}

uint32_t MaterialClass::AddParameter(MaterialVarDef&& row) {
  return static_cast<uint32_t>(AddVariable(std::move(row)));
}

const void* MaterialClass::ResolveVariable(const ValueSource& source) const {
  if ((source.flags & ValueSource::kMemberVariable) == 0) return source.storage;
  const ScriptInstanceView* const instance =
      currentObject_ != nullptr ? currentObject_->ScriptInstance() : nullptr;
  // The index is checked before VariableType uses it, and a variable of another type is never read
  // as the expected one.
  if (instance == nullptr || source.variableIndex < 0 ||
      source.variableIndex >= instance->VariableCount() ||
      instance->VariableType(source.variableIndex) != source.expectedType)
    return DefaultFor(source);
  const auto* const storage =
      static_cast<const uint32_t*>(instance->VariableStorage(source.variableIndex));
  if (storage == nullptr) return DefaultFor(source);
  // The offset counts 32-bit words, not bytes: a dataOffset of 2 reads 8 bytes in.
  return storage + source.dataOffset;
}

std::string_view ClassNameOf(const MaterialClass* materialClass) {
  if (materialClass == nullptr) return {};
  const char* name = nullptr;
  materialClass->GetClassName(name);
  return name != nullptr ? std::string_view(name) : std::string_view();
}

uint32_t AddSliderRow(MaterialClass& owner, const char* name, const char* range,
                      const char* defaultText, const char* tooltip, const char* widget) {
  return owner.AddParameter(
      MaterialVarDef(kTypeFloat, 0, name, 4, defaultText, widget, range, tooltip));
}

uint32_t AddColourRow(MaterialClass& owner, const char* name, const char* defaultText,
                      const char* tooltip) {
  return owner.AddParameter(
      MaterialVarDef(kTypeColor, 0, name, 3, defaultText, "color", nullptr, tooltip));
}

uint32_t AddCheckboxRow(MaterialClass& owner, const char* name, const char* defaultText,
                        const char* tooltip) {
  return owner.AddParameter(
      MaterialVarDef(kTypeBool, 0, name, 0, defaultText, "checkbox", nullptr, tooltip));
}

}  // namespace zrn
