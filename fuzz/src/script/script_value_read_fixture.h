/*
 * Builds script classes and the variables declared with them, and takes back what reads put into
 * those variables. The constructor derives the classes, gets container classes from Container and
 * registers each top-level variable through Top. A caller reads into the entries of variables,
 * then calls Reset, which gathers the instances through Collect and CollectInstance before it lets
 * go of the values. The context, classes and variables outlive a round of reads, so Reset has to
 * run before the next one.
 */
#pragma once
// The declared types the script value readers are fuzzed with: a class with
// members of every kind, a class that refers to itself, static arrays,
// optionally a world object reference, and arrays, sets and maps of every
// element kind with an item form; the top-level variables read into, and a
// reset that releases whatever a read made.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/diagnostics.h"
#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn::fuzz_support {

class ScriptValueReadFixture {
 public:
  // Must stay ahead of leaf and node: members are initialised in declaration order, and Derive
  // uses the context.
  ScriptContext context{CreateStaticBuffer(1 << 18, false)};
  Class* leaf = Derive("Leaf");
  Class* node = Derive("Node");
  // A world object, when asked for: read as its network identity, which
  // names nothing here.
  Class* object = nullptr;
  // serializer_read_fuzz fills these in order from one stream, so the order of the Top calls
  // decides which bytes reach which variable. The constructor makes 26 entries, with Node first.
  std::vector<Variable*> variables;

  Class* Derive(const char* name) {
    return context.RootClass()->CreateDerivedClass(context, context.CanonicalName(name), 0);
  }

  void Add(Class& cls, VarType* type, uint16_t count, const char* name) {
    uint32_t flags = kVarMember;
    if (count > 1) flags |= kVarStaticArray;
    Variable* variable = context.NewVariable(type, flags, count, false, name);
    cls.AddVariable(static_cast<MemberVariable*>(variable));
  }

  Class* Container(ContainerKind kind, VarType* first, VarType* second = nullptr) {
    const int32_t index = ContainerInstantiation(kind, first, second);
    TemplatedClass* generic = kind == ContainerKind::kArray ? context.ArrayTemplate()
                              : kind == ContainerKind::kSet ? context.SetTemplate()
                                                            : context.MapTemplate();
    std::string name = std::string(ContainerClassName(index)) + "#" + first->Name();
    if (second != nullptr) name += std::string(",") + second->Name();
    // The name built from the container and its argument types is the lookup key, so equal types
    // share one class. The int array is asked for twice: for Node's "ints", then for a top-level
    // variable.
    if (Class* existing = context.FindClass(name, false)) return existing;
    Class* cls = NewContainerClass(index, context.CanonicalName(name.c_str()), &context, generic);
    context.RegisterClass(cls, 0);
    auto& templated = dynamic_cast<TemplatedClass&>(*cls);
    // Order matters for a map: the key type goes in first, the value type second. Arrays and sets
    // have the element type alone.
    templated.arguments.push_back(first);
    if (second != nullptr) templated.arguments.push_back(second);
    return cls;
  }

  void Top(VarType* type, uint16_t count = 1) {
    const uint32_t flags = count > 1 ? uint32_t{kVarStaticArray} : 0u;
    variables.push_back(context.NewVariable(type, flags, count, true, "v"));
  }

  explicit ScriptValueReadFixture(bool withWorldObject) {
    SetLogsSilenced(true);
    if (withWorldObject) object = Derive("Object");
    VarType* const kinds[] = {context.IntType(), context.FloatType(), context.StringType(),
                              context.VectorType()};
    Add(*leaf, context.IntType(), 1, "i");
    Add(*leaf, context.FloatType(), 1, "f");
    Add(*leaf, context.StringType(), 1, "s");
    Add(*leaf, context.VectorType(), 1, "v");
    Add(*leaf, context.IntType(), 3, "ia");
    Add(*leaf, context.StringType(), 2, "sa");
    Add(*leaf, context.VectorType(), 2, "va");
    Add(*leaf, context.BoolType(), 1, "b");

    Add(*node, context.IntType(), 1, "value");
    // "next" and "children" lead back to Node, so an input can nest Nodes in Nodes. Leaf has no
    // class members, so a branch through it goes no deeper.
    Add(*node, node, 1, "next");
    Add(*node, leaf, 1, "leaf");
    Add(*node, Container(ContainerKind::kArray, context.IntType()), 1, "ints");
    Add(*node, Container(ContainerKind::kArray, node), 1, "children");
    Add(*node, leaf, 2, "leaves");
    if (object != nullptr) Add(*node, object, 1, "building");

    Top(node);
    for (VarType* kind : kinds) Top(Container(ContainerKind::kArray, kind));
    Top(Container(ContainerKind::kArray, leaf));
    Top(Container(ContainerKind::kArray, context.TypenameType()));
    for (VarType* kind : {context.IntType(), context.FloatType(), context.StringType()}) {
      Top(Container(ContainerKind::kSet, kind));
    }
    Top(Container(ContainerKind::kSet, leaf));
    for (VarType* key : {context.IntType(), context.StringType()}) {
      for (VarType* value : kinds) Top(Container(ContainerKind::kMap, key, value));
      Top(Container(ContainerKind::kMap, key, leaf));
    }
    Top(Container(ContainerKind::kMap, context.IntType(), context.TypenameType()));
    Top(context.IntType(), 4);
    Top(context.VectorType());
    Top(context.StringType());
    Top(leaf, 2);
  }

  // Every instance reachable from the value at address, gathered once.
  void Collect(void* address, const Variable& variable, std::unordered_set<Instance*>& found) {
    if (variable.Kind() != kKindClass) return;
    const uint32_t count = variable.IsStaticArray() ? variable.ElementCount() : 1;
    char* cells = static_cast<char*>(address);
    // A static array's value is a pointer to its cells, while a single reference is itself the
    // only cell. For the top-level Leaf pair, count is 2 and the cells lie one pointer size apart.
    // An array without storage is left alone.
    if (variable.IsStaticArray()) std::memcpy(&cells, address, sizeof(cells));
    if (cells == nullptr) return;
    for (uint32_t n = 0; n < count; ++n) {
      void* value = nullptr;
      std::memcpy(&value, cells + n * sizeof(void*), sizeof(value));
      Instance* instance = static_cast<Instance*>(value);
      // A strong reference cell holds a tracker instead of the instance, so the pointer cast above
      // is replaced before use. A tracker without a target gives null, which CollectInstance
      // ignores.
      if (value != nullptr && VarType::IsStrongClassRef(variable)) {
        WeakPtrBase* target = static_cast<WeakPtrTracker*>(value)->Target();
        instance = target == nullptr ? nullptr : dynamic_cast<Instance*>(target);
      }
      CollectInstance(instance, found);
    }
  }

  void CollectInstance(Instance* instance, std::unordered_set<Instance*>& found) {
    // The set is both the result and the visited mark. An instance reached by two paths is entered
    // once, so Reset releases it once, and a cycle ends the recursion here.
    if (instance == nullptr || !found.insert(instance).second) return;
    // Container items are not declared members, so the member walk below would miss them. Only
    // containers of instances matter here; other element types lead to no instance.
    if (auto* items = dynamic_cast<BaseArray<InstanceTrait>*>(instance)) {
      for (int32_t n = 0; n < items->Count(); ++n) CollectInstance(items->Items()[n], found);
    }
    for (auto* map : {dynamic_cast<HashMap<IntTrait, InstanceTrait>*>(instance)}) {
      for (uint32_t n = 0; map != nullptr && n < map->Capacity(); ++n) {
        // Entries are scattered over the whole capacity, so each slot is visited, and the value is
        // read only where the state is 1.
        if (map->StateAt(n) == 1) CollectInstance(map->Entries()[n].value, found);
      }
    }
    if (auto* map = dynamic_cast<HashMap<StringTrait, InstanceTrait>*>(instance)) {
      for (uint32_t n = 0; n < map->Capacity(); ++n) {
        if (map->StateAt(n) == 1) CollectInstance(map->Entries()[n].value, found);
      }
    }
    for (const Class* link = instance->GetClass(); link != nullptr; link = link->BaseClass()) {
      for (MemberVariable* member : link->Members()) {
        if (!member->IsInstanceMember()) continue;
        // Offsets count units of four bytes, so offset 6 is byte 24. A pointer member may then lie
        // on a four-byte boundary, which is why Collect copies pointers out with memcpy.
        Collect(ScriptContext::GetVarPtrAtOffset(*instance, member->offset * 4u), *member, found);
      }
    }
  }

  void Reset() {
    // Gathering has to come first: once the variables are cleared, nothing here leads to the
    // instances any more.
    std::unordered_set<Instance*> found;
    for (Variable* variable : variables) Collect(&variable->value, *variable, found);
    for (Variable* variable : variables) {
      VarType::ReleaseValue(*variable, nullptr);
      VarType::ClearValue(*variable, nullptr);
    }
    // This counts on each instance still having one reference of its own after the variables have
    // let go.
    for (Instance* instance : found) instance->Release();
    context.ClearErrorFlag();
  }
};


}  // namespace zrn::fuzz_support
