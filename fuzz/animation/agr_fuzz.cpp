// Loads an authored graph from arbitrary bytes: the input is cut at 0x01
// bytes into the main file and the sub-files "a.agr" and "b.agr", served
// from memory beside a fixed anim set template and sync table; a graph
// that loads is linked, saved, its nodes evaluated once with a bare
// context, and its first nodes evaluated as roots for three passes by the
// pose evaluator over a control of the graph.

#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_set.h"
#include "fuzz/animation/authored_fuzz_files.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/byte_buffer.h"
#include "src/system/streams.h"

namespace agr_fuzz {

// Roots tried per input: enough to reach every node type of a seed.
constexpr uint32_t kRootsEvaluated = 8;

zrn::IAnimSetInstance* TheInstance(zrn::authored_fuzz::World& world) {
  static zrn::ResourceObject* const instance = world.manager->GetObject(std::string_view("p.asi"), 0);
  return instance != nullptr && instance->IsKindOf(&zrn::IAnimSetInstance::kTypeInfo)
             ? static_cast<zrn::IAnimSetInstance*>(instance)
             : nullptr;
}

void EvaluatePasses(zrn::authored_fuzz::World& world, zrn::IAnimGraph& graph) {
  zrn::AnimEvaluator* const evaluator = world.core->AcquireEvaluator();
  if (evaluator == nullptr) return;
  zrn::IAnimGraphControl* const control = world.core->CreateGraphControl(&graph, -1, nullptr);
  zrn::IAnimSetInstance* const instance = TheInstance(world);
  const uint32_t roots = graph.GetNodeCount() < kRootsEvaluated ? graph.GetNodeCount() : kRootsEvaluated;
  for (uint32_t i = 0; i < roots; ++i) {
    if (control != nullptr) control->ResetStates();
    for (int pass = 0; pass < 3; ++pass) {
      zrn::AnimEvalInfo info;
      zrn::AnimPose* const pose = evaluator->Evaluate(0.4f * static_cast<float>(pass), 0.4f, instance, control,
                                                      graph.GetNode(i), &info, nullptr);
      if (pose != nullptr) evaluator->ReleasePose(pose);
    }
  }
  if (control != nullptr) world.core->DestroyGraphControl(control);
  world.core->ReleaseEvaluator(evaluator);
}

extern "C" int VORN_FUZZ_ENTRY(agr_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::authored_fuzz::World& world = zrn::authored_fuzz::TheWorld();
  const std::vector<std::string> pieces = zrn::authored_fuzz::Pieces(data, size, 3);
  world.files.Forget();
  world.files.Set("a.agr", pieces[1]);
  world.files.Set("b.agr", pieces[2]);
  zrn::IAnimGraph graph(zrn::IAnimAllocatorGlobal::Instance());
  zrn::CBufferInputStream stream(pieces[0].data(), pieces[0].size());
  if (graph.Load(stream)) {
    zrn::ByteBuffer saved;
    zrn::CMemoryOutputStream out(&saved);
    graph.Save(out, "");
    zrn::AnimEvalContext context;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i) graph.GetNode(i)->Evaluate(context);
    EvaluatePasses(world, graph);
  }
  return 0;
}

}  // namespace agr_fuzz
