#include "app/updater/updater_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FramingCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> messages;
  size_t pending;  // bytes of an unfinished message kept afterwards
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, CutsReadsIntoMessages) {
  const FramingCase& c = GetParam();
  UpdaterFrameReader reader;
  for (const std::string& read : c.reads) ASSERT_TRUE(reader.Append(read));
  std::vector<std::string> messages;
  while (reader.HasMessage()) messages.push_back(reader.PopMessage());
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(reader.Pending(), c.pending);
  EXPECT_EQ(reader.PopMessage(), "") << "an empty queue pops an empty text";
}

INSTANTIATE_TEST_SUITE_P(
    Updater, Framing,
    ::testing::Values(
        FramingCase{"TwoMessagesInOneRead", {"<ready><up-to-date>"}, {"ready", "up-to-date"}, 0},
        FramingCase{"OneMessageOverTwoReads", {"<rea", "dy>"}, {"ready"}, 0},
        FramingCase{"OneMessageOverManyReads", {"<", "upd", "ating", ">"}, {"updating"}, 0},
        FramingCase{"LeadingJunkIsDropped", {"noise<ready>"}, {"ready"}, 0},
        FramingCase{"JunkWithoutAnOpenerIsNotKept", {"noise"}, {}, 0},
        FramingCase{"JunkBetweenMessagesIsDropped", {"<a>junk<b>"}, {"a", "b"}, 0},
        FramingCase{"TailOfAnUnfinishedMessageIsKept", {"<ready><upd"}, {"ready"}, 4},
        FramingCase{"JunkBeforeAnUnfinishedMessageIsDropped", {"<a>xy", "z<b"}, {"a"}, 2},
        FramingCase{"EmptyMessagesAreSkipped", {"<><ready><>"}, {"ready"}, 0},
        FramingCase{"StrayCloserIsIgnored", {"x>y<ready>>"}, {"ready"}, 0},
        FramingCase{"AnOpenerRestartsTheMessage", {"<bro", "<ready>"}, {"ready"}, 0},
        FramingCase{"TextIsKeptAsSent", {"<READY>", "<thanks for pid: 7>"}, {"READY", "thanks for pid: 7"}, 0}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

TEST(FramingCap, AnUnfinishedMessagePastTheCapIsRefused) {
  UpdaterFrameReader reader;
  ASSERT_TRUE(reader.Append("<ok>"));
  const std::string chunk(1023, 'x');
  bool accepted = reader.Append("<");
  size_t sent = 1;
  while (accepted && sent <= kUpdaterFrameCap) {
    accepted = reader.Append(chunk);
    sent += chunk.size();
  }
  EXPECT_FALSE(accepted);
  EXPECT_GT(sent, kUpdaterFrameCap);
  EXPECT_EQ(reader.Pending(), 0u) << "the overlong message is let go";
  EXPECT_EQ(reader.PopMessage(), "ok") << "messages before it stay queued";
}

TEST(FramingCap, AMessageUpToTheCapIsTaken) {
  UpdaterFrameReader reader;
  const std::string body(kUpdaterFrameCap - 1, 'x');
  ASSERT_TRUE(reader.Append("<" + body));
  EXPECT_EQ(reader.Pending(), kUpdaterFrameCap);
  ASSERT_TRUE(reader.Append(">"));
  EXPECT_EQ(reader.PopMessage(), body);
}

TEST(FramingOut, WrapsTextAndRefusesTextThatWouldBreakTheFrame) {
  EXPECT_EQ(FrameUpdaterMessage("restartMe"), "<restartMe>");
  EXPECT_EQ(FrameUpdaterMessage("workingDir: /srv/a b"), "<workingDir: /srv/a b>");
  EXPECT_EQ(FrameUpdaterMessage("workingDir: /srv/<x>"), "");
  EXPECT_EQ(FrameUpdaterMessage("a>b"), "");
}

}  // namespace
