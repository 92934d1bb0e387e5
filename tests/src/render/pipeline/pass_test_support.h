#pragma once
// What the pass tests share: a renderer on the recording device with the
// view's targets, a material side that records views and parameters, and
// a material class that counts what it is asked to draw.

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/render/pipeline/pipeline_pass_context.h"
#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::pass_test {

class RecordingPassClass final : public PassClass {
 public:
  void BeginPass(DrawContext&, uint32_t pass) override {
    calls.push_back("Begin" + std::to_string(pass));
  }
  void SetMaterial(DrawContext&, uint32_t, const PipelineMaterial&, const void* data) override {
    passData.push_back(data);
  }
  void Draw(DrawContext&, uint32_t pass, const PipelineMaterial&, const MeshDrawRecord&,
            int32_t) override {
    ++draws;
    drawPasses.push_back(pass);
  }
  void DrawInstanced(DrawContext&, uint32_t pass, const MeshDrawRecord&,
                     const PipelineInstance* const*, uint32_t count) override {
    // Adds the instance count, so `draws` totals items whether a pass batches them or draws them
    // singly, while `drawPasses` gains one entry per call.
    draws += count;
    drawPasses.push_back(pass);
  }
  std::vector<std::string> calls;
  std::vector<uint32_t> drawPasses;
  std::vector<const void*> passData;
  uint32_t draws = 0;
};

class RecordingMaterials final : public PipelineMaterials {
 public:
  float GetGlobalFloat(uint32_t index) const override {
    // An index that no test has set reads as 0 and adds no map entry.
    const auto at = floats.find(index);
    return at != floats.end() ? at->second : 0;
  }
  std::array<float, 4> GetGlobalVector(uint32_t index) const override { return Vector(index); }
  std::array<float, 4> Vector(uint32_t index) const {
    const auto at = vectors.find(index);
    return at != vectors.end() ? at->second : std::array<float, 4>{};
  }
  void SetGlobalVector(uint32_t index, const std::array<float, 4>& value) override {
    vectors[index] = value;
  }
  bool PushViewport(const PassView& view) override {
    viewports.push_back(view);
    ++depth;
    return true;
  }
  // Lowers the same counter as PopView, so a final depth of 0 shows that pushes and pops balance
  // over both kinds together.
  void PopViewport() override { --depth; }
  bool PushView(const PassView& view) override {
    views.push_back(view);
    ++pushedViews;
    ++depth;
    return true;
  }
  void PopView() override { --depth; }

  std::map<uint32_t, float> floats;
  std::map<uint32_t, std::array<float, 4>> vectors;
  std::vector<PassView> views;
  std::vector<PassView> viewports;
  uint32_t pushedViews = 0;
  int depth = 0;
};

// Lists of items drawn by one recording class.
class TestItems {
 public:
  explicit TestItems(PassClass* passClass = nullptr) { material.passClass = passClass; }
  // Keys are the masks shifted to bits 27 and up; sorted.
  MeshItemSet& List(bool descending, std::initializer_list<uint32_t> masks) {
    MeshItemSet& list = lists.emplace_back();
    list.SetDescending(descending);
    // Mask 0x8 becomes bit 30 and 0x1 bit 27. Masks must stay below 0x10, since bit 31 would make
    // the signed key negative and change its place in the order.
    for (const uint32_t mask : masks) Add(list, static_cast<int32_t>(mask << 27));
    list.Sort();
    return list;
  }
  void Add(MeshItemSet& list, int32_t key) {
    instances.emplace_back();
    // The size is read after the append, so identities run 1, 2, 3 and items with equal keys still
    // differ.
    instances.back().identity = instances.size();
    list.Push(MeshItem{&record, &instances.back(), key});
  }
  PipelineMaterial material;
  MeshDrawRecord record{.material = &material};
  // Items hold pointers into this deque and callers keep references into `lists`. Appending to a
  // deque leaves both valid, where a vector could move its elements.
  std::deque<PipelineInstance> instances;
  std::deque<MeshItemSet> lists;
};

class PassFixture : public render_test::RenderFixture {
 protected:
  PassFixture() : renderer_(WithDevice()) {
    shadowMask_ = Keep(renderer_.CreateRenderTarget(64, 64, 87, 0, 0, 0, 0, "ShadowMask"));
    sceneDepth_ = Keep(renderer_.CreateRenderTarget(64, 64, 87, 20, 0, 0, 0, "SceneDepth"));
    rainMask_ = Keep(renderer_.CreateRenderTarget(64, 64, 87, 20, 0, 0, 0, "RainMask"));
    items_.material.passClass = &class_;
  }
  ~PassFixture() override {
    for (RenderTarget* target : targets_) target->Release();
  }
  RenderTarget* Keep(RenderTarget* target) {
    // Takes over the caller's reference, which the destructor releases. A failed creation is
    // passed back as null and not stored.
    if (target != nullptr) targets_.push_back(target);
    return target;
  }
  RenderTarget* DepthMap() {
    return Keep(renderer_.CreateRenderTarget(64, 64, 0, 20, 0, 0, 0, "Map"));
  }
  PassContext& Context() {
    // Built on first use and then reused, so a change a test makes to the context is still there
    // on the next call.
    if (!context_) {
      context_ = std::make_unique<PassContext>(PassContext{renderer_, materials_, {}, {}, 0});
      context_->targets = {sceneDepth_, shadowMask_, rainMask_};
    }
    return *context_;
  }
  size_t CountCalls(const std::string& name) const {
    size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise; names must match in full.
    for (const std::string& call : handles_.device->calls) count += call == name;
    return count;
  }
  bool LastClearWhite() const {
    const float* const c = handles_.device->clearColour;
    return c[0] == 1 && c[1] == 1 && c[2] == 1 && c[3] == 1;
  }
  RecordingPassClass& Classes() { return class_; }
  RecordingMaterials& Materials() { return materials_; }
  TestItems& Items() { return items_; }

  IRenderer& renderer_;
  RenderTarget* shadowMask_ = nullptr;
  RenderTarget* sceneDepth_ = nullptr;
  RenderTarget* rainMask_ = nullptr;

 private:
  RecordingPassClass class_;
  RecordingMaterials materials_;
  TestItems items_;
  std::vector<RenderTarget*> targets_;
  std::unique_ptr<PassContext> context_;
};

}  // namespace zrn::pass_test
