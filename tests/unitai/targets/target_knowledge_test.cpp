// A unit's snapshot of another object: its defaults, its answers, and its
// saved form that leaves defaults out.

#include "unitai/targets/target_knowledge.h"

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {
namespace {

// Writes the record under the key "target" and returns the archive as text, so a test can search
// it for single entries or pass it to Load. The record is not const because serializing takes it
// by plain reference.
std::string Save(TargetKnowledge& target) {
  ParamArchiveSave archive(1);
  EXPECT_EQ(archive.SerializeObject("target", target, 0), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// Only pass 1 is run. The result is returned and not checked here, so the caller can stop with
// ASSERT before reading a record that failed to load.
LSError Load(const std::string& text, TargetKnowledge& target) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  archive.SetPass(1);
  return archive.SerializeObject("target", target, 0);
}

TEST(TargetKnowledge, AFreshRecordKnowsNothing) {
  const TargetKnowledge target;
  // Side 4 is the value a record has when no side was set, and it is also what loading falls back
  // to when the entry is absent.
  EXPECT_EQ(target.GetSide(), 4);
  EXPECT_EQ(target.GetPosition().x, 0.0f);
  EXPECT_EQ(target.GetPosition().y, 0.0f);
  EXPECT_EQ(target.GetPosition().z, 0.0f);
  EXPECT_EQ(target.GetType(), nullptr);
  // The default time is one above the lowest 32-bit integer.
  EXPECT_EQ(target.GetLastSeen().Milliseconds(), -2147483647);
  // Being known alive only means neither vanished nor destroyed, so a record with no knowledge at
  // all answers true.
  EXPECT_TRUE(target.IsKnownAlive());
  EXPECT_FALSE(target.IsExact());
  EXPECT_EQ(target.IdExact().Get(), nullptr);
}

TEST(TargetKnowledge, ItAnswersFromItsSnapshot) {
  TargetKnowledge target;
  target.SetPosition(Vector3(3.0f, 0.0f, 4.0f));
  // The offsets 3 and 4 give 9 + 16 = 25 squared and a distance of 5, so the two functions cannot
  // be mixed up unnoticed.
  EXPECT_FLOAT_EQ(target.DistanceTo(Vector3(0.0f, 0.0f, 0.0f)), 5.0f);
  EXPECT_FLOAT_EQ(target.DistanceSquaredTo(Vector3(0.0f, 0.0f, 0.0f)), 25.0f);
  EXPECT_EQ(target.DistanceTo(Vector3(3.0f, 0.0f, 4.0f)), 0.0f);
  EXPECT_EQ(target.GetDirection().z, 1.0f);
  EXPECT_EQ(target.GetDirection().x, 0.0f);
  EXPECT_EQ(target.GetSpeed().SquaredSize(), 0.0f);
  // Vanished alone is enough to end "known alive", while the destroyed flag stays false: the two
  // are separate flags with one combined question.
  target.SetVanished(true);
  EXPECT_TRUE(target.IsVanishedOrDestroyed());
  EXPECT_FALSE(target.IsDestroyed());
  EXPECT_FALSE(target.IsKnownAlive());
}

TEST(TargetKnowledge, DefaultsAreNotSavedAndReadBackAsDefaults) {
  TargetKnowledge fresh;
  const std::string empty = Save(fresh);
  for (const char* key : {"side", "position", "type", "lastSeen", "vanished", "destroyed", "idExact"})
    EXPECT_EQ(empty.find(key), std::string::npos) << key << "\n" << empty;
  // The target of the load starts with values other than the defaults. Loading has to write a
  // default for each absent entry; if it skipped them, side 1 and the old position would remain.
  TargetKnowledge changed;
  changed.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
  changed.SetSide(1);
  ASSERT_EQ(Load(empty, changed), LSOK);
  EXPECT_EQ(changed.GetSide(), 4);
  EXPECT_EQ(changed.GetPosition().x, 0.0f);
}

TEST(TargetKnowledge, ASavedRecordReadsBackWithItsSideByName) {
  TargetKnowledge target;
  target.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
  target.SetSide(2);
  target.SetDestroyed(true);
  const std::string saved = Save(target);
  // The side is stored as a quoted name and not as the number 2, so the name has to map back to
  // the same side on loading.
  EXPECT_NE(saved.find("\"GUER\""), std::string::npos) << saved;
  TargetKnowledge loaded;
  ASSERT_EQ(Load(saved, loaded), LSOK);
  EXPECT_EQ(loaded.GetSide(), 2);
  EXPECT_EQ(loaded.GetPosition().y, 2.0f);
  EXPECT_TRUE(loaded.IsDestroyed());
  // Only the destroyed flag was set. The vanished flag was at its default and must read back as
  // false.
  EXPECT_FALSE(loaded.IsVanished());
}

TEST(TargetKnowledge, ASnapshotCannotBeSavedAsAReference) {
  RecordingFrameFunctions recorded;
  TargetKnowledge target;
  ParamArchiveSave archive(1);
  // A reference is refused with a structure error as well as a message, so the caller can see the
  // failure from the result.
  EXPECT_EQ(target.SaveRef(archive), LSStructure);
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Reference not allowed"));
}

}  // namespace
}  // namespace vorn::test
