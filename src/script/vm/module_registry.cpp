// Declarations made from native code, lookups by name through the module
// chain, class replacement by native descriptors, and the constant pool.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

// Keeps a module's types, globals and constants consistent while native code adds to them or swaps
// classes. Names map to list indices and type words carry the type's index, so an entry may be
// exchanged in its slot but must not move. ReplaceClass relies on this: it puts the descriptor in
// the old slot, rebuilds derived classes, redirects the other pointers and only then deletes the
// old class. New constants are built at the top of the module's pool, then InternConstant keeps
// the record or pops it in favour of an equal one.
constexpr uint64_t kMaxGlobalBytes = 0x20000;

// A typedef without a target ends the walk and is itself returned, so a non-null input never gives
// null. The followed flag tells whether at least one step was taken.
VarType* FollowTypedefs(VarType* type, bool& followed) {
  followed = false;
  while (type != nullptr && type->Kind() == kKindTypedef) {
    VarType* target = static_cast<TypedefType*>(type)->target;
    if (target == nullptr) break;
    type = target;
    followed = true;
  }
  return type;
}

// Ordering of constants: flags, type index, then value (by element bytes
// for arrays).
int CompareConstants(const Variable& a, const Variable& b) {
  if (a.flags != b.flags) return a.flags < b.flags ? -1 : 1;
  const uint16_t ta = TypeWordIndex(a.type);
  const uint16_t tb = TypeWordIndex(b.type);
  if (ta != tb) return ta < tb ? -1 : 1;
  // Single values compare by raw bits, so strings match by address and float 0.0 differs from
  // -0.0.
  if (!a.IsStaticArray()) {
    return a.value.raw == b.value.raw ? 0 : (a.value.raw < b.value.raw ? -1 : 1);
  }
  // Here -1 means no more than "different"; FindConstantSlot tests for zero alone.
  if (a.ElementCount() != b.ElementCount()) return -1;
  const VarType* type = VarType::GetTypeInfo(a);
  const size_t bytes =
      static_cast<size_t>(a.ElementCount()) * (type != nullptr ? type->ValueSize() : 0);
  // Without bytes to compare, two arrays are equal only when they share the same storage pointer.
  if (bytes == 0 || a.value.p == nullptr || b.value.p == nullptr) {
    return a.value.p == b.value.p ? 0 : -1;
  }
  const int order = std::memcmp(a.value.p, b.value.p, bytes);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The two lowest value bits are dropped, so ints 12 to 15 of one type all contribute 3 and
// collide; probing and CompareConstants tell them apart.
uint32_t ConstantHash(const Variable& constant) {
  return ((static_cast<uint32_t>(constant.type) & 0xFF) << 24) |
         (static_cast<uint32_t>(constant.value.raw) >> 2);
}

}  // namespace

// Looks in this module alone and leaves typedefs unresolved; LookupName does the wider search.
VarType* ScriptModule::OwnedType(std::string_view name) const {
  const auto found = typeMap_.find(name);
  return found == typeMap_.end() ? nullptr : types_[static_cast<size_t>(found->second)];
}

// The index is fetched before AddType, while it still names the next free place in the list.
void ScriptModule::RegisterType(VarType* type) {
  type->SetTypeIndex(NextTypeIndex());
  AddType(type);
}

Class* ScriptModule::DeclareClass(const char* name, uint32_t flags) {
  // Declaring a class twice gives the first object with its flags unchanged. A name this module
  // already uses for another kind of type gives null.
  if (VarType* existing = OwnedType(name); existing != nullptr) {
    return existing->Kind() == kKindClass ? static_cast<Class*>(existing) : nullptr;
  }
  const char* canonical = pool_->Intern(name);
  Class* cls = (flags & kTypeTemplated) != 0
                   ? new TemplatedClass(canonical, this, NextTypeIndex(), nullptr, 16)
                   : new Class(canonical, this, NextTypeIndex(), nullptr, 16);
  cls->AddFlags(flags);
  RegisterType(cls);
  return cls;
}

bool ScriptModule::RegisterClass(Class* cls, uint32_t flags) {
  // The refusal comes before any change, so a rejected class keeps its flags and index.
  if (cls == nullptr || OwnedType(cls->Name()) != nullptr) return false;
  cls->AddFlags(flags);
  RegisterType(cls);
  return true;
}

TypedefType* ScriptModule::DeclareTypedef(const char* name) {
  // Unlike DeclareClass, a name already taken gives null, not the existing type.
  if (name == nullptr || FindType(name) != nullptr) return nullptr;
  auto* type = new TypedefType(pool_->Intern(name), this, NextTypeIndex());
  RegisterType(type);
  return type;
}

// The nearest module wins: its global hides one of the same name in a parent.
Variable* ScriptModule::FindGlobalInChain(std::string_view name) const {
  for (const ScriptModule* module = this; module != nullptr; module = module->parent_) {
    if (Variable* found = module->FindGlobal(name); found != nullptr) return found;
  }
  return nullptr;
}

// The index is the list size before the push, so the map must be written first. An unnamed global
// gets no map entry, and a repeated name leads to the newer variable.
void ScriptModule::AddModuleGlobal(Variable* variable) {
  if (variable->name != nullptr) {
    globalMap_[variable->name] = static_cast<int32_t>(globals_.size());
  }
  globals_.push_back(variable);
}

// Gives native code the address of the value itself: the element storage of a static array,
// otherwise the value field inside the variable record.
void* ScriptModule::RegisterEnumValue(const char* name, VarType* type, uint32_t flags,
                                      uint32_t count) {
  if (type == nullptr) return nullptr;
  // Counts 0 and 1 both mean a single value. Working in 64 bits keeps a large count from wrapping
  // below the limit: for a non-vector type, 32768 elements of 4 bytes make exactly 131072 bytes
  // and pass, one more is refused.
  uint64_t bytes = static_cast<uint64_t>(type->ValueSize()) * (count == 0 ? 1 : count);
  if (type->Kind() == kKindVector) bytes *= 3;
  if (bytes > kMaxGlobalBytes) return nullptr;
  if (name != nullptr) {
    // A name found in this module or a parent yields the existing storage, so repeated
    // registrations share one variable.
    if (Variable* existing = FindGlobalInChain(name); existing != nullptr) {
      return existing->IsStaticArray() ? existing->value.p : &existing->value;
    }
  }
  const uint32_t arrayFlag = count > 1 ? uint32_t{kVarStaticArray} : 0u;
  Variable* variable = NewVariable(type, flags | kVarModule | arrayFlag,
                                   static_cast<uint16_t>(count == 0 ? 1 : count), true,
                                   name != nullptr ? pool_->Intern(name) : nullptr);
  if (variable == nullptr) return nullptr;
  AddModuleGlobal(variable);
  return variable->IsStaticArray() ? variable->value.p : &variable->value;
}

// Searches this module and its parents first, then, if children is set, the modules below this
// one. Without classOnly, typedefs are resolved and the flags of the typedef come along. With
// classOnly, a typedef is resolved only if it ends at a class; otherwise the typedef itself is
// returned with flags 0.
std::pair<VarType*, uint32_t> ScriptModule::LookupName(std::string_view name, bool children,
                                                       bool classOnly) const {
  VarType* found = nullptr;
  for (const ScriptModule* module = this; module != nullptr && found == nullptr;
       module = module->parent_) {
    const auto hit = module->typeMap_.find(name);
    if (hit == module->typeMap_.end()) continue;
    found = module->types_[static_cast<size_t>(hit->second)];
    // A mapped name whose slot is empty ends the climb; further parents are not asked.
    if (found == nullptr) break;
  }
  if (found == nullptr && children) {
    // Depth first: a child before its own children, then its next sibling.
    const ScriptModule* stack[64];
    int depth = 0;
    if (firstChild_ != nullptr) stack[depth++] = firstChild_;
    // The sibling is pushed before the child so that the child is popped first. With children A
    // and B, and A1 below A, the stack goes from A to B, A1, and the visits run A, A1, B.
    while (depth > 0 && found == nullptr) {
      const ScriptModule* child = stack[--depth];
      if (VarType* own = child->OwnedType(name); own != nullptr) {
        found = own;
        break;
      }
      if (child->nextSibling_ != nullptr && depth < 64) stack[depth++] = child->nextSibling_;
      if (child->firstChild_ != nullptr && depth < 64) stack[depth++] = child->firstChild_;
    }
  }
  if (found == nullptr) return {nullptr, 0};
  bool followed = false;
  VarType* last = FollowTypedefs(found, followed);
  // The flags are those of the typedef that was looked up, not of later ones in its chain.
  const uint32_t flags =
      found->Kind() == kKindTypedef ? static_cast<TypedefType*>(found)->variableFlags : 0;
  if (!classOnly) return {last, followed ? flags : 0};
  if (followed && last->Kind() == kKindClass) return {last, flags};
  return {found, 0};
}

// Typedefs are resolved here, so an alias of a class finds the class; a name ending at any other
// kind gives null.
Class* ScriptModule::FindClass(std::string_view name, bool children) const {
  VarType* type = LookupName(name, children, false).first;
  return type != nullptr && type->Kind() == kKindClass ? static_cast<Class*>(type) : nullptr;
}

// Never adds text. Empty text gives the shared empty string of this module's own pool, and a
// pointer already inside a pool of the chain is returned as it is.
const char* ScriptModule::FindCanonicalName(const char* text) const {
  if (text == nullptr) return nullptr;
  for (const ScriptModule* module = this; module != nullptr; module = module->parent_) {
    IStaticBuffer& pool = *module->pool_;
    if (*text == '\0') return pool.EmptyText();
    if (pool.Contains(text)) return text;
    if (const char* pooled = pool.Find(text); pooled != nullptr) return pooled;
  }
  return nullptr;
}

// Interns into this module's pool only when no pool in the chain holds the text, so a parent's
// copy is reused.
const char* ScriptModule::CanonicalName(const char* text) {
  if (text == nullptr) return nullptr;
  const char* found = FindCanonicalName(text);
  return found != nullptr ? found : pool_->Intern(text);
}

int32_t ScriptModule::FindFunctionIndex(std::string_view name) const {
  const auto found = functionMap_.find(name);
  return found == functionMap_.end() ? -1 : found->second;
}

// Compares addresses and never reads through cls, and a class listed by a parent counts as owned
// too.
bool ScriptModule::OwnsClass(const Class* cls) const {
  for (const ScriptModule* module = this; module != nullptr; module = module->parent_) {
    for (const VarType* type : module->types_) {
      if (type == cls) return true;
    }
  }
  return false;
}

// The checks all run before the first change, so false leaves both classes untouched. After true,
// scriptClass no longer exists and callers must use descriptor.
bool ScriptContext::ReplaceClass(Class* scriptClass, Class* descriptor, uint32_t flags) {
  if (scriptClass == nullptr || descriptor == nullptr ||
      scriptClass->Module() != descriptor->Module() || scriptClass->Module() == nullptr) {
    return false;
  }
  // Members lie past the native object: a descriptor too small to hold even
  // the instance header does not know its object's size.
  if (descriptor->NativeSize() < sizeof(Instance)) {
    EngineLog(kLogError, kLogChannelScript,
              "Native class '%s' does not give the size of its native object and is not bound",
              scriptClass->Name());
    return false;
  }
  // The scripts were compiled for the class as declared: a managed class's
  // references are tracked cells, any other's plain pointers. A descriptor
  // of the other kind would read every reference wrongly.
  if (descriptor->IsManaged() != scriptClass->IsManaged()) {
    EngineLog(kLogError, kLogChannelScript,
              "Native class '%s' is %s, but the scripts declare it %s: not bound",
              scriptClass->Name(), descriptor->IsManaged() ? "managed" : "not managed",
              scriptClass->IsManaged() ? "managed" : "without a managed base");
    return false;
  }
  ScriptModule& module = *scriptClass->Module();
  descriptor->TakeCompiledTables(*scriptClass);
  descriptor->AddFlags(flags | scriptClass->Flags() | kTypeNativeBound);
  // The descriptor takes over the old index, so type words made for the old class resolve to it
  // and the module's name map needs no change.
  const uint16_t index = TypeWordIndex(scriptClass->TypeWord());
  descriptor->SetTypeIndex(index);
  module.Types()[index] = descriptor;
  // Derived classes are found through their base pointer to scriptClass, so this must run while
  // that object still exists.
  RebaseDerivedClasses(module, scriptClass, descriptor);
  // A typedef of the class ("typedef Serializer ParamsReadContext") names
  // the descriptor from now on, not the class deleted below.
  for (VarType* type : module.Types()) {
    if (type == nullptr || type->Kind() != kKindTypedef) continue;
    auto* const alias = static_cast<TypedefType*>(type);
    if (alias->target == scriptClass) alias->target = descriptor;
  }
  // A parent may list the same class at an index of its own, so each slot is found through that
  // parent's map and changed only if it holds this very class.
  for (ScriptModule* owner = module.Parent(); owner != nullptr; owner = owner->Parent()) {
    const auto hit = owner->typeMap_.find(scriptClass->Name());
    if (hit != owner->typeMap_.end() &&
        owner->types_[static_cast<size_t>(hit->second)] == scriptClass) {
      owner->types_[static_cast<size_t>(hit->second)] = descriptor;
    }
  }
  for (CallSiteRecord& site : module.CallSites()) {
    if (site.cls == scriptClass) site.cls = descriptor;
  }
  // Modules created after the scripts declared their class point at it.
  for (ScriptModule* each : modules_) {
    if (each->GetClass() == scriptClass) each->SetClass(descriptor);
  }
  RetargetTemplateArguments(scriptClass, descriptor);
  RetargetTypenames(scriptClass, descriptor);
  // The deletion comes last: the steps above still read the old name and compare against the old
  // address.
  delete scriptClass;
  return true;
}

void ScriptContext::RetargetTemplateArguments(const Class* oldClass, Class* newClass) {
  const auto retarget = [&](std::vector<VarType*>& types) {
    for (VarType* const type : types) {
      // The cast gives null for an empty slot as well as for a type that is not templated, so both
      // are skipped.
      auto* const templated = dynamic_cast<TemplatedClass*>(type);
      if (templated == nullptr) continue;
      for (VarType*& argument : templated->arguments) {
        if (argument == oldClass) argument = newClass;
      }
    }
  };
  retarget(Types());
  for (ScriptModule* const each : modules_) retarget(each->Types());
}

void ScriptContext::RetargetTypenames(const Class* oldClass, Class* newClass) {
  const auto retarget = [&](std::vector<Variable*>& constants) {
    for (Variable* const constant : constants) {
      // A typename constant holds the class address as its value, which is why it is matched by
      // pointer.
      if (constant->value.p == oldClass) constant->value.p = newClass;
    }
  };
  retarget(TypenameConstants());
  for (ScriptModule* const each : modules_) retarget(each->TypenameConstants());
}

// Moves the classes under oldClass to newClass, level by level. Engine-declared and native-bound
// classes keep their object and get a new base; others are recreated through newClass and take
// over the old slot, index and compiled tables.
void ScriptContext::RebaseDerivedClasses(ScriptModule& module, Class* oldClass, Class* newClass) {
  std::vector<VarType*>& types = module.Types();
  // Creating a class may append to this very list, so the loop uses an index and rereads the size;
  // iterators could be invalidated.
  for (size_t n = 0; n < types.size(); ++n) {
    if (types[n] == nullptr || types[n]->Kind() != kKindClass || types[n] == newClass) continue;
    auto* cls = static_cast<Class*>(types[n]);
    // Only the root changes here. This also reaches classes further down, whose direct base is not
    // oldClass.
    if (cls->Root() == oldClass) cls->SetBase(cls->BaseClass(), newClass);
    if (cls->BaseClass() != oldClass) continue;
    if ((cls->Flags() & (kTypeEngineDeclared | kTypeNativeBound)) != 0) {
      cls->SetBase(newClass, newClass->Root());
      // Passing cls as both old and new class makes its own descendants pick up the changed root.
      // The test keeps a class that is its own base from recursing forever.
      if (cls != oldClass) RebaseDerivedClasses(module, cls, cls);
      continue;
    }
    ScriptModule& owner = *cls->Module();
    const size_t before = owner.Types().size();
    Class* fresh = newClass->CreateDerivedClass(*this, cls->Name(), cls->Flags());
    // The fresh class takes the old one's place, not a new one.
    if (owner.Types().size() > before && owner.Types().back() == fresh) {
      // The two lists run in parallel and must shrink together.
      owner.types_.pop_back();
      owner.typeConstants_.pop_back();
    }
    fresh->TakeCompiledTables(*cls);
    fresh->SetTypeIndex(TypeWordIndex(cls->TypeWord()));
    fresh->SetBase(newClass, newClass->Root());
    types[n] = fresh;
    // Classes derived from cls still point at it, so they are moved to fresh before cls is
    // deleted.
    RebaseDerivedClasses(module, cls, fresh);
    for (CallSiteRecord& site : module.CallSites()) {
      if (site.cls == cls) site.cls = fresh;
    }
    RetargetTemplateArguments(cls, fresh);
    RetargetTypenames(cls, fresh);
    delete cls;
  }
}

// Returns the slot, or -1. An empty slot (state 0) ends the search, while a deleted one (state 2)
// is stepped over, because the constant may have been placed beyond it.
int32_t ScriptModule::FindConstantSlot(const Variable& constant) const {
  const auto size = static_cast<uint32_t>(constantSlots_.size());
  if (size == 0) return -1;
  const uint32_t hash = ConstantHash(constant);
  uint32_t slot = hash % size;
  // The step is odd, so in a table whose size is a power of two it reaches every slot. With size 8
  // and hash 13, the slot is 5 and the step 27 % 8 = 3, giving 5, 0, 3, 6, 1, 4, 7, 2. The mask
  // keeps the doubling within 32 bits.
  const uint32_t step = (2 * (hash & 0x7FFFFFFF) + 1) % size;
  for (uint32_t probes = 0; probes < size; ++probes) {
    const ConstantSlot& entry = constantSlots_[slot];
    if (entry.state == 0) return -1;
    if (entry.state == 1 && CompareConstants(*entry.constant, constant) == 0) {
      return static_cast<int32_t>(slot);
    }
    slot = (slot + (step == 0 ? 1 : step)) % size;
  }
  return -1;
}

void ScriptModule::RehashConstants() {
  const auto size = static_cast<uint32_t>(constantSlots_.size());
  // Under half full, the size stays and only deleted slots are cleared out; otherwise it doubles.
  // With 16 slots, 5 used gives 16 again and 8 used gives 32. An empty table starts at 8.
  uint32_t fresh = constantsUsed_ < size / 2 ? size : size * 2;
  if (fresh < 10) fresh = 8;
  std::vector<ConstantSlot> old(fresh);
  // After the swap the member table is the new empty one and old holds the entries to move.
  old.swap(constantSlots_);
  constantsDeleted_ = 0;
  for (const ConstantSlot& entry : old) {
    if (entry.state != 1) continue;
    // Slot and step depend on the table size, so each entry is placed afresh.
    const uint32_t hash = ConstantHash(*entry.constant);
    uint32_t slot = hash % fresh;
    const uint32_t step = (2 * (hash & 0x7FFFFFFF) + 1) % fresh;
    while (constantSlots_[slot].state != 0) slot = (slot + (step == 0 ? 1 : step)) % fresh;
    constantSlots_[slot] = entry;
  }
}

// The mark is the pool level from before the constant was made. On a duplicate everything above it
// is popped, the passed record included, so callers must go on with the returned pointer and keep
// nothing else above the mark.
Variable* ScriptModule::InternConstant(Variable* constant, uint32_t mark) {
  if (constant == nullptr) return nullptr;
  if (const int32_t slot = FindConstantSlot(*constant); slot >= 0) {
    if (pool_->Used() > mark) pool_->Pop(pool_->Used() - mark);
    return constantSlots_[static_cast<size_t>(slot)].constant;
  }
  // Deleted slots count too, since they lengthen searches as used ones do. With 8 slots the
  // rebuild comes once 4 are taken, and an empty table is sized here before the modulo below.
  if (constantsUsed_ + constantsDeleted_ >= constantSlots_.size() / 2) RehashConstants();
  const auto size = static_cast<uint32_t>(constantSlots_.size());
  const uint32_t hash = ConstantHash(*constant);
  uint32_t slot = hash % size;
  const uint32_t step = (2 * (hash & 0x7FFFFFFF) + 1) % size;
  while (constantSlots_[slot].state == 1) slot = (slot + (step == 0 ? 1 : step)) % size;
  if (constantSlots_[slot].state == 2) --constantsDeleted_;
  constantSlots_[slot] = {1, constant};
  ++constantsUsed_;
  return constant;
}

Variable* ScriptModule::IntConstant(int32_t value) {
  // Values 0 to 9 are shared by the whole context and take no room in this module's pool.
  if (value >= 0 && value <= 9 && context_ != nullptr) return context_->Constant(value);
  if (context_ == nullptr) return nullptr;
  const uint32_t mark = pool_->Used();
  Variable* constant = NewVariable(context_->IntType(), kVarConst, 1, true, nullptr);
  if (constant == nullptr) return nullptr;
  constant->value.i = value;
  return InternConstant(constant, mark);
}

// The token decides the type where the target leaves it open: a number for a vector becomes a
// float, and for void, "1.5" gives a float, "3" an int and quoted text a string. Null is returned
// when the text does not parse as the target type.
Variable* ScriptModule::ConstantFromToken(VarType* target, const char* text, int32_t tokenKind,
                                          bool presets) {
  if (context_ == nullptr || target == nullptr || text == nullptr) return nullptr;
  const bool number = tokenKind == 2;
  if (number && target->Kind() == kKindVector) target = context_->FloatType();
  if (target->Kind() == kKindVoid) {
    target = !number                             ? context_->StringType()
             : std::strchr(text, '.') != nullptr ? context_->FloatType()
                                                 : context_->IntType();
  }
  if (presets) {
    // Only a lone digit uses the preset: "7" does, while "07" and "12" get a constant from the
    // module's pool.
    if (number && target == context_->IntType() && text[0] >= '0' && text[0] <= '9' &&
        text[1] == '\0') {
      return context_->Constant(text[0] - '0');
    }
    if (number && target == context_->FloatType() && std::strcmp(text, "0") == 0) {
      return context_->FloatZeroConstant();
    }
    // The target type is not consulted here: with presets on, empty text gives the shared empty
    // constant for any target.
    if (!number && text[0] == '\0') return context_->EmptyConstant();
  }
  // String constants point at pooled text, so equal texts compare equal;
  // the text is pooled before the mark, so a duplicate gives back only the
  // constant's record.
  const bool textConstant = !number && target->Kind() == kKindString;
  const char* pooled = textConstant ? pool_->Intern(text) : nullptr;
  if (textConstant && pooled == nullptr) return nullptr;
  const uint32_t mark = pool_->Used();
  Variable* constant = NewVariable(target, kVarConst, 1, true, nullptr);
  if (constant == nullptr) return nullptr;
  bool parsed = false;
  if (textConstant) {
    constant->value.text = pooled;
    parsed = true;
  } else {
    const CParserToken token{text, static_cast<int16_t>(tokenKind), 0};
    parsed = VarType::ParseValue(*constant, token, nullptr, 0);
  }
  if (!parsed) {
    // Gives back the record just made, so a failed parse leaves no unused constant behind.
    if (pool_->Used() > mark) pool_->Pop(pool_->Used() - mark);
    return nullptr;
  }
  return InternConstant(constant, mark);
}

namespace {

template <size_t N>
__attribute__((format(printf, 2, 0))) char* FormatInto(char (&buffer)[N], const char* format,
                                                       va_list arguments) {
  // Text that is too long is cut to N - 1 characters and still terminated; a formatting error
  // gives an empty string.
  if (std::vsnprintf(buffer, N, format, arguments) < 0) buffer[0] = '\0';
  return buffer;
}

}  // namespace

char* FormatString256(char (&buffer)[256], const char* format, ...) {
  // The arguments are captured here because FormatInto takes a va_list and so serves both buffer
  // sizes.
  va_list arguments;
  va_start(arguments, format);
  FormatInto(buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

char* FormatString1024(char (&buffer)[1024], const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatInto(buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

}  // namespace zrn
