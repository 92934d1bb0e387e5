#pragma once
// A graph instance's context for the compiled-node tests: value
// definitions and their values, the stamp, the functions and a fixed draw.

#include <vector>

#include "animation/compiled/anim_graph_context.h"

namespace zrn::animation_test {

class TestGraph final : public AnimGraphContext {
 public:
  TestGraph(std::vector<AnimGraphValueDef> definitions, size_t variables)
      : definitions_(std::move(definitions)), variables_(variables), values_(definitions_) {}

  AnimGraphVars& Values() override { return values_; }
  int64_t Stamp() const override { return stamp; }
  bool FindNodeTimes(int32_t, float&, float&, float&) override { return false; }
  float Random() override { return draw; }
  size_t VariableCount() const override { return variables_; }
  void RaiseStamp() override { ++stamp; }
  AnimFunctionTable& Functions() override { return functions; }

  AnimLoadContext Load(uint32_t version) const { return {definitions_, variables_, version, 0}; }

  int64_t stamp = 0;
  float draw = 0.5f;
  AnimFunctionTable functions;

 private:
  std::vector<AnimGraphValueDef> definitions_;
  size_t variables_;
  AnimGraphVars values_;
};

}  // namespace zrn::animation_test
