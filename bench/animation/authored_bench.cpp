// Authored graphs beside their peers, in one run:
//  - BM_LoadAuthoredGraph: GetObject (and Release) of an authored graph
//    (a main file, two sub-files of 40 nodes each with an expression to
//    compile), with its anim set template, and of an anim set instance
//    binding 40 clips, from a mounted folder, each a first load (the cache
//    is freed between rounds, outside the timing);
//  - BM_ReadAuthoredBytes: its peer, opening and reading the same files'
//    bytes;
//  - BM_LoadGraphAndTemplate and BM_ReadGraphAndTemplateBytes: the same
//    pair without the instance and its clips (which load on the loader
//    thread);
//  - BM_EvaluateExpression: EvaluateExpression of the compiled
//    "speed > 2.5 && !IsCommand(Jump)" over a control state;
//  - BM_NativeExpression: its peer, the same test written in C++ over the
//    same control state.
// The figures to read: ReadAuthoredBytes / LoadAuthoredGraph (target at
// least 0.5) and EvaluateExpression / NativeExpression (reported).

#include <benchmark/benchmark.h>

#include <bit>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_field_holders.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "core/clock.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace authored_bench {

// Generates a small animation project as text files in a temporary folder, then times loading it,
// reading its raw bytes, and evaluating one compiled expression. AuthoredFolder writes the files,
// mounts them and makes the manager current; it also keeps the list of names that the byte-reading
// benches walk, so both sides cover the same files. The load benches empty the cache between
// rounds with the timer paused. The expression benches need no files: ExpressionFixture declares
// the controls, compiles the text and prepares the control state.
constexpr int kNodesPerFile = 40;
constexpr int kClips = 40;

// Swallows engine log lines, so that logging does not add its own cost or output to the runs.
void DropLine(uint32_t, uint32_t, const char*) {}

// A node with one float expression, as the graph's node types have.
class BenchNode final : public AnimNode {
 public:
  BenchNode(AnimAllocator& allocator, IAnimGraph* graph) : AnimNode(allocator, graph) {}
  class Accessor final : public AnimNodeEditorAcc {
   public:
    using AnimNodeEditorAcc::AnimNodeEditorAcc;
    const char* GetLabel() const override { return "BenchNode"; }
  };
  const char* GetTypeName() const override { return "BenchNode"; }
  AnimNodeEditorAcc* GetEditorAcc() override { return EditorAccOf<Accessor>(); }
  // Enters and leaves without computing anything; the node exists to be loaded and compiled.
  void Evaluate(AnimEvalContext& context) override {
    Enter(context);
    Leave(context);
  }
  // The base class reads its part first, then the expression is read; if the base fails, the
  // expression is not touched.
  bool Load(SAnimLoadInfo& info) override { return AnimNode::Load(info) && weight.Load(info); }
  // Compiles once the graph's controls are there, since the expression names the variable speed.
  // The node is put into info before the compile, and the outcome is both kept in valid_ and
  // returned.
  bool PostLoad(SAnimPostLoadInfo& info) override {
    info.node = this;
    return valid_ = weight.Compile(info, graph_->GetControls());
  }
  AnimExprHolder weight{AnimExprType::kFloat};
};

// Has no tracks and a single event, so loading 40 of these weighs the handling of the files far
// more than any key data.
std::string Clip() {
  std::string error;
  return anim_builder::BuildAnimation(
      R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [], "events": [{"frame": 3, "name": "step"}]})", "",
      error);
}

class AuthoredFolder {
 public:
  AuthoredFolder() {
    SetEngineLogSink(&DropLine);
    // Registered before any graph is loaded, as the sub-files name this type in their $Node
    // blocks.
    AnimNodeFactoryTable::Instance().Register("BenchNode", &CreateAnimNodeIn<BenchNode>);
    std::string anims;
    std::string pairs;
    const std::string clip = Clip();
    for (int i = 0; i < kClips; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "a%02d", i);
      anims += std::string("   ") + name + "\n";
      pairs += std::string("  ") + name + " anims/" + name + ".anm\n";
      Write(std::string("anims/") + name + ".anm", clip);
    }
    // The counts written here and in the instance below come from kClips, the same constant that
    // drives the loop building the lists, so header and list cannot drift apart.
    Write("anims/set.ast", "$animsettemplate {\n #ngrouptypes 1\n $groupType {\n  #ngroupnames 0\n  #nanims " +
                               std::to_string(kClips) + "\n  $anims {\n" + anims + "  }\n }\n}\n");
    Write("anims/set.asi", "$animsetinstance {\n #template anims/set.ast\n #nparents 0\n #nsources " +
                               std::to_string(kClips) + "\n $animations {\n" + pairs + " }\n}\n");
    for (const char* file : {"graphs/a.agr", "graphs/b.agr"}) {
      std::string nodes;
      // Character 7 of "graphs/a.agr" is the letter after the slash, so the nodes are called a0 to
      // a39 and b0 to b39 and no name occurs twice across the two files. Each node adds its own
      // number in the expression, which gives every file 40 different texts to compile.
      for (int i = 0; i < kNodesPerFile; ++i)
        nodes += "\t\t$Node BenchNode {\n\t\t\t\"" + std::string(file).substr(7, 1) + std::to_string(i) +
                 "\" \"\"\n\t\t\t\"clamp(speed * 0.5 + " + std::to_string(i) + ", 0, 1)\"\n\t\t\t$EditorData {\n"
                 "\t\t\t\t#EditorPos 10 20\n\t\t\t}\n\t\t}\n";
      Write(file, std::string("$AnimGraph 5 {\n\t$Sheet \"") + file + "\" {\n" + nodes + "\t}\n}\n");
    }
    // Holds no nodes itself: it declares the command and the variable and pulls in both sub-files,
    // whose expressions use speed.
    Write("graphs/main.agr",
          "$AnimGraph 5 {\n\t#AnimSetTemplate \"anims/set.ast\"\n\t$Controls {\n\t\t$Commands {\n\t\t\tJump 3\n\t\t}\n"
          "\t\t$Vars {\n\t\t\t#Var speed float 0 0 10 \"\"\n\t\t}\n\t\t$Expressions {\n\t\t}\n"
          "\t\t$DebugControls {\n\t\t}\n\t}\n\t$Files {\n\t\t\"graphs/a.agr\"\n\t\t\"graphs/b.agr\"\n\t}\n}\n");
    // The folder is mounted and made the current file system before the manager exists. The loader
    // hook is needed only while the manager is constructed and is cleared afterwards.
    fileSystem.AddPath(temp_.Path().c_str(), 0, "data", 10, 0);
    SetFileSystem(&fileSystem);
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
    manager = std::make_unique<IResourceManager>();
    manager->MakeCurrent();
    InstallAnimationResourceLoaders(nullptr, nullptr);
    core_ = std::make_unique<AnimCore>(nullptr, 0);
  }
  ~AuthoredFolder() {
    // Takes things down in the reverse order of the constructor: core, manager, then the global
    // file system pointer, all before the members themselves go.
    core_.reset();
    manager.reset();
    SetFileSystem(nullptr);
  }

  std::vector<std::string> files;
  IFileSystemPosix fileSystem{false};
  std::unique_ptr<IResourceManager> manager;

 private:
  // Every file written is also recorded, which makes files the full list for the reading benches:
  // 40 clips, the template, the instance and three graphs, 45 in all.
  void Write(const std::string& name, const std::string& text) {
    temp_.Write(name, text);
    files.push_back(name);
  }

  vorn::test::TempDir temp_;
  std::unique_ptr<AnimCore> core_;
};

void BM_LoadAuthoredGraph(benchmark::State& state) {
  AuthoredFolder folder;
  for (auto _ : state) {
    ResourceObject* const graph = folder.manager->GetObject(std::string_view("graphs/main.agr"), 0);
    ResourceObject* const instance = folder.manager->GetObject(std::string_view("anims/set.asi"), 0);
    // Checking for 80 nodes proves that both sub-files were taken in; a main file alone would give
    // a graph without nodes and a flattering time.
    if (graph == nullptr || instance == nullptr ||
        static_cast<const IAnimGraph*>(graph)->GetNodeCount() != 2 * kNodesPerFile) {
      state.SkipWithError("the graph did not load");
      return;
    }
    // The instance asks for its clips on the loader thread: the load ends
    // when every one is in.
    const auto& slots = static_cast<const IAnimSetInstance*>(instance)->Slots();
    for (;;) {
      // A clip counts as missing while its slot is empty or its animation still has a load
      // pending, and the manager's own queue must be empty too. Update lets finished loads be
      // taken in on this thread, and the yield gives the loader thread room to run.
      bool pending = folder.manager->GetPendingLoadCount() != 0;
      for (const IAnimSetInstance::Slot& slot : slots)
        pending = pending || slot.animation.Get() == nullptr || slot.animation->PendingLoad() != nullptr;
      if (!pending) break;
      folder.manager->Update(GetPerformanceTicks(), 15.0);
      std::this_thread::yield();
    }
    benchmark::DoNotOptimize(graph);
    instance->Release();
    graph->Release();
    state.PauseTiming();
    // Both references are released first, so the graph and the instance can leave the cache and
    // the next round is a first load again.
    folder.manager->FreeCached();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAuthoredGraph)->Unit(benchmark::kMicrosecond);

void BM_LoadGraphAndTemplate(benchmark::State& state) {
  AuthoredFolder folder;
  for (auto _ : state) {
    ResourceObject* const graph = folder.manager->GetObject(std::string_view("graphs/main.agr"), 0);
    if (graph == nullptr || static_cast<const IAnimGraph*>(graph)->GetNodeCount() != 2 * kNodesPerFile) {
      state.SkipWithError("the graph did not load");
      return;
    }
    benchmark::DoNotOptimize(graph);
    graph->Release();
    state.PauseTiming();
    folder.manager->FreeCached();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadGraphAndTemplate)->Unit(benchmark::kMicrosecond);

void ReadFiles(benchmark::State& state, bool graphOnly) {
  AuthoredFolder folder;
  std::vector<char> buffer;
  for (auto _ : state) {
    for (const std::string& name : folder.files) {
      // For the smaller pair only the three graphs and the template are read, 4 of the 45 files,
      // to match what BM_LoadGraphAndTemplate loads.
      if (graphOnly && name.find(".agr") == std::string::npos && name.find(".ast") == std::string::npos) continue;
      CFileInputStream stream(name.c_str());
      buffer.resize(static_cast<size_t>(stream.Remaining()));
      // A short read stops the bench with an error, so a file only partly read cannot pass for a
      // fast one.
      if (!stream.IsOpen() || stream.Read(buffer.data(), buffer.size()) != buffer.size()) {
        state.SkipWithError("a file did not read");
        return;
      }
      benchmark::DoNotOptimize(buffer.data());
    }
  }
}

void BM_ReadAuthoredBytes(benchmark::State& state) {
  ReadFiles(state, false);
}
BENCHMARK(BM_ReadAuthoredBytes)->Unit(benchmark::kMicrosecond);

void BM_ReadGraphAndTemplateBytes(benchmark::State& state) {
  ReadFiles(state, true);
}
BENCHMARK(BM_ReadGraphAndTemplateBytes)->Unit(benchmark::kMicrosecond);

struct ExpressionFixture {
  ExpressionFixture() {
    AnimVarDecl speed;
    speed.nameId = core.InternName("speed");
    speed.kind = AnimValueKind::kFloat;
    controls.variables.push_back(speed);
    // Jump gets the id 3, the number that the native bench looks up directly.
    controls.commands.push_back({core.InternName("Jump"), 3, 3});
    AnimExprCompileResult result;
    CompileExpression("speed > 2.5 && !IsCommand(Jump)", controls, result);
    code = result.code;
    control = std::make_unique<IAnimGraphControl>(controls, IAnimAllocatorGlobal::Instance());
    // Issues two other commands, 7 and 9, so that the search for Jump has entries to pass over and
    // still finds nothing. The negated half of the expression is thus true, and speed alone
    // decides the result.
    control->IssueCommand(7, 0, 0.0f);
    control->IssueCommand(9, 0, 0.0f);
  }
  AnimCore core{nullptr, 0};
  AnimGraphControls controls;
  std::vector<uint8_t> code;
  std::unique_ptr<IAnimGraphControl> control;
};

void BM_EvaluateExpression(benchmark::State& state) {
  ExpressionFixture fixture;
  AnimEvalContext context;
  float speed = 0.0f;
  for (auto _ : state) {
    // Climbs from 0 to just past 5 in steps of 0.01 and starts over, so the comparison with 2.5 is
    // true for about half of the rounds and the input keeps changing.
    speed = speed > 5.0f ? 0.0f : speed + 0.01f;
    // Variables are stored as 32-bit integers, so the float goes in as its bit pattern and not as
    // a rounded number. Slot 0 is speed, the only variable declared.
    fixture.control->Values()[0] = std::bit_cast<int32_t>(speed);
    benchmark::DoNotOptimize(EvaluateExpression(fixture.code.data(), fixture.code.size(), fixture.control.get(),
                                                &context, AnimExprType::kBool));
  }
}
BENCHMARK(BM_EvaluateExpression);

void BM_NativeExpression(benchmark::State& state) {
  ExpressionFixture fixture;
  float speed = 0.0f;
  for (auto _ : state) {
    speed = speed > 5.0f ? 0.0f : speed + 0.01f;
    fixture.control->Values()[0] = std::bit_cast<int32_t>(speed);
    const IAnimGraphControl& control = *fixture.control;
    // Reads speed back out of the control state instead of using the local, so it does the same
    // fetch as the compiled form. The command lookup runs only when speed is above 2.5.
    const bool result = std::bit_cast<float>(control.Values()[0]) > 2.5f && control.FindCommand(3) == nullptr;
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_NativeExpression);

}  // namespace authored_bench
}  // namespace zrn
