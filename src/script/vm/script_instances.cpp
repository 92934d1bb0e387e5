/*
 * Makes, registers, pools and destroys script class instances, each a single block with the native
 * object first and the script members behind it. AllocateInstance takes a block from the class's
 * pool or allocates one, and DeleteInstance pools it again or frees it. A registered instance is
 * in the live set, is counted in its class and in the context, and holds one reference to its
 * class's module; these change together. Script constructors and destructors go through runner_,
 * in opposite orders along the class chain.
 */
#include <cstring>
#include <vector>

#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

bool HasStorage(const Variable& member) {
  return (member.flags & (kVarStatic | kVarConst)) == 0;
}

// Runs the constructors of the chain, most basic first; recursion instead of
// a fixed-size list, so no chain is too long.
void RunChainConstructors(Class* link, Instance& instance, ScriptContext& context,
                          ScriptContext::FunctionRunner runner, void* user) {
  if (link == nullptr) return;
  RunChainConstructors(link->BaseClass(), instance, context, runner, user);
  FunctionRecord* constructor = link->Constructor();
  if (constructor != nullptr) runner(context, *constructor, &instance, user);
}

}  // namespace

// byteOffset is in bytes, while a member's offset counts 4-byte words: a member at offset 3 has
// byteOffset 12.
void* ScriptContext::GetVarPtrAtOffset(Instance& instance, uint32_t byteOffset) {
  return reinterpret_cast<char*>(&instance) + instance.GetClass()->NativeSize() + byteOffset;
}

Instance* ScriptContext::ResetPooledInstance(Class& cls, void* memory) {
  char* base = static_cast<char*>(memory);
  // NativeSize() must be at least sizeof(Instance), or the size wraps. This comes before
  // ConstructInstance so that it wipes nothing construction writes.
  std::memset(base + sizeof(Instance), 0, cls.NativeSize() - sizeof(Instance));
  for (const Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    for (MemberVariable* member : link->Members()) {
      if (!HasStorage(*member)) continue;
      // The block still holds the values of its last use, as DeleteInstance does not release the
      // members of an instance it pools.
      VarType::ResetValue(*member, base + cls.NativeSize() + member->offset * 4u);
    }
  }
  Instance* instance = cls.ConstructInstance(memory);
  instance->class_ = &cls;
  return instance;
}

Instance* ScriptContext::AllocateInstance(Class& cls) {
  Instance* instance = nullptr;
  if (cls.pool_ != nullptr) {
    void* memory = cls.pool_;
    // Takes the head off the list: with A linked to B, pool_ becomes B. The link is read before
    // the block is set up again, when class_ takes over its word.
    std::memcpy(&cls.pool_, static_cast<char*>(memory) + 8, sizeof(cls.pool_));
    --cls.pooledCount_;
    instance = ResetPooledInstance(cls, memory);
  } else {
    const size_t size = cls.NativeSize() + cls.ScriptDataSize();
    void* block = Alloc(size, nullptr, "src/script/zrn_scriptcontext", 2192);
    if (block == nullptr) {
      VMError("Can't create class instance");
      return nullptr;
    }
    std::memset(block, 0, size);
    instance = cls.ConstructInstance(block);
    instance->class_ = &cls;
    char* data = static_cast<char*>(block) + cls.NativeSize();
    for (const Class* link = &cls; link != nullptr; link = link->BaseClass()) {
      for (MemberVariable* member : link->Members()) {
        if (!HasStorage(*member)) continue;
        char* address = data + member->offset * 4u;
        // An array's value word points at its elements right behind it: a member at offset 5 has
        // the word at data + 20 and its elements from data + 28.
        if (member->IsStaticArray()) {
          void* storage = address + 8;
          std::memcpy(address, &storage, sizeof(storage));
        }
        VarType::ClearValue(*member, address);
      }
    }
  }
  ++cls.liveCount_;
  ++instances_;
  cls.Module()->AddRef();
  liveInstances_.insert(instance);
  return instance;
}

Instance* ScriptContext::CreateClassInstance(Class& cls, bool runConstructors) {
  Instance* instance = cls.NewInstance(*this);
  if (instance != nullptr && runConstructors) RunConstructors(cls, *instance);
  return instance;
}

void ScriptContext::AttachInstance(Instance& instance, Class& cls) {
  instance.class_ = &cls;
  ++cls.liveCount_;
  ++instances_;
  cls.Module()->AddRef();
  liveInstances_.insert(&instance);
}

// Call it once per AttachInstance: class_ stays set, so a second call would lower the counts
// again.
void ScriptContext::DetachInstance(Instance& instance) {
  Class* cls = instance.class_;
  if (cls == nullptr) return;
  liveInstances_.erase(&instance);
  --cls->liveCount_;
  --instances_;
  cls->Module()->ReleaseRef();
}

// Looks up the address alone and reads nothing through it, so the delete opcode can ask before it
// touches the instance.
bool ScriptContext::IsLiveInstance(const Instance* instance) const {
  return liveInstances_.contains(instance);
}

void ScriptContext::RunConstructors(Class& cls, Instance& instance) {
  if (runner_ == nullptr) return;
  ContextLockGuard guard(lock_);
  RunChainConstructors(&cls, instance, *this, runner_, runnerUser_);
}

void ScriptContext::ReleaseOwningMembers(Class& cls, Instance& instance) {
  char* data = reinterpret_cast<char*>(&instance) + cls.NativeSize();
  for (const Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    for (MemberVariable* member : link->Members()) {
      if ((member->flags & 0x214) != kVarAutoptr || member->Kind() != kKindClass) continue;
      void** slot = reinterpret_cast<void**>(data + member->offset * 4u);
      if (*slot == nullptr) continue;
      Instance* target = nullptr;
      if (VarType::IsStrongClassRef(*member)) {
        auto* tracker = static_cast<WeakPtrTracker*>(*slot);
        // The target is read before the tracker's reference is given up. The slot is cleared
        // before either release, so code run by a release finds it null.
        target = TrackedInstance(*tracker);
        *slot = nullptr;
        tracker->Release();
      } else {
        target = static_cast<Instance*>(*slot);
        *slot = nullptr;
      }
      if (target != nullptr) target->Release();
    }
  }
}

// For C derived from B derived from A the destructors run C, B, A. Owning members go afterwards,
// so a destructor can still use them, and they go even without a runner.
void ScriptContext::RunDestructors(Class& cls, Instance& instance) {
  if (runner_ != nullptr) {
    ContextLockGuard guard(lock_);
    for (Class* link = &cls; link != nullptr; link = link->BaseClass()) {
      FunctionRecord* destructor = link->Destructor();
      if (destructor != nullptr) runner_(*this, *destructor, &instance, runnerUser_);
    }
  }
  ReleaseOwningMembers(cls, instance);
}

// The class is passed in because a pooled block holds the pool link where class_ was.
void ScriptContext::ReleaseMembers(Class& cls, Instance& instance) {
  char* data = reinterpret_cast<char*>(&instance) + cls.NativeSize();
  for (const Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    for (MemberVariable* member : link->Members()) {
      if (HasStorage(*member)) VarType::ReleaseValue(*member, data + member->offset * 4u);
    }
  }
}

void ScriptContext::FreePooledInstances(ScriptModule& module) {
  for (VarType* type : module.Types()) {
    if (type->Kind() == kKindClass) FreePooledInstancesOf(*static_cast<Class*>(type));
  }
}

void ScriptContext::FreePooledInstancesOf(Class& cls) {
  while (cls.pool_ != nullptr) {
    Instance* instance = cls.pool_;
    std::memcpy(&cls.pool_, reinterpret_cast<char*>(instance) + 8, sizeof(cls.pool_));
    ReleaseMembers(cls, *instance);
    Free(instance);
  }
  cls.pooledCount_ = 0;
}

void ScriptContext::DeleteInstance(Instance* instance, bool allowPooling) {
  if (instance == nullptr) return;
  Class* cls = instance->class_;
  EndSuspendedThreadsOf(*instance);
  liveInstances_.erase(instance);
  instance->~Instance();
  // With poolLimit_ at 2 and two blocks pooled, the third is freed; a limit of 0 pools none.
  if (allowPooling && cls->pooledCount_ < cls->poolLimit_) {
    // The link lives in the class-pointer word.
    std::memcpy(reinterpret_cast<char*>(instance) + 8, &cls->pool_, sizeof(cls->pool_));
    cls->pool_ = instance;
    ++cls->pooledCount_;
  } else {
    ReleaseMembers(*cls, *instance);
    Free(instance);
  }
  --cls->liveCount_;
  --instances_;
  // Comes last, so that cls is not used once the module's reference is given back.
  cls->Module()->ReleaseRef();
}

}  // namespace zrn
