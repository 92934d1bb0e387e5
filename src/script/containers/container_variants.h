#pragma once
// The native container instantiations: every script array, set and map is
// one of 48 native classes, chosen by how its elements are stored. Several
// script types share one instantiation (array<bool> and array<int>, arrays of
// any two plain classes); the script class keeps the type text written in
// the script.

#include <cstdint>
#include <optional>

namespace zrn {

class Class;
class ScriptContext;
class VarType;

// How an element, key or value is stored, in the order of the name table.
enum class ElementVariant : uint8_t {
  kFloat,
  kInt,  // int and bool
  kString,
  kClass,    // a class without the managed flag: a bare pointer
  kManaged,  // a class with the managed flag: a weak reference
  kTypename,
  kVector,
};
inline constexpr int32_t kElementVariants = 7;

enum class ContainerKind : uint8_t { kArray, kSet, kMap };

inline constexpr int32_t kContainerInstantiations = 48;
inline constexpr int32_t kFirstSetInstantiation = 7;
inline constexpr int32_t kFirstMapInstantiation = 13;

// Bytes of an instance's native part, before any script members.
inline constexpr uint32_t kGenericContainerNativeSize = 32;
inline constexpr uint32_t kArrayNativeSize = 56;  // arrays and sets
inline constexpr uint32_t kMapNativeSize = 64;

// The script name of instantiation index ("array<float>" ... "map<typename,vector>").
const char* ContainerClassName(int32_t index);

// The variant a script type is stored as; none for void, func and the like.
// A class is Managed exactly when it carries the managed flag.
std::optional<ElementVariant> ElementVariantOf(const VarType* type);

// The instantiation index for a container of element (arrays, sets) or of
// element keys and value values (maps); -1 when there is none: an element
// type without a variant, a set of vectors, a map keyed by floats or vectors.
int32_t ContainerInstantiation(ContainerKind kind, const VarType* element,
                               const VarType* value = nullptr);
// The same from the variants.
int32_t ContainerInstantiation(ContainerKind kind, ElementVariant element,
                               ElementVariant value = ElementVariant::kInt);

// The class that some module declared under the exact name of instantiation
// index, in the current script context; null before any module used that
// type text, for an index outside 0..47 and without a context.
Class* FindBuiltinContainerClass(int32_t index);

// The container class of a written name ("array<Action>", "array<Class>",
// "map<string,int>") in the context: the one a module already used, else
// made from the generic class of its kind and registered, as a script's
// first use of that type text would, so native code can hand scripts a
// container no script named yet. Null for a name that is no container of
// types the context knows.
Class* MakeBuiltinContainerClass(ScriptContext& context, const char* name);
// The same for instantiation index's own name in the current context;
// null for an index outside 0..47 and without a context.
Class* MakeBuiltinContainerClass(int32_t index);

}  // namespace zrn
