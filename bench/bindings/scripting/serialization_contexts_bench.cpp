// A script instance of 100 members (25 each of ints, floats, strings and
// vectors) written and read through the stream contexts, beside msgpack-c
// packing and unpacking the same 100 values.

#include <benchmark/benchmark.h>
#include <msgpack.h>

#include <cstring>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "bindings/scripting/serialization_contexts.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

// Times writing and reading one set of values as a script instance through the stream contexts and
// as a msgpack array. TheValues supplies the numbers and texts to both sides, and the fixture
// copies them into the members of a script object once, before any timing. The two read benchmarks
// encode their input ahead of the loop, so only decoding is measured there. The script benchmarks
// share one fixture, so each has to leave its variables ready for the next call.
constexpr int kPerKind = 25;

// Plain C++ storage for the values, used both as the source for the two encoders and as the
// destination of the msgpack read.
struct Values {
  int32_t ints[kPerKind];
  float floats[kPerKind];
  std::string texts[kPerKind];
  float vectors[kPerKind][3];
};

const Values& TheValues() {
  static const Values values = [] {
    Values v;
    for (int n = 0; n < kPerKind; ++n) {
      // Runs from -50000 at n = 0 to 24 * 104729 - 50000 = 2463496. msgpack picks the shortest
      // integer form, so sizes vary: 54729 at n = 1 takes three bytes, 159458 at n = 2 takes five.
      v.ints[n] = n * 104729 - 50000;
      v.floats[n] = static_cast<float>(n) * 37.25f + 0.125f;
      v.texts[n] = "Item_" + std::to_string(n * 7919);
      v.vectors[n][0] = static_cast<float>(n) * 100.5f;
      v.vectors[n][1] = static_cast<float>(n) * 0.75f;
      v.vectors[n][2] = static_cast<float>(n) * -12.0f;
    }
    return v;
  }();
  return values;
}

// Holds the script context, a class built at run time and two variables of that class. The context
// is declared first because the initializer of record uses it. Only source gets an instance here;
// target stays empty until the read benchmark fills it.
struct Fixture {
  ScriptContext context{CreateStaticBuffer(1 << 18, false)};
  Class* record = context.RootClass()->CreateDerivedClass(context, context.CanonicalName("Record"), 0);
  Variable* source = nullptr;
  Variable* target = nullptr;

  Fixture() {
    SetLogsSilenced(true);
    // All members are added before the instance is created below, and in the order i0, f0, s0, v0,
    // i1 and so on, the same interleaving PackValues uses.
    for (int n = 0; n < kPerKind; ++n) {
      Add(context.IntType(), "i", n);
      Add(context.FloatType(), "f", n);
      Add(context.StringType(), "s", n);
      Add(context.VectorType(), "v", n);
    }
    source = context.NewVariable(record, 0, 1, true, "source");
    target = context.NewVariable(record, 0, 1, true, "target");
    Instance* const instance = context.CreateClassInstance(*record, false);
    const Values& values = TheValues();
    for (int n = 0; n < kPerKind; ++n) {
      const std::string suffix = std::to_string(n);
      std::memcpy(instance->FindVarPtr("i" + suffix), &values.ints[n], 4);
      std::memcpy(instance->FindVarPtr("f" + suffix), &values.floats[n], 4);
      context.SetString(values.texts[n].c_str(), nullptr,
                        static_cast<const char**>(instance->FindVarPtr("s" + suffix)), true);
      float* xyz = nullptr;
      // A vector member's slot holds a pointer to its floats, so the pointer is read out first and
      // the 12 bytes of three floats go where it points. Ints and floats sit in the slot itself.
      std::memcpy(&xyz, instance->FindVarPtr("v" + suffix), sizeof xyz);
      std::memcpy(xyz, values.vectors[n], 12);
    }
    source->value.p = instance;
  }
  // Names the member by prefix and number, such as "v3", which is how the constructor finds it
  // again. The cast to MemberVariable is unchecked and relies on kVarMember having been passed to
  // NewVariable.
  void Add(VarType* type, const char* prefix, int n) {
    const std::string name = prefix + std::to_string(n);
    Variable* variable = context.NewVariable(type, kVarMember, 1, false, context.CanonicalName(name.c_str()));
    if (type->Kind() == kKindVector) variable->flags |= kVarStaticArray;
    record->AddVariable(static_cast<MemberVariable*>(variable));
  }
};

Fixture& TheFixture() {
  // Built on first use and never deleted, so no destructor of the context runs at exit.
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_StreamContextWriteInstance(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  size_t bytes = 0;
  for (auto _ : state) {
    // A new stream for each pass keeps the output from piling up, so bytes is the size of one
    // encoded instance.
    QOStrStream out;
    game::ParamsWriteContextQStream writer(nullptr, out);
    if (!writer.WriteValue(&fixture.source->value, *fixture.source)) state.SkipWithError("write");
    bytes = out.GetTotal();
    benchmark::DoNotOptimize(out.GetData());
  }
  // The rate counts this format's own bytes. As the two formats encode the values in different
  // sizes, time per iteration is the fairer comparison.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_StreamContextWriteInstance);

// The peer's form of the values: one array of int, float, text and
// three-float array per member.
void PackValues(msgpack_packer& packer, const Values& values) {
  // The header promises 4 * 25 = 100 elements and the loop must deliver exactly that many; a
  // vector counts as one, being a nested array.
  msgpack_pack_array(&packer, 4 * kPerKind);
  for (int n = 0; n < kPerKind; ++n) {
    msgpack_pack_int32(&packer, values.ints[n]);
    msgpack_pack_float(&packer, values.floats[n]);
    msgpack_pack_str(&packer, values.texts[n].size());
    msgpack_pack_str_body(&packer, values.texts[n].data(), values.texts[n].size());
    msgpack_pack_array(&packer, 3);
    for (const float c : values.vectors[n]) msgpack_pack_float(&packer, c);
  }
}

void BM_MsgpackPackSameValues(benchmark::State& state) {
  const Values& values = TheValues();
  size_t bytes = 0;
  for (auto _ : state) {
    msgpack_sbuffer buffer;
    // The buffer starts empty and is destroyed on each pass, so its growth is part of the measured
    // time.
    msgpack_sbuffer_init(&buffer);
    msgpack_packer packer;
    msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
    PackValues(packer, values);
    bytes = buffer.size;
    benchmark::DoNotOptimize(buffer.data);
    msgpack_sbuffer_destroy(&buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MsgpackPackSameValues);

void BM_StreamContextReadInstance(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  QOStrStream out;
  game::ParamsWriteContextQStream writer(nullptr, out);
  writer.WriteValue(&fixture.source->value, *fixture.source);
  const std::string bytes(out.GetData(), out.GetTotal());
  // Read into one instance, as the peer reads into one set of variables.
  fixture.target->value.p = fixture.context.CreateClassInstance(*fixture.record, false);
  for (auto _ : state) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    game::ParamsReadContextQStream reader(nullptr, in);
    if (!reader.ReadValue(&fixture.target->value, *fixture.target)) state.SkipWithError("read");
    benchmark::DoNotOptimize(fixture.target->value.p);
  }
  // The fixture outlives this function, which the library may call several times with different
  // iteration counts. Releasing the instance and clearing the pointer lets each call start with an
  // empty target.
  static_cast<Instance*>(fixture.target->value.p)->Release();
  fixture.target->value.p = nullptr;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_StreamContextReadInstance);

void BM_MsgpackUnpackSameValues(benchmark::State& state) {
  const Values& values = TheValues();
  msgpack_sbuffer buffer;
  msgpack_sbuffer_init(&buffer);
  msgpack_packer packer;
  msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
  PackValues(packer, values);
  // The values land in variables as the script's members would hold them.
  Values read;
  for (auto _ : state) {
    msgpack_unpacked unpacked;
    msgpack_unpacked_init(&unpacked);
    size_t offset = 0;
    if (msgpack_unpack_next(&unpacked, buffer.data, buffer.size, &offset) !=
        MSGPACK_UNPACK_SUCCESS) {
      state.SkipWithError("unpack");
    }
    const msgpack_object_array& all = unpacked.data.via.array;
    // Member group n starts at element 4 * n: for n = 2 the int, float, text and vector are
    // elements 8 to 11. The size test keeps the loop from indexing an array that does not have all
    // 100.
    for (int n = 0; n < kPerKind && all.size == 4u * kPerKind; ++n) {
      // Non-negative integers are decoded into the unsigned field of the same union; reading them
      // as i64 gives the same value for this range.
      read.ints[n] = static_cast<int32_t>(all.ptr[4 * n].via.i64);
      read.floats[n] = static_cast<float>(all.ptr[4 * n + 1].via.f64);
      // Copies the text, so it stays valid after unpacked is destroyed at the end of the pass.
      read.texts[n].assign(all.ptr[4 * n + 2].via.str.ptr, all.ptr[4 * n + 2].via.str.size);
      const msgpack_object_array& xyz = all.ptr[4 * n + 3].via.array;
      for (uint32_t c = 0; c < 3 && c < xyz.size; ++c) {
        read.vectors[n][c] = static_cast<float>(xyz.ptr[c].via.f64);
      }
    }
    benchmark::DoNotOptimize(read.ints[kPerKind - 1]);
    msgpack_unpacked_destroy(&unpacked);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size));
  msgpack_sbuffer_destroy(&buffer);
}
BENCHMARK(BM_MsgpackUnpackSameValues);

}  // namespace
