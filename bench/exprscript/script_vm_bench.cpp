// Scheduled scripts: one scheduler round over 100 scripts that wait in
// `waitUntil {false}`, beside a native round over 100 waiting callbacks
// ordered the same way; and the save and load of a script holding 1,000
// variables under a 10-frame call stack, beside writing and parsing the same
// names and values as JSON with RapidJSON.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/script_scheduler.h"
#include "exprscript/script_vm.h"
#include "tests/exprscript/machine_commands.h"

namespace {

// Two pairs of benchmarks set the script machine beside native code doing like work. For the idle
// round, SpawningInterpreter turns text into scripts that share one game state and namespace, and
// a scheduler steps them. For save and load, one script runs until it waits, then is written to an
// archive and read back into a new script on every timed pass. The JSON side builds its data by
// hand from the same constants, so a change to BigScript has to be matched there.
constexpr int kScripts = 100;
constexpr int kVariables = 1000;
// The outermost frame, eight calls and the wait.
constexpr int kNestedCalls = 8;

struct SpawningInterpreter {
  SpawningInterpreter() : space(new GameDataNamespace(&state, "bench")) {
    machine_commands::Register(state);
  }
  Ref<ScriptVM> Spawn(const std::string& text) {
    const Ref<GameDataCode> code = new GameDataCode(state, text.c_str(), space.Get());
    return new ScriptVM(state, *code, GameValue(), space.Get(), false);
  }
  // Declared before space, since the namespace is constructed with this object's address; members
  // are destroyed in reverse, so the state also outlives this reference to the namespace.
  GameState state;
  Ref<GameDataNamespace> space;
};

void BM_IdleScriptsRound(benchmark::State& state) {
  SpawningInterpreter interpreter;
  ScriptScheduler scheduler;
  for (int i = 0; i < kScripts; ++i) scheduler.Add(interpreter.Spawn("waitUntil {false}"), false);
  for (auto _ : state) scheduler.Simulate(0.02f, 1.0f);
  // A finished script would make later rounds cheaper than the item count below claims, so the
  // count is checked once the timing is over.
  if (scheduler.Count() != kScripts) state.SkipWithError("a script finished");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScripts);
}
BENCHMARK(BM_IdleScriptsRound);

void BM_IdleCallbacksRoundNative(benchmark::State& state) {
  struct Waiter {
    std::function<bool()> poll;
    float waiting = 0.0f;
  };
  std::vector<Waiter> waiters(kScripts);
  bool flag = false;
  for (Waiter& waiter : waiters) waiter.poll = [&flag] { return flag; };
  for (auto _ : state) {
    for (Waiter& waiter : waiters) waiter.waiting += 0.02f;
    // Every waiter has gained the same 0.02 since it was reset to zero, so this sort sees 100
    // equal keys, and being stable it leaves them in their first order.
    std::stable_sort(waiters.begin(), waiters.end(),
                     [](const Waiter& a, const Waiter& b) { return a.waiting > b.waiting; });
    for (Waiter& waiter : waiters) {
      waiter.waiting = 0.0f;
      benchmark::DoNotOptimize(waiter.poll());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScripts);
}
BENCHMARK(BM_IdleCallbacksRoundNative);

// Gives "_v0 = 0; _v1 = 1; " and so on up to _v999, then eight nested calls around a wait that
// never ends. The assignments come before the first call, so the variables belong to the outermost
// frame, and the endless wait keeps the frames on the stack to be saved.
std::string BigScript() {
  std::string text;
  for (int i = 0; i < kVariables; ++i) {
    text += "_v" + std::to_string(i) + " = " + std::to_string(i) + "; ";
  }
  for (int i = 0; i < kNestedCalls; ++i) text += "call {";
  text += "waitUntil {false}";
  for (int i = 0; i < kNestedCalls; ++i) text += "}";
  return text;
}

void BM_ScriptSaveLoad(benchmark::State& state) {
  SpawningInterpreter interpreter;
  const Ref<ScriptVM> script = interpreter.Spawn(BigScript());
  // This one step has to run the assignments and reach the wait, or the archive would hold a
  // smaller script than the JSON side writes.
  if (script->Simulate(10.0f) || script->Context().CallStackSize() != kNestedCalls + 2) {
    state.SkipWithError("the script did not wait as expected");
    return;
  }
  AutoArray<void*> params;
  params.Add(&interpreter.state);
  int64_t bytes = 0;
  for (auto _ : state) {
    ParamArchiveSave save(1, params);
    save.SerializeObject("script", *script, 0);
    QOStrStream out;
    save.SaveStream(out);
    // Only the written size is counted, once per save and load together; the JSON side counts the
    // same way.
    bytes += static_cast<int64_t>(out.GetTotal());
    QIStrStream in(out.GetData(), static_cast<int32_t>(out.GetTotal()));
    ParamArchiveLoad load;
    load.LoadStream(in);
    load.SetParam(&interpreter.state, kArchiveGameStateParam);
    const Ref<ScriptVM> loaded = new ScriptVM(interpreter.state);
    // Both passes go over the same archive and the same script object, in this order.
    for (int pass = 1; pass <= 2; ++pass) {
      load.SetPass(pass);
      if (load.SerializeObject("script", *loaded, 0) != LSOK) state.SkipWithError("load failed");
    }
    benchmark::DoNotOptimize(loaded->Context().CallStackSize());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ScriptSaveLoad)->Unit(benchmark::kMicrosecond);

void BM_JsonSaveLoadNative(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("callStack");
    writer.StartArray();
    for (int frame = 0; frame < kNestedCalls + 2; ++frame) {
      writer.StartObject();
      writer.Key("parent");
      writer.Int(frame - 1);
      writer.Key("variables");
      writer.StartArray();
      // Frame 0 holds the 1,000 variables and the nine others write an empty list, as in
      // BigScript.
      const int count = frame == 0 ? kVariables : 0;
      for (int i = 0; i < count; ++i) {
        writer.StartObject();
        const std::string name = "_v" + std::to_string(i);
        writer.Key("name");
        writer.String(name.c_str());
        writer.Key("type");
        writer.String("SCALAR");
        writer.Key("value");
        writer.Double(i);
        writer.EndObject();
      }
      writer.EndArray();
      writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    bytes += static_cast<int64_t>(buffer.GetSize());
    rapidjson::Document document;
    document.Parse(buffer.GetString(), buffer.GetSize());
    benchmark::DoNotOptimize(document["callStack"].Size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonSaveLoadNative)->Unit(benchmark::kMicrosecond);

}  // namespace
