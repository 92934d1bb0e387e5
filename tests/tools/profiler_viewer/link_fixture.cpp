/*
 * Linear lookups in a decoded frame: the first match wins, children are not searched, and the
 * pointer is valid only while the searched container lives unchanged.
 */
#include "tests/tools/profiler_viewer/link_fixture.h"

namespace vorn::test {

const profiler_viewer::Thread* FindThread(const profiler_viewer::Frame& frame, const std::string& name) {
  for (const auto& thread : frame.threads) {
    if (thread.name == name) return &thread;
  }
  return nullptr;
}

const profiler_viewer::Node* FindNode(const std::vector<profiler_viewer::Node>& nodes, const std::string& tag) {
  for (const auto& node : nodes) {
    if (node.tag == tag) return &node;
  }
  return nullptr;
}

}  // namespace vorn::test
