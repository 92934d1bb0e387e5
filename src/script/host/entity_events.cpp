#include "src/script/host/entity_events.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "src/script/classes/contact.h"
#include "src/script/host/quillon_script_context.h"

namespace zrn {

namespace {

std::atomic<ScriptEntityAccess*> gEntityAccess{nullptr};

// The CONTACT event's bit: its extra word is the installed contact record,
// or 0 when the contact carries none.
constexpr uint32_t kContactEvent = 0x4000;

// The function flag of a method declared as an event.
constexpr uint32_t kEventFunction = 0x100;

// Whether the method in the event's place was declared as an event where
// the class line first holds it: a class that does not descend from the
// scripts' entity class keeps other methods there, which an event must
// never run (with the event's arguments).
bool IsEventSlot(const Class& cls, size_t methodIndex) {
  const FunctionRecord* declared = nullptr;
  for (const Class* each = &cls; each != nullptr; each = each->BaseClass()) {
    const std::vector<FunctionRecord*>& functions = each->Functions();
    if (methodIndex < functions.size() && functions[methodIndex] != nullptr) declared = functions[methodIndex];
  }
  return declared != nullptr && (declared->flags & kEventFunction) != 0;
}

bool IsMarkedDeleted(const Instance& entity) {
  const ScriptEntityAccess* const access = gEntityAccess.load(std::memory_order_acquire);
  return access != nullptr && access->IsDeleted(entity);
}

// The value a method's parameter receives, typed as the parameter.
class EventArguments {
 public:
  EventArguments(const FunctionRecord& method, const EntityEventRecord& record) {
    const size_t count = std::min<size_t>(method.paramCount, method.locals.size());
    for (size_t n = 0; n < count; ++n) {
      // Parameters after the first two keep their declared defaults.
      cells_.push_back(*method.locals[n]);
      if (n < 2) cells_.back().value.raw = 0;
    }
    if (count > 0) SetOther(cells_[0], record.other);
    if (count > 1) SetExtra(cells_[1], record);
    for (Variable& cell : cells_) pointers_.push_back(&cell);
  }
  ~EventArguments() {
    if (tracker_ != nullptr) tracker_->Release();
  }
  EventArguments(const EventArguments&) = delete;
  EventArguments& operator=(const EventArguments&) = delete;

  Variable* const* Pointers() const { return pointers_.empty() ? nullptr : pointers_.data(); }

 private:
  // A CONTACT event's installed record reaches a parameter of a class the
  // record is an instance of; any other word gives a class parameter null
  // and an int parameter its low 32 bits, so a script never sees a forged
  // or foreign pointer.
  static void SetExtra(Variable& cell, const EntityEventRecord& record) {
    if (cell.Kind() != kKindClass) {
      cell.value.i = static_cast<int32_t>(record.extra);
      return;
    }
    Contact* const contact = GetContactRecord();
    const auto* const cls = static_cast<const Class*>(VarType::GetTypeInfo(cell));
    const bool isContact = record.event == kContactEvent && contact != nullptr && record.extra != 0 &&
                           reinterpret_cast<intptr_t>(contact) == static_cast<intptr_t>(record.extra) &&
                           cls != nullptr && !VarType::IsStrongClassRef(cell) && contact->IsInstanceOf(cls);
    cell.value.p = isContact ? static_cast<Instance*>(contact) : nullptr;
  }

  void SetOther(Variable& cell, Instance* other) {
    // A managed parameter holds a counted reference to the entity's
    // tracker; the frame takes its own reference when it copies the value.
    auto* const managed = dynamic_cast<ManagedInstance*>(other);
    if (VarType::IsStrongClassRef(cell) && managed != nullptr) {
      WeakPtrTracker::Acquire(tracker_, managed);
      cell.value.p = tracker_;
    } else {
      cell.value.p = other;
    }
  }

  std::vector<Variable> cells_;
  std::vector<Variable*> pointers_;
  WeakPtrTracker* tracker_ = nullptr;
};

}  // namespace

void SetScriptEntityAccess(ScriptEntityAccess* access) {
  gEntityAccess.store(access, std::memory_order_release);
}

ScriptEntityAccess* GetScriptEntityAccess() {
  return gEntityAccess.load(std::memory_order_acquire);
}

int32_t DefaultEntityEventHandler::EventIndex(uint32_t event) {
  return event == 0 ? -1 : 31 - __builtin_clz(event);
}

int32_t DefaultEntityEventHandler::HandleEvent(const EntityEventRecord& record) {
  context_.OpenProfilerScope("API_CALL", "zrn::DefaultEntityEventHandler::HandleEvent");
  int32_t result = 0;
  const int32_t eventIndex = EventIndex(record.event);
  Instance* const target = record.target;
  ScriptThread* const thread = context_.CurrentThread();
  if (eventIndex >= 0 && target != nullptr && target->GetClass() != nullptr &&
      thread != nullptr) {
    if (rootFunctions_ < 0) {
      const Class* const root = context_.RootClass();
      rootFunctions_ = root != nullptr ? static_cast<int32_t>(root->Functions().size()) : 0;
    }
    const auto methodIndex = static_cast<size_t>(rootFunctions_ + eventIndex);
    if (!IsEventSlot(*target->GetClass(), methodIndex)) {
      context_.CloseProfilerScope("API_CALL", "zrn::DefaultEntityEventHandler::HandleEvent");
      return 0;
    }
    // Every class whose implementation differs from the one below it, from
    // the entity's own class towards the native declaration.
    std::vector<Class*> chain;
    const void* lastBody = nullptr;
    for (Class* cls = target->GetClass(); cls != nullptr; cls = cls->BaseClass()) {
      const std::vector<FunctionRecord*>& functions = cls->Functions();
      if (methodIndex >= functions.size() || functions[methodIndex] == nullptr) continue;
      const void* const body = functions[methodIndex]->code;
      if (body == nullptr) break;
      if (body != lastBody) {
        chain.push_back(cls);
        lastBody = body;
      }
    }
    for (auto cls = chain.rbegin(); cls != chain.rend(); ++cls) {
      FunctionRecord& method = *(*cls)->Functions()[methodIndex];
      const EventArguments arguments(method, record);
      context_.RunFunction(*thread, static_cast<uint32_t>(methodIndex + 1), target, *cls,
                           arguments.Pointers());
      result = method.result != nullptr ? method.result->value.i : 0;
      if (IsMarkedDeleted(*target)) break;
    }
  }
  context_.CloseProfilerScope("API_CALL", "zrn::DefaultEntityEventHandler::HandleEvent");
  return result;
}

}  // namespace zrn
