#pragma once
// A small node type for the authored graph tests: the base fields, then
// one float expression ("Weight"); it links by compiling the expression
// against the graph's controls.

#include "animation/authored/anim_field_holders.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_node.h"

namespace zrn::authored_test {

class TestNode final : public AnimNode {
 public:
  static constexpr const char* kType = "TestNode";

  TestNode(AnimAllocator& allocator, IAnimGraph* graph) : AnimNode(allocator, graph) {}

  class Accessor final : public AnimNodeEditorAcc {
   public:
    using AnimNodeEditorAcc::AnimNodeEditorAcc;
    const char* GetLabel() const override { return kType; }
  };

  const char* GetTypeName() const override { return kType; }
  AnimNodeEditorAcc* GetEditorAcc() override { return EditorAccOf<Accessor>(); }
  void Evaluate(AnimEvalContext& context) override {
    Enter(context);
    Leave(context);
  }
  bool Load(SAnimLoadInfo& info) override { return AnimNode::Load(info) && weight.Load(info); }
  bool PostLoad(SAnimPostLoadInfo& info) override {
    info.node = this;
    valid_ = graph_ != nullptr && weight.Compile(info, graph_->GetControls());
    return valid_;
  }
  bool Save(SAnimSaveInfo& info) override {
    AnimNode::Save(info);
    info.writer.NewLine();
    weight.Save(info);
    return true;
  }

  AnimExprHolder weight{AnimExprType::kFloat};
};

inline void RegisterTestNodes() {
  AnimNodeFactoryTable::Instance().Register(TestNode::kType, &CreateAnimNodeIn<TestNode>);
}

}  // namespace zrn::authored_test
