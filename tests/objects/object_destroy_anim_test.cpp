/*
 * Builds an ObjectDestroyAnim from a model and a "destruction" config class and checks which
 * entries it keeps and what it reports. The config is saved as text and parsed again, so the
 * constructor reads entries as the parser makes them. Log silencing is off only while the
 * constructor runs, and a recorder made just before it collects the lines.
 */
#include "objects/object_destroy_anim.h"

#include <string>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_array.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/objects/object_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A "destruction" class whose "animations" holds one animation of three
// values and one bare text, written as configuration text and read back
// by the parser.
void WriteAndParse(ParamFile& parsed) {
  ParamFile written;
  ParamClass* const destruction = written.AddClass("destruction");
  const ParamEntryPtr animations = destruction->AddArray("animations");
  IParamArrayValue* const entry = animations->AddArrayValue();
  entry->AddValue("anim\\collapse.rtm");
  entry->AddValue(int32_t{2});
  entry->AddValue(int32_t{5});
  // Added straight to the outer array, so it is a plain value and not an array of three; the first
  // test expects this one to be reported.
  animations->AddValue("anim\\lonely.rtm");
  QOStrStream out;
  written.SaveText(out, 0, "\n");
  const std::string text(out.GetData(), static_cast<size_t>(out.GetTotal()));
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(parsed.ParseStream(in), LSOK) << text;
}

TEST(ObjectDestroyAnimTest, ThreeValueEntriesOnlyOthersReported) {
  ParamFile config;
  WriteAndParse(config);
  const ParamEntryPtr destruction = config.FindEntry("destruction");
  ASSERT_FALSE(destruction.IsNull());
  Ref<LODShape> model = objects_test::BuildModel(objects_test::ModelRecipe{});
  // The second test leaves this out, and then no entry is read at all.
  model->skeleton = new Skeleton;

  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  RecordingFrameFunctions recorder;
  const Ref<ObjectDestroyAnim> anims(new ObjectDestroyAnim(*model, *destruction));
  // Restored before the first assertion, because a failed ASSERT leaves the test at once and would
  // carry the changed setting into later tests.
  SetLogsSilenced(silenced);

  ASSERT_EQ(anims->Size(), 1);
  EXPECT_STREQ((*anims)[0].animation->File().CStr(), "anim\\collapse.rtm");
  EXPECT_FLOAT_EQ((*anims)[0].first, 2.0f);
  EXPECT_FLOAT_EQ((*anims)[0].second, 5.0f);
  EXPECT_EQ(model->animationType, 2);
  const std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 matches only at the start, so this checks the prefix.
  EXPECT_EQ(lines[0].rfind("Bad animation in ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("destruction"), std::string::npos) << lines[0];
}

TEST(ObjectDestroyAnimTest, ModelWithoutSkeletonGivesNoEntries) {
  ParamFile config;
  WriteAndParse(config);
  Ref<LODShape> model = objects_test::BuildModel(objects_test::Named("structures\\wall.p3d"));
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  RecordingFrameFunctions recorder;
  const Ref<ObjectDestroyAnim> anims(new ObjectDestroyAnim(*model, *config.FindEntry("destruction")));
  SetLogsSilenced(silenced);
  EXPECT_EQ(anims->Size(), 0);
  // The whole list is compared: the missing skeleton is the one line reported, and the bare text
  // adds none.
  EXPECT_EQ(recorder.Texts(Slot::LstF), std::vector<std::string>{"No skeleton given for structures\\wall.p3d destruction"});
}

}  // namespace
