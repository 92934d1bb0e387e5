// Script strings and instances beside their standard peers: string
// assignment patterns against std::string, instance create and delete of a
// 64-byte class, with and without pooling, against new and delete.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace {

// Times script string operations and instance creation beside std::string and plain new and
// delete. The string benchmarks work on one variable of a StringVariableContext, whose members are
// initialized in order because the variable and the literal both come from the context. Its
// destructor releases the string held by the variable before the context is destroyed.
// ScriptInstances builds a class and repeatedly creates and releases one instance, with the pool
// limit as the only difference between its two callers.
struct StringVariableContext {
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  zrn::Variable* variable = context.NewVariable(context.StringType(), 0, 1, true, "s");
  const char* literal = context.Pool().Intern("a pooled literal of the module");
  ~StringVariableContext() { zrn::VarType::ReleaseValue(*variable, nullptr); }
};

void BM_ScriptStringLiteralShare(benchmark::State& state) {
  StringVariableContext bench;
  for (auto _ : state) {
    // The text comes from the context's own pool and is passed with a last argument of false,
    // whereas the copy benchmark passes outside text with true.
    bench.context.SetString(bench.literal, bench.variable, &bench.variable->value.text, false);
    benchmark::DoNotOptimize(bench.variable->value.text);
  }
}
BENCHMARK(BM_ScriptStringLiteralShare);

void BM_ScriptStringCopyInPlace(benchmark::State& state) {
  StringVariableContext bench;
  const std::string source = "a text copied into an owned block";
  for (auto _ : state) {
    bench.context.SetString(source.c_str(), bench.variable, &bench.variable->value.text, true);
    benchmark::DoNotOptimize(bench.variable->value.text);
  }
}
BENCHMARK(BM_ScriptStringCopyInPlace);

void BM_ScriptStringConcat(benchmark::State& state) {
  StringVariableContext bench;
  for (auto _ : state) {
    bench.context.ConcatStrings("first half, ", "second half", &bench.variable->value.text);
    benchmark::DoNotOptimize(bench.variable->value.text);
  }
}
BENCHMARK(BM_ScriptStringConcat);

void BM_StdStringAssign(benchmark::State& state) {
  const std::string source = "a text copied into an owned block";
  std::string target;
  for (auto _ : state) {
    // The 33 characters exceed the in-object buffer of the common standard libraries, so the first
    // pass allocates and later ones can reuse that capacity.
    target = source;
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_StdStringAssign);

void BM_StdStringConcat(benchmark::State& state) {
  const std::string first = "first half, ";
  const std::string second = "second half";
  std::string target;
  for (auto _ : state) {
    // Builds a temporary of 12 + 11 = 23 characters and moves it into target, so a new string is
    // made on each pass.
    target = first + second;
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_StdStringConcat);

void ScriptInstances(benchmark::State& state, uint16_t poolLimit) {
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  zrn::Class* cls = context.RootClass()->CreateDerivedClass(context, "Sixty", 0);
  cls->SetPoolLimit(poolLimit);
  // 16-byte header and 48 bytes of members: a 64-byte instance.
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
    // Six members of 8 bytes make up the 48, so adding or dropping a name would end the match with
    // the 64 bytes of BM_NewDelete64.
    auto* member = context.NewVariable(context.FuncType(), zrn::kVarMember, 1, false, name);
    // static_cast checks nothing at run time; it relies on kVarMember making NewVariable produce a
    // MemberVariable.
    cls->AddVariable(static_cast<zrn::MemberVariable*>(member));
  }
  for (auto _ : state) {
    zrn::Instance* instance = context.CreateClassInstance(*cls, false);
    benchmark::DoNotOptimize(instance);
    // Released before the next is created, so the loop never has more than one instance in use.
    instance->Release();
  }
}

void BM_ScriptInstanceUnpooled(benchmark::State& state) {
  ScriptInstances(state, 0);
}
BENCHMARK(BM_ScriptInstanceUnpooled);

void BM_ScriptInstancePooled(benchmark::State& state) {
  ScriptInstances(state, 8);
}
BENCHMARK(BM_ScriptInstancePooled);

void BM_NewDelete64(benchmark::State& state) {
  struct Block {
    char bytes[64];
  };
  for (auto _ : state) {
    // The parentheses zero the 64 bytes, so the time covers clearing the block as well as
    // allocating it.
    auto* block = new Block();
    // Exposes the pointer so that the compiler can't remove the new and delete pair.
    benchmark::DoNotOptimize(block);
    delete block;
  }
}
BENCHMARK(BM_NewDelete64);

}  // namespace
