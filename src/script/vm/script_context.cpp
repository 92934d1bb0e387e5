/*
 * Sets up and tears down the script context and the modules below it, with their types, globals,
 * functions, registers and constants. The context is itself the root module: its constructor
 * registers itself, declares the built-in types, and then makes the records that need those types.
 * Type lookups climb from a module to its parents, so what the root declares is found from below.
 * Variable records live in the owning module's pool, while types and function records are heap
 * objects that Unload deletes. Teardown therefore has a fixed order: values are released while
 * their types still exist, and child modules go before their parents.
 */
#include "src/script/vm/script_context.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"
#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_methods.h"
#include "src/script/debugger/script_debugger_link.h"
#include "src/script/natives/builtin_methods.h"
#include "src/script/vm/native_declarations.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

// Holds the context constructed last, or the one given to SetCurrentContext. A dying context
// clears it only if it is still the one stored.
std::atomic<ScriptContext*> gCurrentContext{nullptr};

// A letter's position is its bank's index in registers_: m is 0, f is 1, c is 2, s is 3 and v is
// 4. The types array in CreateRegisters has to keep the same order, and Cleanup reaches the string
// bank as registers_[3].
constexpr char kBanks[] = "mfcsv";
// Script memory blocks carry their size in front so Free can uncount it.
constexpr size_t kBlockHeader = 16;

// Gives null when the pool has no room. The object is built in pool memory and is not deleted like
// a heap object, so a heap buffer it owns must be emptied by hand, as Unload does with attribute
// lists.
template <typename T>
T* PoolNew(IStaticBuffer& pool) {
  void* memory = pool.Alloc(sizeof(T));
  return memory == nullptr ? nullptr : new (memory) T();
}

// The address serves as the sort key in pools_, so it has to be the same when a module is
// registered and when it is unregistered.
const char* PoolStart(IStaticBuffer& pool) {
  return pool.EmptyText();
}

}  // namespace

// Links the module in as its parent's first child. The context pointer and the reference held on
// the parent are not set here; CreateModule adds both afterwards.
ScriptModule::ScriptModule(const char* name, ScriptModule* parent,
                           std::unique_ptr<IStaticBuffer> pool)
    : Instance(nullptr), name_(name), pool_(std::move(pool)), parent_(parent) {
  if (parent_ != nullptr) {
    nextSibling_ = parent_->firstChild_;
    parent_->firstChild_ = this;
    // Scripts see a module as an instance of the engine's "ScriptModule"
    // class; until the engine scripts declare it a module has no class.
    SetClass(parent_->FindClass("ScriptModule", false));
  }
}

// After ReleaseRef the tables are already empty, so this second Unload finds no values, functions
// or types of the module left to free.
ScriptModule::~ScriptModule() {
  ScriptModule::Unload();
}

// types_ and typeConstants_ grow together, so one index fits both; a type that is not a class gets
// a null constant to keep them in step. If the name is already in the map, the map keeps pointing
// at the earlier type.
void ScriptModule::AddType(VarType* type) {
  typeMap_.emplace(type->Name(), static_cast<int32_t>(types_.size()));
  types_.push_back(type);
  Variable* constant = nullptr;
  if (type->Kind() == kKindClass) {
    constant = NewVariable(type, kVarOwned | kVarConst, 1, true, type->Name());
  }
  typeConstants_.push_back(constant);
}

// The nearest module wins, so a module's own type hides one of the same name in a parent. The
// stored index is valid only in the module whose map held it.
VarType* ScriptModule::FindType(std::string_view name) const {
  for (const ScriptModule* module = this; module != nullptr; module = module->parent_) {
    const auto found = module->typeMap_.find(name);
    if (found != module->typeMap_.end()) return module->types_[static_cast<size_t>(found->second)];
  }
  return nullptr;
}

// Looks in this module alone; unlike FindType it does not climb to the parents.
Variable* ScriptModule::FindGlobal(std::string_view name) const {
  const auto found = globalMap_.find(name);
  return found == globalMap_.end() ? nullptr : globals_[static_cast<size_t>(found->second)];
}

// A function that is declared but has no code does not count. The module's own functions are tried
// first, then the methods of the script class it was given at construction.
bool ScriptModule::HasFunction(std::string_view name) const {
  const auto found = functionMap_.find(name);
  if (found != functionMap_.end() &&
      functions_[static_cast<size_t>(found->second)]->code != nullptr) {
    return true;
  }
  if (GetClass() == nullptr) return false;
  const int32_t index = GetClass()->FindFunctionIndex(name);
  return index >= 0 && GetClass()->Functions()[static_cast<size_t>(index)]->code != nullptr;
}

// A vector is stored as a static array of three floats, so its count moves to dim2: four vectors
// give dim1 3 and dim2 4, while four ints give dim1 4 and dim2 1. Without makeStorage the caller
// has to set the value itself, as CreateRegisters does. Returns null when the pool has no room for
// the record.
Variable* ScriptModule::NewVariable(VarType* type, uint32_t flags, uint16_t count, bool makeStorage,
                                    const char* name) {
  // The flag decides which record is built, which is what makes the cast to MemberVariable in
  // AddClassVariable valid.
  Variable* variable =
      (flags & kVarMember) != 0 ? PoolNew<MemberVariable>(*pool_) : PoolNew<Variable>(*pool_);
  if (variable == nullptr) return nullptr;
  variable->type = type->TypeWord();
  // This is the module that owns the type, not the one whose pool holds the record.
  // ReadsDroppedType relies on that to find records that use a module's types.
  variable->module = type->Module();
  if (type->Kind() == kKindVector) {
    variable->flags = static_cast<uint16_t>(flags | kVarStaticArray);
    variable->dim1 = 3;
    variable->dim2 = count;
  } else {
    variable->flags = static_cast<uint16_t>(flags);
    variable->dim1 = count;
    variable->dim2 = 1;
  }
  variable->name = name;
  if (makeStorage) {
    if (variable->IsStaticArray()) {
      variable->value.p = pool_->Alloc(variable->ElementCount() * type->ValueSize());
    }
    VarType::ClearValue(*variable, nullptr);
  }
  return variable;
}

namespace {

// A derived class's table may hold its base's record at the same position;
// that record belongs to the base.
bool InheritedRecord(const VarType& type, size_t index, const FunctionRecord* function) {
  // Compares record pointers at the same index. With a base table of A, B and a derived table of
  // A, B2, C, only index 0 is inherited; B2 and C belong to the derived class.
  for (const VarType* base = type.Base(); base != nullptr; base = base->Base()) {
    if (index < base->Functions().size() && base->Functions()[index] == function) return true;
  }
  return false;
}

// Releases values only; the caller deletes the record. Constant locals are skipped, but defaults
// and the result are released whatever their flags.
void ReleaseFunctionValues(FunctionRecord& function) {
  for (Variable* local : function.locals) {
    if ((local->flags & kVarConst) == 0) VarType::ReleaseValue(*local, nullptr);
  }
  for (Variable* value : function.defaults) VarType::ReleaseValue(*value, nullptr);
  if (function.result != nullptr) VarType::ReleaseValue(*function.result, nullptr);
}

// An owning global gives its instance back; any other releases its value.
void ReleaseGlobal(Variable& global) {
  // Of the masked bits kVarAutoptr must be the only one set. A global with another of them, or one
  // that is an array or not of class kind, takes the plain release.
  if ((global.flags & 0x214) != kVarAutoptr || global.Kind() != kKindClass ||
      global.IsStaticArray()) {
    VarType::ReleaseValue(global, nullptr);
    return;
  }
  void* value = global.value.p;
  if (value == nullptr) return;
  Instance* target = nullptr;
  // Cleared before the release, so script code that runs while the instance goes finds null here
  // and not a pointer to a dying object.
  global.value.p = nullptr;
  // A strong reference stores the tracker, not the instance. The instance is read out first
  // because the tracker must not be touched once this reference to it is given up.
  if (VarType::IsStrongClassRef(global)) {
    auto* tracker = static_cast<WeakPtrTracker*>(value);
    target = TrackedInstance(*tracker);
    tracker->Release();
  } else {
    target = static_cast<Instance*>(value);
  }
  if (target != nullptr) target->Release();
}

}  // namespace

// Leaves every record, table and type in place. Cleanup uses it when child modules still read the
// root's types.
void ScriptModule::ReleaseValues() {
  for (FunctionRecord* function : functions_) ReleaseFunctionValues(*function);
  for (Variable* global : globals_) ReleaseGlobal(*global);
}

void ScriptModule::Unload() {
  // context_ is null until CreateModule sets it and equals this for the root, so these steps run
  // only for a module that lives under a context.
  if (context_ != nullptr && context_ != this) context_->FunctionTablesChanged();
  // Methods this module added to the context's built-in value types go
  // with it: their records live in this module's pool.
  if (context_ != nullptr && context_ != this) {
    for (VarType* type : context_->Types()) {
      if (type == nullptr || type->Kind() == kKindClass) continue;
      for (FunctionRecord* function : type->TakeFunctionsOf(this)) {
        ReleaseFunctionValues(*function);
        delete function;
      }
    }
  }
  debugInfo_.reset();
  // Globals go first: releasing one can end an instance and run its script destructor, which needs
  // the functions and types deleted further down.
  for (Variable* global : globals_) ReleaseGlobal(*global);
  for (FunctionRecord* function : functions_) {
    ReleaseFunctionValues(*function);
    delete function;
  }
  functions_.clear();
  // Before this module's types go: the instantiations' records still read them.
  if (context_ != nullptr && context_ != this) context_->DropInstantiationsUsing(*this);
  // Derived classes come after their bases, so each one still sees its
  // bases' tables until every table is done.
  for (auto type = types_.rbegin(); type != types_.rend(); ++type) {
    if ((*type)->Kind() == kKindClass && context_ != nullptr) {
      context_->FreePooledInstancesOf(static_cast<Class&>(**type));
    }
    // Member records live in the pool; only their attribute lists own heap.
    for (MemberVariable* member : (*type)->Members()) {
      // Swapping with an empty vector frees the buffer, which clear() would keep.
      if (member != nullptr) std::vector<Attribute>().swap(member->attributes);
    }
    const std::vector<FunctionRecord*>& functions = (*type)->Functions();
    for (size_t n = 0; n < functions.size(); ++n) {
      // Without this test a record shared by a base and its derived classes would be deleted once
      // for each table that holds it.
      if (InheritedRecord(**type, n, functions[n])) continue;
      ReleaseFunctionValues(*functions[n]);
      delete functions[n];
    }
  }
  for (auto type = types_.rbegin(); type != types_.rend(); ++type) delete *type;
  types_.clear();
  // The records live in the pool; nothing reads them after the unload.
  globals_.clear();
  typeConstants_.clear();
  functionMap_.clear();
  globalMap_.clear();
  typeMap_.clear();
  constantSlots_.clear();
  constantsUsed_ = 0;
  constantsDeleted_ = 0;
  operands_.Clear();
  callSites_.clear();
  callbacks_.clear();
  typenameConstants_.clear();
}

namespace {

// True when the record's type is one of the module's, or an instantiation
// already marked as dropped.
bool ReadsDroppedType(const Variable* record, const ScriptModule& module,
                      const ScriptContext& context, const std::vector<bool>& dropped) {
  // A null record stands for a function without a result. A type index has meaning only within its
  // own module, so the dropped list is consulted only for records whose type belongs to the
  // context.
  if (record == nullptr) return false;
  if (record->module == &module) return true;
  const uint16_t index = TypeWordIndex(record->type);
  return record->module == &context && index < dropped.size() && dropped[index];
}

bool UsesDroppedType(const VarType& type, const ScriptModule& module,
                     const ScriptContext& context, const std::vector<bool>& dropped) {
  for (const FunctionRecord* function : type.Functions()) {
    if (function == nullptr) continue;
    if (ReadsDroppedType(function->result, module, context, dropped)) return true;
    for (const Variable* local : function->locals) {
      if (ReadsDroppedType(local, module, context, dropped)) return true;
    }
  }
  return false;
}

}  // namespace

// Removes the context's template instantiations whose functions use a type of the module, directly
// or through another instantiation. It has to run before those types are deleted.
void ScriptContext::DropInstantiationsUsing(const ScriptModule& module) {
  FunctionTablesChanged();
  std::vector<bool> dropped(types_.size(), false);
  // A freed slot still holds its old class object until the slot is reused. Marking it from the
  // start keeps that class from being taken a second time.
  for (const uint16_t slot : freeTypeSlots_) dropped[slot] = true;
  std::vector<Class*> taken;
  // An array of arrays of the module's class reads the inner array's slot,
  // so marking repeats until nothing more depends on a marked slot.
  for (bool marked = true; marked;) {
    // Say the outer array sits in slot 9 and the inner one in slot 12. The first pass looks at 9
    // too early and marks only 12, the second marks 9, and the third marks nothing and ends the
    // loop.
    marked = false;
    for (size_t n = 0; n < types_.size(); ++n) {
      VarType* const type = types_[n];
      if (dropped[n] || type == nullptr || type->Kind() != kKindClass ||
          (type->Flags() & kTypeTemplated) == 0 || !UsesDroppedType(*type, module, *this, dropped)) {
        continue;
      }
      dropped[n] = marked = true;
      taken.push_back(static_cast<Class*>(type));
    }
  }
  for (Class* const cls : taken) {
    FreePooledInstancesOf(*cls);
    for (FunctionRecord* function : cls->TakeFunctionsOf(this)) {
      ReleaseFunctionValues(*function);
      delete function;
    }
    // The class object is not deleted here: it is stripped of its functions and its name, and its
    // slot is queued. AddInstantiation deletes it when it reuses the slot, or Unload does at the
    // end.
    ScriptModule::typeMap_.erase(cls->Name());
    freeTypeSlots_.push_back(TypeWordIndex(cls->TypeWord()));
    for (VarType* const type : types_) {
      auto* const templated = dynamic_cast<TemplatedClass*>(type);
      if (templated == nullptr) continue;
      std::vector<Class*>& made = templated->instantiations;
      made.erase(std::remove(made.begin(), made.end(), cls), made.end());
    }
  }
}

// Reuses the slot freed last before growing the table. The new class must be given the slot's
// index, because type words find a type by that index.
void ScriptContext::AddInstantiation(Class& instance) {
  if (freeTypeSlots_.empty()) {
    AddType(&instance);
    return;
  }
  const uint16_t slot = freeTypeSlots_.back();
  freeTypeSlots_.pop_back();
  delete types_[slot];
  types_[slot] = &instance;
  instance.SetTypeIndex(slot);
  ScriptModule::typeMap_.emplace(instance.Name(), slot);
  // The slot's type constant already has this kind and index.
  if (typeConstants_[slot] != nullptr) typeConstants_[slot]->name = instance.Name();
}

void ScriptModule::CountScriptReference() {
  scriptReferences_.fetch_add(1, std::memory_order_acq_rel);
}

// Takes one reference if there is one and never goes below zero. When the exchange fails, held is
// reloaded: if two callers race for a count of 1, one succeeds and the other sees 0 and returns
// false.
bool ScriptModule::TakeScriptReference() {
  int32_t held = scriptReferences_.load(std::memory_order_acquire);
  while (held > 0) {
    if (scriptReferences_.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel)) {
      return true;
    }
  }
  return false;
}

void ScriptModule::ReleaseRef() {
  // Only the release of the last reference goes on. The root is not deleted here, since its
  // context_ is itself.
  if (!DropRef()) return;
  ScriptContext* context = context_;
  if (context == nullptr || context == this) return;
  {
    ContextLockGuard guard(context->Lock());
    // Threads go before the unload, which deletes the functions they could be running. The lock is
    // given up at the end of this block, before the module is deleted and before the parent is
    // released, which may take it again.
    context->DropThreadsOf(*this);
    Unload();
    context->UnregisterModule(*this);
  }
  if (parent_ != nullptr) {
    ScriptModule** link = &parent_->firstChild_;
    while (*link != nullptr && *link != this) link = &(*link)->nextSibling_;
    if (*link == this) *link = nextSibling_;
    // Kept in a local because the members are gone after the delete. The child's reference on its
    // parent is given back last, and that can end the parent and go on up the chain.
    ScriptModule* parent = parent_;
    parent_ = nullptr;
    delete this;
    parent->ReleaseRef();
    return;
  }
  delete this;
}

ScriptContext::ScriptContext(std::unique_ptr<IStaticBuffer> pool)
    : ScriptModule(nullptr, nullptr, std::move(pool)) {
  name_ = pool_->EmptyText();
  // Pointing at itself is what marks a module as the root in the tests throughout Unload and
  // ReleaseRef.
  context_ = this;
  gCurrentContext.store(this, std::memory_order_release);
  RegisterModule(*this);
  emptyString_ = static_cast<const char*>(pool_->AllocCopy(1, ""));
  // Must come before the records below, which take their type from the pointers set here.
  RegisterBuiltinTypes();
  this_ = NewVariable(typeClass_, kVarProtected, 1, true, pool_->Intern("this"));
  super_ = NewVariable(typeClass_, kVarProtected, 1, true, pool_->Intern("super"));
  void_ = NewVariable(typeVoid_, kVarConst, 1, true, pool_->Intern("__void"));
  null_ = NewVariable(typeClass_, kVarConst, 1, true, pool_->Intern("NULL"));
  DeclareGlobalConstant("true", typeBool_, kVarConst)->value.i = 1;
  DeclareGlobalConstant("false", typeBool_, kVarConst)->value.i = 0;
  CreateRegisters();
  CreateConstants();
  SetProfilerScopeHook(nullptr, nullptr);
  // Constructors and destructors run on the current thread.
  SetFunctionRunner(
      [](ScriptContext& context, FunctionRecord& function, Instance* instance, void*) {
        // With no current thread the constructor or destructor is skipped, not put off until
        // later.
        if (context.currentThread_ == nullptr) return;
        context.RunFunctionRecord(*context.currentThread_, function, instance, nullptr, nullptr);
      },
      nullptr);
  NewThread(true, *this);
  // The main thread must not keep the context alive.
  DropRef();
}

void ScriptContext::RegisterNatives() {
  RegisterCoreNatives();
}

// Unload has deleted these types, so the pointers must not outlive it. The null typeVoid_ also
// makes a later Cleanup skip retyping this_ and super_.
void ScriptContext::ForgetBuiltinTypes() {
  typeInt_ = typeFloat_ = typeString_ = typeVoid_ = typeVector_ = nullptr;
  typeFunc_ = typeBool_ = typeTypename_ = nullptr;
  typeClass_ = nullptr;
  typeArray_ = typeSet_ = typeMap_ = nullptr;
}

ScriptContext::~ScriptContext() {
  // Modules still here are held by script references (an instance kept in
  // a global of its own module holds that module). Each gives up one
  // reference, children before their parents and none while a child of it
  // remains: a parent freed under a living child would leave the child's
  // globals to be released through freed types when the child goes.
  std::vector<std::pair<int32_t, ScriptModule*>> others;
  for (ScriptModule* module : modules_) {
    if (module == this) continue;
    int32_t depth = 0;
    // A module directly under the context has depth 0 and its child depth 1, so sorting by falling
    // depth puts the child first.
    for (const ScriptModule* up = module->parent_; up != nullptr && up != this; up = up->parent_) {
      ++depth;
    }
    others.emplace_back(depth, module);
  }
  std::stable_sort(others.begin(), others.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, module] : others) {
    // Releasing a child can also end its parent, which may still be in the list. HasModule
    // compares only the address, so it must be asked before firstChild_ is read.
    if (HasModule(module) && module->firstChild_ == nullptr) module->ReleaseRef();
  }
  // With the list empty, Cleanup takes the branch that unloads the root together with the built-in
  // types.
  modules_.clear();
  Cleanup();
  ScriptContext* expected = this;
  gCurrentContext.compare_exchange_strong(expected, nullptr);
}

ScriptContext* ScriptContext::Current() {
  return gCurrentContext.load(std::memory_order_acquire);
}

void ScriptContext::SetCurrentContext(ScriptContext* context) {
  gCurrentContext.store(context, std::memory_order_release);
}

// Returns the index of the new record, or -1 once kMaxCallSites are stored, which the caller has
// to check.
int32_t ScriptModule::AddCallSite(const CallSiteRecord& site) {
  if (callSites_.size() >= kMaxCallSites) return -1;
  callSites_.push_back(site);
  return static_cast<int32_t>(callSites_.size() - 1);
}

Variable* ScriptContext::DeclareGlobalConstant(const char* name, VarType* type, uint32_t flags) {
  Variable* variable = NewVariable(type, flags, 1, true, pool_->Intern(name));
  globalMap_.emplace(variable->name, static_cast<int32_t>(globals_.size()));
  globals_.push_back(variable);
  return variable;
}

void ScriptContext::CreateRegisters() {
  // One block serves all vector registers with three floats each; register 2 starts at float 6.
  vectorRegisterStorage_ = static_cast<float*>(pool_->Alloc(sizeof(float) * 3 * kRegisterCount));
  VarType* const types[5] = {typeInt_, typeFloat_, typeClass_, typeString_, typeVector_};
  for (int bank = 0; bank < 5; ++bank) {
    for (int index = 0; index < kRegisterCount; ++index) {
      char name[16];
      // Bank 3 with index 7 gives "@s07".
      std::snprintf(name, sizeof(name), "@%c%02d", kBanks[bank], index);
      Variable* reg = NewVariable(types[bank], kVarRegister, 1, false, pool_->Intern(name));
      if (kBanks[bank] == 'v') reg->value.p = vectorRegisterStorage_ + index * 3;
      // No storage was made, so the value is set by hand; a string register read before it is
      // written gives an empty text.
      if (kBanks[bank] == 's') reg->value.text = emptyString_;
      registers_[bank][index] = reg;
    }
  }
}

// The bank must be one of the letters in kBanks and the index below kRegisterCount, as neither is
// checked. For 's' the offset is 3, which selects registers_[3].
Variable& ScriptContext::Register(char bank, int index) {
  const char* found = std::strchr(kBanks, bank);
  return *registers_[found - kBanks][index];
}

// The zero values come from the clearing in NewVariable; only the constants that differ from zero
// need an assignment.
void ScriptContext::CreateConstants() {
  for (int n = 0; n < 10; ++n) {
    intConstants_[n] = NewVariable(typeInt_, kVarConst, 1, true, emptyString_);
    intConstants_[n]->value.i = n;
  }
  floatZero_ = NewVariable(typeFloat_, kVarConst, 1, true, emptyString_);
  floatOne_ = NewVariable(typeFloat_, kVarConst, 1, true, emptyString_);
  floatOne_->value.f = 1.0f;
  emptyConstant_ = NewVariable(typeString_, kVarConst, 1, true, emptyString_);
  zeroVector_ = NewVariable(typeVector_, kVarConst, 1, true, emptyString_);
}

// Both lists stay sorted and free of duplicates, which the binary searches in HasModule and
// UnregisterModule depend on. Registering a module twice changes nothing.
void ScriptContext::RegisterModule(ScriptModule& module) {
  const auto at = std::lower_bound(modules_.begin(), modules_.end(), &module);
  if (at == modules_.end() || *at != &module) modules_.insert(at, &module);
  const std::pair<const char*, IStaticBuffer*> entry{PoolStart(*module.pool_), module.pool_.get()};
  const auto poolAt = std::lower_bound(pools_.begin(), pools_.end(), entry);
  if (poolAt == pools_.end() || *poolAt != entry) pools_.insert(poolAt, entry);
}

void ScriptContext::UnregisterModule(ScriptModule& module) {
  const auto at = std::lower_bound(modules_.begin(), modules_.end(), &module);
  if (at != modules_.end() && *at == &module) modules_.erase(at);
  const std::pair<const char*, IStaticBuffer*> entry{PoolStart(*module.pool_), module.pool_.get()};
  const auto poolAt = std::lower_bound(pools_.begin(), pools_.end(), entry);
  if (poolAt != pools_.end() && *poolAt == entry) pools_.erase(poolAt);
  std::erase_if(watches_, [&](const auto& watch) { return watch.first->module == &module; });
}

// The pointer is compared and never followed, so it may belong to a module that has already been
// deleted.
bool ScriptContext::HasModule(const ScriptModule* module) const {
  return std::binary_search(modules_.begin(), modules_.end(), module);
}

ScriptModule* ScriptContext::CreateModule(const char* name, ScriptModule* parent,
                                          uint32_t poolSize) {
  ContextLockGuard guard(lock_);
  if (parent == nullptr) parent = this;
  std::unique_ptr<IStaticBuffer> pool = CreateStaticBuffer(poolSize, false);
  // The name is stored in the module's own pool and so lives as long as the module. It has to be
  // interned before the pool is moved into the constructor.
  const char* interned = name == nullptr || *name == '\0' ? pool->EmptyText() : pool->Intern(name);
  if (interned == nullptr) return nullptr;
  auto* module = new ScriptModule(interned, parent, std::move(pool));
  // The child holds its parent alive; ReleaseRef gives this reference back after the child is
  // deleted.
  parent->AddRef();
  module->context_ = this;
  RegisterModule(*module);
  return module;
}

void ScriptContext::Cleanup() {
  StopDebugger();
  // Only the string bank is released; the registers of the other banks are left as they are.
  for (Variable* reg : registers_[3]) {
    if (reg != nullptr) VarType::ReleaseValue(*reg, nullptr);
  }
  FreeAllThreads();
  if (typeVoid_ != nullptr) {
    if (this_ != nullptr) this_->type = typeVoid_->TypeWord();
    if (super_ != nullptr) super_->type = typeVoid_->TypeWord();
  }
  // The context is in its own list, so a size of 1 means that no child module is left.
  if (modules_.size() <= 1) {
    // The last module: the root part unloads, built-in types included.
    ScriptModule::Unload();
    freeTypeSlots_.clear();
    ForgetBuiltinTypes();
  } else {
    // Child modules still read the built-in types.
    ReleaseValues();
    FreePooledInstances(*this);
  }
  for (int sizeClass = 0; sizeClass < kStringClasses; ++sizeClass) {
    while (freeHeads_[sizeClass] != nullptr) {
      char* block = freeHeads_[sizeClass];
      char* next = nullptr;
      // A free block keeps the pointer to the next one 8 bytes in, so it must be read before the
      // block is freed.
      std::memcpy(&next, block + 8, sizeof(next));
      freeHeads_[sizeClass] = next;
      Free(block);
    }
    freeCounts_[sizeClass] = 0;
  }
}

// A request for 40 bytes takes 56 and returns the address 16 bytes in; scriptBytes_ grows by 40,
// without the header. On failure it returns null and counts nothing. With copy given, size bytes
// are read from it; otherwise the contents are not set.
void* ScriptContext::Alloc(size_t size, const void* copy, const char*, int) {
  auto* block = static_cast<char*>(MemAlloc(size + kBlockHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof(size));
  scriptBytes_ += static_cast<int64_t>(size);
  if (copy != nullptr) std::memcpy(block + kBlockHeader, copy, size);
  return block + kBlockHeader;
}

// Accepts only pointers from Alloc, or null, because the size is read from the header just in
// front.
void ScriptContext::Free(void* memory) {
  if (memory == nullptr) return;
  char* block = static_cast<char*>(memory) - kBlockHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof(size));
  scriptBytes_ -= static_cast<int64_t>(size);
  MemFree(block);
}

VarType* ScriptModule::DeclareBuiltinType(const char* name, uint16_t kind, uint32_t valueSize) {
  // A second declaration returns the existing type unchanged and ignores the kind and size passed
  // with it.
  if (VarType* existing = OwnedType(name); existing != nullptr) return existing;
  // The index is taken before the type is added, so no other type may be added between here and
  // AddType.
  auto* type = new VarType(MakeTypeWord(kind, NextTypeIndex()), pool_->Intern(name), this,
                           valueSize, nullptr);
  AddType(type);
  return type;
}

Class* ScriptContext::DeclareClass(const char* name, Class* base, uint32_t flags,
                                   uint32_t nativeSize) {
  auto* cls = new Class(pool_->Intern(name), this, NextTypeIndex(), base, nativeSize);
  cls->AddFlags(flags);
  AddType(cls);
  return cls;
}

TemplatedClass* ScriptContext::DeclareTemplate(const char* name, uint32_t flags,
                                               uint32_t nativeSize) {
  auto* cls =
      new TemplatedClass(pool_->Intern(name), this, NextTypeIndex(), typeClass_, nativeSize);
  cls->AddFlags(flags | kTypeTemplated);
  AddType(cls);
  return cls;
}

// A generic container: a managed template based on "Class" whose
// descriptor instantiates the concrete classes.
template <typename Descriptor>
TemplatedClass* ScriptContext::DeclareContainerTemplate(const char* name) {
  // A failed allocation gives null instead of throwing, and RegisterBuiltinTypes then skips that
  // container's methods.
  auto* cls = new (std::nothrow) Descriptor(pool_->Intern(name), this, NextTypeIndex(), typeClass_,
                                            kGenericContainerNativeSize);
  if (cls == nullptr) return nullptr;
  cls->AddFlags(kTypeEngineDeclared | kTypeManaged | kTypeTemplated);
  AddType(cls);
  return cls;
}

Class* ScriptContext::DeclareEnum(const char* name) {
  return DeclareClass(name, nullptr, 33, 16);
}

// The value gets its storage at once because it is static and belongs to the class, not to its
// instances. Returns null when the pool has no room.
MemberVariable* ScriptContext::AddClassVariable(Class& cls, const char* name, VarType* type,
                                                uint32_t flags) {
  auto* variable = static_cast<MemberVariable*>(
      NewVariable(type, flags | kVarStatic | kVarMember | kVarConst, 1, true, pool_->Intern(name)));
  if (variable == nullptr) return nullptr;
  cls.AddVariable(variable);
  return variable;
}

Variable* ScriptContext::AddGlobalVariable(const char* name, VarType* type, uint32_t flags) {
  return DeclareGlobalConstant(name, type, flags | kVarConst);
}

namespace {

// Lists of (address, mode) pairs kept sorted by address.
template <typename List, typename Key>
auto LowerEntry(List& list, Key key) {
  // std::less gives a total order even for pointers to unrelated objects, which the plain <
  // operator does not promise.
  return std::lower_bound(list.begin(), list.end(), key, [](const auto& entry, Key value) {
    return std::less<Key>()(entry.first, value);
  });
}

// An address already listed only has its mode replaced, so it appears at most once.
template <typename List, typename Key>
void SetEntry(List& list, Key key, uint32_t mode) {
  const auto at = LowerEntry(list, key);
  if (at != list.end() && at->first == key) {
    at->second = mode;
  } else {
    list.insert(at, {key, mode});
  }
}

}  // namespace

void ScriptContext::AddWatch(const Variable& variable, uint32_t mode) {
  SetEntry(watches_, static_cast<const Variable*>(&variable), mode);
}

bool ScriptContext::IsWatched(const Variable* variable) const {
  return std::any_of(watches_.begin(), watches_.end(),
                     [&](const auto& watch) { return watch.first == variable; });
}

void ScriptContext::SetBreakAddress(const void* address, uint32_t mode) {
  SetEntry(breakAddresses_, address, mode);
}

bool ScriptContext::RemoveBreakAddress(const void* address) {
  const auto at = LowerEntry(breakAddresses_, address);
  if (at == breakAddresses_.end() || at->first != address) return false;
  breakAddresses_.erase(at);
  return true;
}

// Returns 0 for an address that is not listed, so an entry stored with mode 0 looks the same as
// none.
uint32_t ScriptContext::BreakAddressMode(const void* address) const {
  const auto at = LowerEntry(breakAddresses_, address);
  return at != breakAddresses_.end() && at->first == address ? at->second : 0;
}

void ScriptContext::RegisterBuiltinTypes() {
  typeInt_ = DeclareBuiltinType("int", kKindInt, 4);
  typeFloat_ = DeclareBuiltinType("float", kKindFloat, 4);
  // The size is that of one component; NewVariable supplies the three through dim1.
  typeVector_ = DeclareBuiltinType("vector", kKindVector, 4);
  typeString_ = DeclareBuiltinType("string", kKindString, 8);
  typeVoid_ = DeclareBuiltinType("void", kKindVoid, 8);
  // Must exist before the containers below, which use it as their base class.
  typeClass_ = DeclareClass("Class", nullptr, kTypeEngineDeclared, 16);
  typeFunc_ = DeclareBuiltinType("func", kKindFunc, 8);
  // Has the same kind as int, so a test of the kind alone cannot tell the two apart; the type
  // itself has to be compared.
  typeBool_ = DeclareBuiltinType("bool", kKindInt, 4);
  typeTypename_ = DeclareBuiltinType("typename", kKindTypename, 8);
  DeclareValueTypeMethods(*this);
  RegisterClassMethods(*this);
  typeArray_ = DeclareContainerTemplate<BaseArrayClass>("array");
  if (typeArray_ != nullptr) RegisterArrayMethods(*this, *typeArray_);
  typeSet_ = DeclareContainerTemplate<BaseSetClass>("set");
  if (typeSet_ != nullptr) RegisterSetMethods(*this, *typeSet_);
  typeMap_ = DeclareContainerTemplate<BaseMapClass>("map");
  if (typeMap_ != nullptr) RegisterMapMethods(*this, *typeMap_);
}

}  // namespace zrn
