// Loads an authored graph from arbitrary bytes: the input is cut at 0x01
// bytes into the main file and the sub-files "a.agr" and "b.agr", served
// from memory beside a fixed anim set template and sync table; a graph
// that loads is linked, saved and its nodes evaluated once.

#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "fuzz/animation/authored_fuzz_files.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/byte_buffer.h"
#include "src/system/streams.h"

namespace agr_fuzz {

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
  }
  return 0;
}

}  // namespace agr_fuzz
