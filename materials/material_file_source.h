#pragma once
// What a material file says, gathered before it is applied: its keys with
// their texts or script sources in order of first appearance, the word
// lists of flag keys, the names, options and rate of texture keys, and the
// modifier lines in file order. Applying it fills the target material
// (Material::LoadFromSource).
//
// A key is one variable however often it repeats; its word list holds each
// word once and at most kMaxWords of them.
//
// The variables, with their texts, word lists and texture names, live in
// the source's own pool (room for a usual file inside the source, the heap
// past it), so reading a file makes no allocation per key; a var handed out
// stays valid until the source is bound again or cleared, and a var replaced
// by one of another kind, or a text replaced, keeps its room until then (a
// file holds a bounded number of lines). A var made apart (a modifier's
// value, a copy) takes the heap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/resource_name_ref.h"

namespace zrn {

class CInputStream;
class IMaterialSystem;
class Material;
class MaterialClass;
struct MaterialFileKey;
struct PropertyChoice;
struct ValueSource;

// Whether the choice is named so; the first letters tell most apart before
// the texts are compared whole.
bool IsChoiceNamed(const PropertyChoice& choice, std::string_view name);

class MaterialSource {
 public:
  static constexpr size_t kMaxWords = 32;

  // A var's texts and lists take their room from the allocator it is made
  // with: the source's pool for its own vars, the heap by default.
  using Allocator = std::pmr::polymorphic_allocator<std::byte>;

  class MatSrcVar {
   public:
    MatSrcVar(int32_t type, std::string_view name, Allocator allocator = {})
        : type(type), name(name, allocator), text(allocator) {}
    virtual ~MatSrcVar() = default;

    bool ToBool() const { return text == "true"; }
    float ToFloat() const;
    int32_t ToInt() const;
    // Up to four floats over (0, 0, 0, 1).
    void ToVector(float (&out)[4]) const;
    // Up to sixteen floats over the identity.
    void ToMatrix(float (&out)[16]) const;

    int32_t type;
    const ValueSource* source = nullptr;  // null: the text is literal
    std::pmr::string name;
    std::pmr::string text;
    const PropertyChoice* choice = nullptr;
    // The key of the bound class's table the reader resolved; null when
    // the var was made otherwise.
    const MaterialFileKey* key = nullptr;
  };

  class MatSrcVarFlags : public MatSrcVar {
   public:
    MatSrcVarFlags(int32_t type, std::string_view name, Allocator allocator = {})
        : MatSrcVar(type, name, allocator), words(allocator) {}
    // False, unchanged, when the list is full; a word already held is kept once.
    bool AddWord(std::string_view word);
    bool HasWord(std::string_view word) const;
    std::pmr::vector<std::pmr::string> words;
  };

  class MatSrcVarTexture final : public MatSrcVarFlags {
   public:
    MatSrcVarTexture(int32_t type, std::string_view name, Allocator allocator = {})
        : MatSrcVarFlags(type, name, allocator), names(allocator) {}
    std::pmr::vector<ResourceName> names;
    float rate = 0.0f;  // whole frames per second; 0: not animated
  };

  struct Modifier {
    int32_t kind = 0;
    std::vector<MatSrcVar> values;
  };

  // Ends a var made in the pool: the pool keeps its memory.
  struct PooledVarEnd {
    void operator()(MatSrcVar* var) const { var->~MatSrcVar(); }
  };
  using VarPtr = std::unique_ptr<MatSrcVar, PooledVarEnd>;

  MaterialSource() = default;
  virtual ~MaterialSource();
  MaterialSource(const MaterialSource&) = delete;
  MaterialSource& operator=(const MaterialSource&) = delete;

  // Type 9 a texture variable, 13 a flags variable, any other a plain one,
  // made in the source's pool (the pointer ends it but frees nothing).
  virtual VarPtr CreateVar(int32_t type, std::string_view name);

  // Reads a material file into this source and applies it at its closing
  // brace; the material named by the resource name, with the reference its
  // lookup or creation gave it, or null when the file yields none.
  Material* Parse(IMaterialSystem& system, ResourceName name, CInputStream& stream);

  // Forgets every variable and modifier and records the target.
  void Bind(ResourceName name, Material* material, MaterialClass* materialClass);
  // Fills the bound target; false without one. A source read by
  // ParseMaterialFile is discarded after its one apply: its texture names
  // move into the material.
  bool Apply();

  int32_t FindVar(std::string_view name) const;
  MatSrcVar& AddVar(int32_t type, std::string_view name);
  // Finds or adds; clears the source; a non-empty text replaces the old
  // one; the choice of that name among the choices given, or none.
  MatSrcVar& SetVarText(int32_t type, std::string_view name, std::string_view text,
                        const std::vector<PropertyChoice>* choices);
  MatSrcVar& SetVarSource(int32_t type, std::string_view name, const ValueSource* source);
  MatSrcVarFlags& GetFlagsVar(std::string_view name);
  MatSrcVarTexture& GetTextureVar(std::string_view name);
  void ClearVars();
  void AddModifier(int32_t kind, std::vector<MatSrcVar> values);

  const ResourceName& Name() const { return name_; }
  Material* Target() const { return target_; }
  MaterialClass* Class() const { return class_; }
  const std::pmr::vector<VarPtr>& Vars() const { return vars_; }
  const std::vector<Modifier>& Modifiers() const { return modifiers_; }

 private:
  // The vars of a usual file with their texts, words and names.
  static constexpr size_t kPoolBytes = 4096;

  template <typename Var>
  VarPtr MakeInPool(int32_t type, std::string_view name);
  friend Material* ParseMaterialFile(IMaterialSystem& system, ResourceName name,
                                     CInputStream& stream);

  ResourceName name_;
  alignas(std::max_align_t) std::byte poolBytes_[kPoolBytes];
  std::pmr::monotonic_buffer_resource pool_{poolBytes_, sizeof poolBytes_};
  std::pmr::vector<VarPtr> vars_{&pool_};
  Material* target_ = nullptr;
  MaterialClass* class_ = nullptr;
  std::vector<Modifier> modifiers_;
  bool handsOverNames_ = false;
};

}  // namespace zrn
