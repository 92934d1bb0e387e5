// Many copies of one level drawn by replaying the per-object calls: the
// order of the calls, the runs of like sections and the colour restored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/face_data.h"
#include "models/shape.h"
#include "tests/support/fixed_answer_engine.h"

namespace {

// Records the calls of the instanced draw as short lines.
class RecordingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  // The answer of BeginMeshSections; false plays a mesh whose sections cannot be drawn now.
  bool sectionsNow = true;
  std::vector<std::string> calls;

  // Cutting the text to three characters turns "0.500000" into "0.5". Red stands for the whole
  // colour, as the instances here are grey.
  void SetObjectColor(int32_t context, const Color& color, float alpha, bool apply) override {
    calls.push_back("color " + std::to_string(color.r).substr(0, 3) + " " +
                    std::to_string(alpha).substr(0, 3));
  }
  void BeginMesh(int32_t context, const Matrix4& transform, float value, uint32_t flags,
                 const EngineLevelDraw& draw, int32_t last) override {
    // The x position names the instance: the helper below places them at 1, 2 and so on.
    calls.push_back("begin " + std::to_string(static_cast<int>(transform.position.x)));
  }
  bool BeginMeshSections(int32_t context, int32_t argument, const Shape& shape, int32_t level,
                         uint32_t flags, const EngineLevelDraw& draw, int32_t bias) override {
    return sectionsNow;
  }
  void DrawSection(int32_t context, const Shape& shape, int32_t begin, int32_t end,
                   const ShapeSection& parameters) override {
    // The end is exclusive: "section 0-2" covers the sections 0 and 1.
    calls.push_back("section " + std::to_string(begin) + "-" + std::to_string(end));
  }
  void EndMesh(int32_t context, const Shape& shape) override { calls.push_back("end"); }
};

// Sets two of the values that decide whether neighbouring sections may share a run; the others
// stay at their defaults and so are alike.
ShapeSection Section(uint32_t special, int32_t boneGroup = 0) {
  ShapeSection section;
  section.special = special;
  section.boneGroup = boneGroup;
  return section;
}

// The fade of 0.5 is what arrives as alpha in the "color 0.5 0.5" lines, which tells an instance's
// colour from the closing white "color 1.0 1.0".
std::vector<EngineInstance> Instances(int count) {
  std::vector<EngineInstance> instances(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    instances[static_cast<size_t>(i)].transform.position.x = static_cast<float>(i + 1);
    instances[static_cast<size_t>(i)].color = Color(0.5f, 0.5f, 0.5f);
    instances[static_cast<size_t>(i)].fade = 0.5f;
  }
  return instances;
}

// The engine comes from the caller and its calls are not cleared here, so a second draw on the
// same engine would append to the first one's lines.
std::vector<std::string> Draw(RecordingEngine& engine, const std::vector<ShapeSection>& sections,
                              int count) {
  Shape shape;
  for (const ShapeSection& section : sections) shape.Sections().Add(section);
  const std::vector<EngineInstance> instances = Instances(count);
  engine.DrawMeshTLInstanced(Engine::kImmediate, shape, 0, 0, EngineLevelDraw{}, 0,
                             instances.data(), count, 0.0f, 0);
  return engine.calls;
}

using Calls = std::vector<std::string>;

TEST(InstancedDrawingTest, NoInstanceStillRestoresWhite) {
  RecordingEngine engine;
  // With a count of 0 the loop over the instances adds nothing, and the closing colour call is
  // still made.
  EXPECT_EQ(Draw(engine, {Section(0)}, 0), Calls{"color 1.0 1.0"});
}

TEST(InstancedDrawingTest, EachInstanceGetsItsColourAndMeshAndTheLikeSectionsOneRun) {
  RecordingEngine engine;
  // The first two sections are equal and merge into 0-2; the third has another special value and
  // starts the run 2-3. Both instances repeat the full sequence, colour first.
  EXPECT_EQ(Draw(engine, {Section(0), Section(0), Section(0x1000)}, 2),
            (Calls{"color 0.5 0.5", "begin 1", "section 0-2", "section 2-3", "end", "color 0.5 0.5",
                   "begin 2", "section 0-2", "section 2-3", "end", "color 1.0 1.0"}));
}

TEST(InstancedDrawingTest, SectionsOfTheirOwnPassAreLeftOutAndBreakTheRun) {
  // In the first case both sections are left out, yet the mesh is still begun and ended. In the
  // second the outer two are alike but must not join, since a run 0-3 would draw the section
  // between them as well.
  const struct {
    std::vector<ShapeSection> sections;
    Calls calls;
  } cases[] = {
      {{Section(0x400000), Section(0x10000000)},
       {"color 0.5 0.5", "begin 1", "end", "color 1.0 1.0"}},
      {{Section(0), Section(0x400000), Section(0)},
       {"color 0.5 0.5", "begin 1", "section 0-1", "section 2-3", "end", "color 1.0 1.0"}},
      // Differing in one of the two integer parameters.
      {{Section(0, 1), Section(0, 2)},
       {"color 0.5 0.5", "begin 1", "section 0-1", "section 1-2", "end", "color 1.0 1.0"}},
  };
  for (const auto& c : cases) {
    // A new engine for each case, because the recorded calls pile up.
    RecordingEngine engine;
    EXPECT_EQ(Draw(engine, c.sections, 1), c.calls);
  }
}

TEST(InstancedDrawingTest, WithoutSectionsNowOnlyColourAndMeshAreSet) {
  RecordingEngine engine;
  engine.sectionsNow = false;
  // No "end" follows the "begin": a mesh whose sections were refused is not ended. White is still
  // restored.
  EXPECT_EQ(Draw(engine, {Section(0)}, 1), (Calls{"color 0.5 0.5", "begin 1", "color 1.0 1.0"}));
}

TEST(InstancedDrawingTest, ShadowVolumesAreEachObjectsOwn) {
  RecordingEngine engine;
  std::vector<EngineInstance> instances = Instances(2);
  // Just two distinct addresses; the values are not read.
  int objects[2] = {};
  instances[0].object = &objects[0];
  instances[1].object = &objects[1];
  struct Seen {
    const void* object;
    float x;
    int32_t extraValue;
  };
  std::vector<Seen> seen;
  // The callback captures nothing, so the list it fills travels as the caller pointer given last.
  engine.DrawShadowVolumeInstanced(
      Engine::kImmediate, nullptr, 3, instances.data(), 2, nullptr, 7,
      [](const void* object, int32_t, const void*, int32_t level, const Matrix4& transform,
         const void*, int32_t extraValue, void* caller) {
        static_cast<std::vector<Seen>*>(caller)->push_back(
            {object, transform.position.x, extraValue + level});
      },
      &seen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].object, &objects[0]);
  EXPECT_EQ(seen[1].x, 2.0f);
  // Level 3 plus extra value 7, so one number checks that both reached the callback.
  EXPECT_EQ(seen[1].extraValue, 10);
}

}  // namespace
