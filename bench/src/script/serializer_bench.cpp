// The script serializer writing and reading 10,000 instances of a class with
// ten members, one of them an array<int> of 100 items, through the in-memory
// serializer of the file format; a memcpy of the same bytes is the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/vm/memory_serializer.h"

namespace {

using namespace zrn;

// Builds one shared set of script objects on first use and times three jobs on it: writing the
// records to bytes, reading those bytes back into a single target, and copying them with memcpy.
// Records owns the script context, the classes and the instances, and the benchmarks borrow them
// through Shared. An instance reaches the serializer through one shared variable, whose pointer is
// set just before the call and cleared when the pass or benchmark is done. Because of that shared
// slot, the write and read benchmarks must not run on several threads at once.
constexpr int kRecords = 10000;
constexpr int kValuesPerRecord = 100;

struct Records {
  // Members are initialized in the order written, so the context must stay first: the classes and
  // the variable below are made from it. For the same reason it is destroyed last, after the
  // destructor body has released the instances.
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  Class* record =
      context.RootClass()->CreateDerivedClass(context, context.CanonicalName("Record"), 0);
  Class* ints = IntArrayClass();
  std::vector<Instance*> instances;
  Variable* variable = context.NewVariable(record, 0, 1, true, "record");

  // Called while the members are still being initialized, so it may touch only the context, which
  // is already built by then.
  Class* IntArrayClass() {
    const int32_t index = ContainerInstantiation(ContainerKind::kArray, context.IntType(), nullptr);
    Class* cls = NewContainerClass(index, context.CanonicalName("array<int>"), &context,
                                   context.ArrayTemplate());
    context.RegisterClass(cls, 0);
    // The cast to a reference throws std::bad_cast when the class is not a TemplatedClass, so a
    // wrong kind stops the setup here.
    dynamic_cast<TemplatedClass&>(*cls).arguments.push_back(context.IntType());
    return cls;
  }

  void Member(VarType* type, const char* name) {
    uint32_t flags = kVarMember;
    if (type->Kind() == kKindVector) flags |= kVarStaticArray;
    // The static_cast is unchecked and relies on kVarMember making the context create a
    // MemberVariable, so the flag and the cast belong together.
    auto* member = static_cast<MemberVariable*>(context.NewVariable(type, flags, 1, false, name));
    record->AddVariable(member);
  }

  Records() {
    SetLogsSilenced(true);
    Member(context.IntType(), "id");
    Member(context.IntType(), "health");
    Member(context.IntType(), "flags");
    Member(context.FloatType(), "speed");
    Member(context.FloatType(), "heading");
    Member(context.StringType(), "name");
    Member(context.VectorType(), "position");
    Member(context.IntType(), "owner");
    Member(context.FloatType(), "age");
    Member(ints, "values");
    for (int n = 0; n < kRecords; ++n) {
      Instance* instance = context.CreateClassInstance(*record, false);
      *static_cast<int32_t*>(instance->FindVarPtr("id")) = n;
      *static_cast<float*>(instance->FindVarPtr("speed")) = static_cast<float>(n) * 0.5f;
      const std::string name = "record " + std::to_string(n);
      context.SetString(name.c_str(), nullptr,
                        static_cast<const char**>(instance->FindVarPtr("name")), true);
      Instance* values = context.CreateClassInstance(*ints, false);
      auto& storage = dynamic_cast<BaseArray<IntTrait>&>(*values);
      // Appends 0 to 99 in order, which gives each array its 100 items.
      for (int32_t v = 0; v < kValuesPerRecord; ++v) storage.Append(v);
      HoldValues(*instance, values);
      instances.push_back(instance);
    }
  }
  ~Records() {
    // Releasing a record lets go of its counted array.
    for (Instance* instance : instances) instance->Release();
  }

  // Containers are counted: the member holds the array's tracker.
  static void HoldValues(Instance& record, Instance* values) {
    // Binds to the record's own cell by reference, so that Get works on the member itself and not
    // on a local copy of the pointer.
    auto*& cell = *static_cast<WeakPtrTracker**>(record.FindVarPtr("values"));
    WeakPtrTracker::Get(cell, dynamic_cast<WeakPtrBase*>(values));
  }

  // Every record written one after another.
  void WriteAll(test::MemorySerializer& out) {
    // Starting empty keeps the size at one pass's worth, which the byte counts of the benchmarks
    // rely on.
    out.bytes.clear();
    for (Instance* instance : instances) {
      variable->value.p = instance;
      out.WriteValue(&variable->value, *variable);
    }
    // Leaves no borrowed instance behind in the shared variable.
    variable->value.p = nullptr;
  }
};

Records& Shared() {
  // Built by the first benchmark that asks for it, before its timed loop, so the setup is not
  // measured.
  static Records records;
  return records;
}

void BM_SerializerWrite(benchmark::State& state) {
  Records& records = Shared();
  test::MemorySerializer out;
  for (auto _ : state) {
    records.WriteAll(out);
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.bytes.size()));
}
BENCHMARK(BM_SerializerWrite)->Unit(benchmark::kMillisecond);

void BM_SerializerRead(benchmark::State& state) {
  Records& records = Shared();
  test::MemorySerializer in;
  records.WriteAll(in);
  // Read back into one existing record, which each item refills.
  Instance* target = records.context.CreateClassInstance(*records.record, false);
  // The target gets an array of its own before the first read, as the written records have.
  Records::HoldValues(*target, records.context.CreateClassInstance(*records.ints, false));
  Variable* variable = records.variable;
  for (auto _ : state) {
    in.position = 0;
    bool ok = true;
    for (int n = 0; n < kRecords; ++n) {
      variable->value.p = target;
      // ReadValue stands on the left of && so that it still runs after an earlier failure; the
      // other way round, the remaining records would be skipped and the position would stay
      // behind.
      ok = in.ReadValue(&variable->value, *variable) && ok;
    }
    // The pointer must still be the target: a reader that put a new instance there would not be
    // refilling the existing record.
    if (!ok || variable->value.p != target) state.SkipWithError("the records did not read back");
  }
  // Cleared before the release, so the shared variable does not keep a pointer to the released
  // target.
  variable->value.p = nullptr;
  target->Release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(in.bytes.size()));
}
BENCHMARK(BM_SerializerRead)->Unit(benchmark::kMillisecond);

// The ceiling: the same bytes copied once.
void BM_SerializerBytesMemcpy(benchmark::State& state) {
  Records& records = Shared();
  test::MemorySerializer out;
  records.WriteAll(out);
  // Allocated outside the loop, so only the copy is timed.
  std::vector<uint8_t> copy(out.bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), out.bytes.data(), out.bytes.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the repeated memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.bytes.size()));
}
BENCHMARK(BM_SerializerBytesMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
