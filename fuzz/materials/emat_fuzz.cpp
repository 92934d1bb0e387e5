// Reads arbitrary bytes as a material file into a material system with
// every built-in class registered, script values of each kind (globals and
// a class member) and the physics material constants, then checks what a
// parse may hold: the file's bounds on keys, modifiers, modifier values and
// words, and a returned material named by the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_file_source.h"
#include "materials/material_script_scope.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "src/physics/material_type_names.h"
#include "src/postprocess/post_process_manager.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"

namespace emat_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

// The script globals' storage. The scope's value sources hold these addresses, so the variables
// have to live as long as the scope does.
float gFloat = 0.5f;
float gVector[3] = {1, 2, 3};
float gFloats[4] = {1, 2, 3, 4};
int32_t gInt = 7;

// A script value together with the source it reads from. The ref points at a source by address, so
// a copy of a linked Named still points at the source of the one it was copied from.
struct Named {
  zrn::ValueSource source;
  zrn::ScriptValueRef ref;
};

// Leaves the ref's source null: the result is returned by value, so the address of its source is
// settled only once it sits in its final place. The Scope constructor links it there.
Named MakeGlobal(const char* name, int32_t type, bool array, int32_t elements, const void* at) {
  Named named;
  named.source.storage = at;
  named.ref = zrn::ScriptValueRef{name, type, array, elements, nullptr};
  return named;
}

class Scope final : public zrn::MaterialScriptScope {
 public:
  // gVectors is an array of one vector over the same three floats as gVector, so its element count
  // must stay 1; gFloats has four elements to match its storage.
  Scope()
      : values_{MakeGlobal("gFloat", zrn::ScriptValueRef::kFloat, false, 1, &gFloat),
                MakeGlobal("gVector", zrn::ScriptValueRef::kVector, false, 1, gVector),
                MakeGlobal("gFloats", zrn::ScriptValueRef::kFloat, true, 4, gFloats),
                MakeGlobal("gInt", zrn::ScriptValueRef::kInt, false, 1, &gInt),
                MakeGlobal("gVectors", zrn::ScriptValueRef::kVector, true, 1, gVector)} {
    // The array elements no longer move from here on, so their addresses can be taken.
    for (Named& named : values_) named.ref.source = &named.source;
    // Speed gets no storage address; it is marked as a member variable with index 0 instead.
    member_.source.flags = zrn::ValueSource::kMemberVariable;
    member_.source.variableIndex = 0;
    member_.ref =
        zrn::ScriptValueRef{"Speed", zrn::ScriptValueRef::kFloat, false, 1, &member_.source};
  }
  bool IsClass(std::string_view name) const override { return name == "Car"; }
  // Only the exact pair Car and Speed is found; other pairs give null.
  const zrn::ScriptValueRef* FindMember(std::string_view className,
                                        std::string_view member) const override {
    return className == "Car" && member == "Speed" ? &member_.ref : nullptr;
  }
  const zrn::ScriptValueRef* FindGlobal(std::string_view name) const override {
    for (const Named& named : values_)
      if (name == named.ref.name) return &named.ref;
    return nullptr;
  }

 private:
  Named values_[5];
  Named member_;
};

class TypeNames final : public zrn::MaterialTypeNames {
 public:
  // The constants cover a small value, the largest that fits a byte (255), one far beyond it
  // (4096) and a negative one, so the parser meets values in and out of a byte's range. An unknown
  // name returns false and leaves value untouched.
  bool Find(std::string_view name, int32_t& value) const override {
    if (name == "MATERIAL_WOOD")
      value = 3;
    else if (name == "MATERIAL_METAL")
      value = 255;
    else if (name == "MATERIAL_HUGE")
      value = 4096;
    else if (name == "MATERIAL_NEGATIVE")
      value = -1;
    else
      return false;
    return true;
  }
  void ForEachConstant(
      const std::function<void(const std::string&, int32_t)>& visit) const override {}
};

// Calls abort directly instead of using assert, so the checks also run in builds that define
// NDEBUG.
void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(emat_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  (void)previous;
  // Static because the installed pointers refer to these objects; they are constructed once and
  // installed anew for each input.
  static const Scope scope;
  static const TypeNames typeNames;
  zrn::InstallMaterialScriptScope(&scope);
  zrn::InstallMaterialTypeNames(&typeNames);

  // The post-process classes join the built-in rows once.
  static const bool postProcess = (zrn::InstallPostProcessManager(), true);
  (void)postProcess;
  // A fresh system for each input, declared before the source and the materials so that it
  // outlives their use below.
  zrn::IMaterialSystem system(nullptr, nullptr, false);
  zrn::RegisterBuiltInMaterialClasses(system);
  zrn::CBufferInputStream stream(data, size);
  zrn::MaterialSource source;
  zrn::Material* const material =
      source.Parse(system, zrn::ResourceName::FromName("fuzz/m.emat"), stream);
  // The limits are checked before looking at the returned material, so they must hold for a failed
  // parse as well.
  Check(source.Vars().size() <= zrn::MaterialFileLimits::kMaxKeys);
  Check(source.Modifiers().size() <= zrn::MaterialFileLimits::kMaxModifiers);
  for (const zrn::MaterialSource::Modifier& modifier : source.Modifiers())
    Check(modifier.values.size() <= 4);
  for (const auto& var : source.Vars()) {
    // The type number decides which casts are valid: 9 and 13 are both read as MatSrcVarFlags, and
    // only 9 also as MatSrcVarTexture. Other types are skipped before any cast.
    if (var->type != 9 && var->type != 13) continue;
    const auto& flags = static_cast<const zrn::MaterialSource::MatSrcVarFlags&>(*var);
    Check(flags.words.size() <= zrn::MaterialSource::kMaxWords);
    if (var->type == 9)
      Check(static_cast<const zrn::MaterialSource::MatSrcVarTexture&>(*var).names.size() <=
            zrn::MaterialFileLimits::kMaxTextureLineTokens);
  }
  if (material != nullptr) {
    // The material must carry the name passed to Parse, whatever the bytes say.
    Check(std::strcmp(material->NameText(), "fuzz/m.emat") == 0);
    // The sort bias must fit a signed byte, so 127 passes and 128 aborts.
    Check(material->SortBias() >= -128 && material->SortBias() <= 127);
    // Gives back the reference from Parse while the system still exists.
    material->Release();
  }
  // The same bytes through ParseMaterialFile, whose source hands its
  // texture names over to the material.
  zrn::CBufferInputStream again(data, size);
  zrn::Material* const handed =
      zrn::ParseMaterialFile(system, zrn::ResourceName::FromName("fuzz/n.emat"), again);
  // Null is a normal result for bytes that make no material.
  if (handed != nullptr) handed->Release();
  // Removes what this run installed, so neither pointer stays set between inputs.
  zrn::InstallMaterialScriptScope(nullptr);
  zrn::InstallMaterialTypeNames(nullptr);
  return 0;
}

}  // namespace emat_fuzz
