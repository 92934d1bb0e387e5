// The start-up step: the pipeline is made over the current renderer with
// the start-up values and the engine's view distance, lands in the
// engine's pipeline slot and says so, and goes with the engine, threads
// and all.

#include "src/render/pipeline/pipeline_start_up.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/render/pipeline/default_pipeline.h"
#include "src/system/engine.h"
#include "tests/src/render/pipeline/task_names.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using PipelineStartUp = RenderFixture;

TEST_F(PipelineStartUp, TheEnginesPipelineSlotHoldsTheDefaultPipelineUntilTheEngineGoes) {
  auto engine = std::make_unique<Engine>(nullptr, "", 1 << 16);
  engine->AddModule(new IRenderer());
  ASSERT_NE(CurrentRenderer(), nullptr);
  ASSERT_TRUE(CreateDefaultPipeline(*engine, 900.0f));
  Module* const slot = engine->SlotModule(ModuleSlot::kPipeline);
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->IsKindOf(&DefaultPipeline::kTypeInfo));
  EXPECT_EQ(engine->FindModule(DefaultPipeline::kTypeInfo), slot);
  const auto& pipeline = static_cast<const DefaultPipeline&>(*slot);
  EXPECT_EQ(pipeline.Desc().farDistance, 900.0f);
  EXPECT_EQ(pipeline.Desc().renderThreadCount, 4u);
  EXPECT_EQ(&pipeline.Renderer(), CurrentRenderer());
  EXPECT_EQ(Count("Render pipeline: the engine's DefaultPipeline module, 4 render threads, 4 sun "
                  "cascades, shadow map size 1024, light level 2, reflection level 0"),
            1u)
      << "graphics are on in the tests: the defaults ask for four cascades of 1024";
  EXPECT_EQ(CountTasksNamed("Render Thread 4"), 1u);
  engine.reset();
  EXPECT_EQ(CountTasksNamed("Render Thread 4"), 0u)
      << "the engine's last release joins the threads";
}

TEST_F(PipelineStartUp, WithoutARendererNothingIsMadeAndTheStepSaysWhy) {
  Engine engine(nullptr, "", 1 << 16);
  ASSERT_EQ(CurrentRenderer(), nullptr);
  EXPECT_FALSE(CreateDefaultPipeline(engine, 900.0f));
  EXPECT_EQ(engine.SlotModule(ModuleSlot::kPipeline), nullptr);
  EXPECT_EQ(Count("No renderer to create the default render pipeline over"), 1u);
}

}  // namespace
}  // namespace zrn::render_test
