/*
 * Keeps the function and member tables of script types, lays out the script data of classes and
 * walks their base chains. Each table is a vector with a map from name to position, and the two
 * must change together. Instances find their data through their class: the native part comes
 * first, then members at offsets that Class::AddVariable worked out. Releasing an instance also
 * goes through its class, which runs the destructors before the memory is given up.
 */
#include "src/script/vm/script_types.h"

#include <atomic>
#include <cstring>

#include "src/script/vm/script_context.h"

namespace zrn {

uint32_t Variable::ElementCount() const {
  if (!IsStaticArray()) return 1;
  // A dim2 of 0 counts as 1: dimensions 3 and 0 give 3 elements, 3 and 4 give 12.
  return static_cast<uint32_t>(dim1) * (dim2 == 0 ? 1u : dim2);
}

VarType::VarType(uint16_t typeWord, const char* name, ScriptModule* module, uint32_t valueSize,
                 VarType* base)
    : BaseVarType(typeWord, name, module),
      root_(base != nullptr ? base->root_ : this),
      base_(base),
      valueSize_(valueSize) {}

int32_t VarType::AddFunction(FunctionRecord* function) {
  function->flags |= kFuncMethod;
  const auto index = static_cast<int32_t>(functions_.size());
  // The key is a view of the record's own name, so that text must outlive the map. On a duplicate
  // name emplace keeps the first entry: the later function is in the table but is found by
  // position only.
  functionMap_.emplace(function->name, index);
  functions_.push_back(function);
  return index;
}

int32_t VarType::AddVariable(MemberVariable* variable) {
  const auto index = static_cast<int32_t>(members_.size());
  memberMap_.emplace(variable->name, index);
  members_.push_back(variable);
  return index;
}

int32_t VarType::LocalFunctionIndex(std::string_view name) const {
  const auto found = functionMap_.find(name);
  return found == functionMap_.end() ? -1 : found->second;
}

// Splits the table in two, keeping the order of both halves. Null slots stay in the table. With
// nothing to take, the table and its map are left as they were.
std::vector<FunctionRecord*> VarType::TakeFunctionsOf(const ScriptModule* module) {
  if (module_ != nullptr && module_->Context() != nullptr)
    module_->Context()->FunctionTablesChanged();
  std::vector<FunctionRecord*> taken;
  std::vector<FunctionRecord*> kept;
  for (FunctionRecord* function : functions_) {
    (function != nullptr && function->module == module ? taken : kept).push_back(function);
  }
  if (taken.empty()) return taken;
  functions_.swap(kept);
  // Positions shift when records leave: with a, b, c in the table, taking b moves c from 2 to 1,
  // so the map is built anew.
  functionMap_.clear();
  for (size_t n = 0; n < functions_.size(); ++n) {
    if (functions_[n] != nullptr)
      functionMap_.emplace(functions_[n]->name, static_cast<int32_t>(n));
  }
  return taken;
}

int32_t VarType::LocalMemberIndex(std::string_view name) const {
  const auto found = memberMap_.find(name);
  return found == memberMap_.end() ? -1 : found->second;
}

// Splits the index out of the type word: 0x6005 is kind 6 at index 5 of the module's table. Null
// when the variable has no module or the index is past the table's end.
VarType* VarType::GetTypeInfo(const Variable& variable) {
  if (variable.module == nullptr) return nullptr;
  auto& types = variable.module->Types();
  const uint16_t index = TypeWordIndex(variable.type);
  return index < types.size() ? types[index] : nullptr;
}

bool VarType::IsStrongClassRef(const Variable& variable) {
  if (variable.Kind() != kKindClass) return false;
  if ((variable.flags & (kVarRegister | kVarOwned)) != 0) return false;
  const VarType* type = GetTypeInfo(variable);
  return type != nullptr && type->IsManaged();
}

// An instance without a class is left as it is; nothing is destroyed.
void Instance::Release() {
  if (class_ != nullptr) class_->DestroyInstance(this);
}

bool Instance::IsInstanceOf(const Class* cls) const {
  return class_ != nullptr && class_->IsInherited(cls);
}

// Checks nothing: the class must be set and n must be a valid position in its own member table.
// With a native size of 16 and an offset of 3, the value is 28 bytes from the start of the
// instance.
void* Instance::GetVarPtr(int32_t n) {
  const MemberVariable* member = class_->Members()[static_cast<size_t>(n)];
  return reinterpret_cast<char*>(this) + class_->NativeSize() + member->offset * 4u;
}

void* Instance::FindVarPtr(std::string_view name) {
  if (class_ == nullptr) return nullptr;
  const MemberVariable* member = class_->FindVariable(name);
  // Static and constant members have no place inside the instance, so they answer null like an
  // unknown name.
  if (member == nullptr || !member->IsInstanceMember()) return nullptr;
  return reinterpret_cast<char*>(this) + class_->NativeSize() + member->offset * 4u;
}

namespace {

uint64_t NextClassSerial() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough, because the numbers need only be distinct and order no other memory
  // access. Counting starts at 1.
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Class::Class(const char* name, ScriptModule* module, uint16_t index, Class* base,
             uint32_t nativeSize)
    : VarType(MakeTypeWord(kKindClass, index), name, module, 8, base),
      serial_(NextClassSerial()),
      nativeSize_(nativeSize),
      scriptDataSize_(base != nullptr ? base->scriptDataSize_ : 0) {}

namespace {

// An array takes its elements plus 8 bytes: three 4-byte values take 20.
uint32_t StorageSize(const Variable& variable, const VarType& type) {
  if (!variable.IsStaticArray()) return type.ValueSize();
  return type.ValueSize() * (variable.dim2 == 0 ? 1u : variable.dim2) * variable.dim1 + 8;
}

}  // namespace

int32_t Class::AddVariable(MemberVariable* variable) {
  const auto index = static_cast<int32_t>(members_.size());
  const VarType* type = GetTypeInfo(*variable);
  const uint32_t valueSize = type != nullptr ? type->ValueSize() : 4;
  uint32_t gap = 0;
  if (members_.empty()) {
    variable->offset = 0;
  } else {
    // Plain 4-byte values align to 4 bytes, arrays and values of other sizes to 8.
    const uint32_t alignment = variable->IsStaticArray() || valueSize != 4 ? 8 : 4;
    const MemberVariable& previous = *members_.back();
    uint32_t end = previous.offset * 4u;
    if (previous.IsInstanceMember()) {
      const VarType* previousType = GetTypeInfo(previous);
      end += StorageSize(previous, *previousType);
    }
    // The outer modulo turns a full step into no gap. After a 4-byte value at offset 0, an 8-byte
    // one has end 4 and gap 4 and so gets offset 2, in 4-byte units; a 4-byte value after that
    // gets offset 4.
    gap = (alignment - end % alignment) % alignment;
    variable->offset = static_cast<uint16_t>((end + gap) / 4);
  }
  // Equals the position in members_, statics counted, and so is the n that GetVarPtr takes.
  variable->memberIndex = variable->IsInstanceMember() ? static_cast<int16_t>(index) : -1;
  memberMap_.emplace(variable->name, index);
  members_.push_back(variable);
  if (variable->IsInstanceMember() && type != nullptr) {
    scriptDataSize_ += gap + StorageSize(*variable, *type);
  }
  return index;
}

Instance* Class::NewInstance(ScriptContext& context) {
  return context.AllocateInstance(*this);
}

// Builds the object in memory the caller provides and owns; only the native part is constructed
// here.
Instance* Class::ConstructInstance(void* memory) {
  return new (memory) Instance(this);
}

void Class::DestroyInstance(Instance* instance) {
  ScriptContext& context = *module_->Context();
  // Destructors run first, while the instance and its members still exist.
  context.RunDestructors(*this, *instance);
  context.DeleteInstance(instance, true);
}

Class* Class::CreateDerivedClass(ScriptContext&, const char* name, uint32_t flags) {
  // The index is the position AddType is about to fill, so no other type may be added to the
  // module in between.
  const uint16_t index = module_->NextTypeIndex();
  // Only a TemplatedClass has the template tables that TakeCompiledTables looks for. The native
  // size of 16 is that of a plain Instance.
  Class* derived = (flags & kTypeTemplated) != 0
                       ? new TemplatedClass(name, module_, index, this, 16)
                       : new Class(name, module_, index, this, 16);
  derived->AddFlags(flags);
  module_->AddType(derived);
  return derived;
}

// The class object stays the same, with its serial and pool, so instances that point to it remain
// attached while its contents are replaced. The former tables end up in other.
void Class::TakeCompiledTables(Class& other) {
  if (module_ != nullptr && module_->Context() != nullptr)
    module_->Context()->FunctionTablesChanged();
  // Vectors and maps are swapped in pairs, because the maps hold positions in the vectors.
  std::swap(members_, other.members_);
  std::swap(memberMap_, other.memberMap_);
  std::swap(functions_, other.functions_);
  std::swap(functionMap_, other.functionMap_);
  std::swap(staticVariables_, other.staticVariables_);
  scriptDataSize_ = other.scriptDataSize_;
  // These are positions in functions_ and have to come along with it.
  constructor_ = other.constructor_;
  destructor_ = other.destructor_;
  auto* templated = dynamic_cast<TemplatedClass*>(this);
  auto* otherTemplated = dynamic_cast<TemplatedClass*>(&other);
  if (templated != nullptr && otherTemplated != nullptr) {
    std::swap(templated->arguments, otherTemplated->arguments);
    std::swap(templated->instantiations, otherTemplated->instantiations);
    std::swap(templated->argumentTypes, otherTemplated->argumentTypes);
    std::swap(templated->owned, otherTemplated->owned);
  }
}

// Searches from this class towards its bases, so a derived function hides a base one of the same
// name. The index belongs to the table of the type where the name was found, which the result does
// not tell.
int32_t Class::FindFunctionIndex(std::string_view name) const {
  for (const VarType* type = this; type != nullptr; type = type->Base()) {
    const int32_t index = type->LocalFunctionIndex(name);
    if (index >= 0) return index;
  }
  return -1;
}

MemberVariable* Class::FindVariable(std::string_view name) const {
  for (const VarType* type = this; type != nullptr; type = type->Base()) {
    const int32_t index = type->LocalMemberIndex(name);
    if (index >= 0) return type->Members()[static_cast<size_t>(index)];
  }
  return nullptr;
}

std::vector<MemberVariable*> Class::ChainInstanceMembers() const {
  std::vector<const Class*> chain;
  // The chain is gathered from this class upwards and then read backwards, which puts the base
  // members first.
  for (const Class* link = this; link != nullptr; link = link->BaseClass()) chain.push_back(link);
  std::vector<MemberVariable*> members;
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    for (MemberVariable* member : (*link)->Members()) {
      if (member->IsInstanceMember()) members.push_back(member);
    }
  }
  return members;
}

// A class counts as inheriting from itself; null is never found.
bool Class::IsInherited(const Class* other) const {
  for (const VarType* type = this; type != nullptr; type = type->Base()) {
    if (type == other) return true;
  }
  return false;
}

bool Class::IsInheritedByName(const char* name) const {
  for (const VarType* type = this; type != nullptr; type = type->Base()) {
    // Equal pointers settle the match without comparing the characters.
    if (type->Name() == name || std::strcmp(type->Name(), name) == 0) return true;
  }
  return false;
}

// The stored position is one too high so that 0 can mean none: SetConstructor(4) stores 5 and this
// reads functions_[4]. Only the class's own table is used, not its bases'.
FunctionRecord* Class::Constructor() const {
  return constructor_ == 0 ? nullptr : functions_[constructor_ - 1u];
}

FunctionRecord* Class::Destructor() const {
  return destructor_ == 0 ? nullptr : functions_[destructor_ - 1u];
}

}  // namespace zrn
