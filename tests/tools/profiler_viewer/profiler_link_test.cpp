/*
 * Drives a real profiler and a viewer client over a loopback socket and checks what the viewer
 * decodes. A typical test connects, switches recording on, opens scopes or sets counters on its
 * own thread, then runs a service pass, which sends the frame that the client reads back. Nothing
 * is sent between passes, so a test decides by its calls what falls into which frame. Time for
 * heartbeats comes from the fixture's nowMs, and messages read while waiting for another kind
 * collect in skipped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/tools/profiler_viewer/link_fixture.h"

namespace vorn::test {
namespace {

using profiler_viewer::Frame;

// Writes each word low byte first, whatever the host's byte order: 20 becomes 14 00 00 00 in hex.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (const uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  return bytes;
}

TEST_F(ProfilerLinkTest, GreetingGivesTheFrequencyAndTheState) {
  Client client;
  ASSERT_TRUE(client.Connect("127.0.0.1", profiler->ListeningPort(), 2000));
  const auto greeting = ServiceUntil(client, Kind::kGreeting);
  ASSERT_TRUE(greeting.has_value());
  EXPECT_EQ(greeting->frequency, static_cast<uint64_t>(PerformanceFrequency()));
  const auto state = ServiceUntil(client, Kind::kState);
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->recording);
  // Nothing was skipped, so the greeting and the state were the first two messages, in that order.
  EXPECT_TRUE(skipped.empty());
}

TEST_F(ProfilerLinkTest, ListensOnlyWhenAllowedAndOneViewerAtATime) {
  // listenAllowed is left at its default here, and enabling the profiler is not enough to make up
  // for it.
  ProfilerSettings closed;
  closed.basePort = 0;
  Profiler notAllowed(closed);
  notAllowed.SetEnabled(true);
  EXPECT_FALSE(ProfilerStartListening(notAllowed, 1));
  EXPECT_EQ(notAllowed.ListeningPort(), 0);

  Client first;
  Connect(first);
  // Port 0 doubles as the sign that nothing is listening; the reconnect loops in other tests wait
  // on the same value.
  EXPECT_EQ(profiler->ListeningPort(), 0) << "the listener closes while a viewer is connected";
}

// The server never enables the profiler itself: listening must be enough
// for a viewer to be answered.
TEST_F(ProfilerLinkTest, AListeningProfilerAnswersWithoutBeingEnabledFirst) {
  ProfilerSettings settings;
  settings.listenAllowed = true;
  settings.basePort = 0;
  settings.host = &host;
  // Replaces the profiler that SetUp had already enabled, since the point is to start from one
  // that was not.
  profiler = std::make_unique<Profiler>(std::move(settings));
  EXPECT_FALSE(profiler->Enabled());
  ASSERT_TRUE(ProfilerStartListening(*profiler, 1));
  EXPECT_TRUE(profiler->Enabled());
  // Several viewers in turn show that the profiler goes back to listening after each of them, not
  // just after the first.
  for (int viewer = 0; viewer < 3; ++viewer) {
    Client client;
    Connect(client);
    client.Close();
    // The service notices the viewer left and listens again.
    for (int pass = 0; pass < 200 && profiler->ListeningPort() == 0; ++pass) ProfilerService(*profiler);
    ASSERT_NE(profiler->ListeningPort(), 0) << viewer;
  }
}

TEST_F(ProfilerLinkTest, RecordingCommandsSwitchRecordingAndOneFrameGoesOutPerService) {
  Client client;
  ConnectRecording(client);
  EXPECT_TRUE(profiler->Recording());

  for (int pass = 0; pass < 5; ++pass) {
    ProfilerScopeBegin(*profiler, "pass", "Test::Pass", false);
    ProfilerScopeEnd(*profiler);
    // The service is called directly, not through ServiceUntil, so that exactly one pass runs per
    // round and the second read below can show that it sent nothing more.
    ProfilerService(*profiler);
    Message message;
    ASSERT_EQ(client.Next(message, 1000), Client::Read::kMessage);
    ASSERT_EQ(message.kind, Kind::kFrame) << "pass " << pass;
    ASSERT_EQ(message.frame.threads.size(), 1u);
    ASSERT_EQ(message.frame.threads[0].roots.size(), 1u);
    // One sample in every round, not a growing number, shows that samples are cleared once their
    // frame is sent.
    EXPECT_EQ(message.frame.threads[0].roots[0].samples.size(), 1u);
    EXPECT_EQ(client.Next(message, 10), Client::Read::kTimeout) << "one record per pass";
  }

  ASSERT_TRUE(client.SendMode(profiler_wire::kModeRecordingOff));
  const auto state = ServiceUntil(client, Kind::kState);
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->recording);
  EXPECT_FALSE(profiler->Recording());
  // Without recording a pass still runs and serves the connection, but reports that it made no
  // frame.
  EXPECT_EQ(ProfilerService(*profiler), ProfilerFrame::kNotRecorded);
}

TEST_F(ProfilerLinkTest, NodesAreMatchedByTagAddressNotText) {
  Client client;
  ConnectRecording(client);
  static const char kTag[] = "scope";
  // Same text as kTag at another address. Tags passed with false as the last argument are told
  // apart by pointer, so this one gets its own node.
  char sameText[] = "scope";
  char otherBuffer[] = "named";
  char otherBufferAgain[] = "named";

  ProfilerScopeBegin(*profiler, "outer", "Test::Outer", false);
  // Two scopes under one parent with the same tag address share a node and add a sample each.
  for (int i = 0; i < 2; ++i) {
    ProfilerScopeBegin(*profiler, kTag, "Test::Literal", false);
    ProfilerScopeEnd(*profiler);
  }
  ProfilerScopeBegin(*profiler, sameText, "Test::Buffer", false);
  ProfilerScopeEnd(*profiler);
  // Interned tags from different buffers meet in one node.
  ProfilerScopeBegin(*profiler, otherBuffer, "Test::Interned", true);
  ProfilerScopeEnd(*profiler);
  ProfilerScopeBegin(*profiler, otherBufferAgain, "Test::Interned", true);
  ProfilerScopeEnd(*profiler);
  ProfilerScopeEnd(*profiler);

  const auto frame = NextFrame(client);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->threads.size(), 1u);
  ASSERT_EQ(frame->threads[0].roots.size(), 1u);
  const auto& outer = frame->threads[0].roots[0];
  EXPECT_EQ(outer.tag, "outer");
  // Five scopes make three nodes, in the order first opened: kTag with two samples, sameText with
  // one, and the interned tag with two from its two buffers.
  ASSERT_EQ(outer.children.size(), 3u);
  EXPECT_EQ(outer.children[0].description, "Test::Literal");
  EXPECT_EQ(outer.children[0].samples.size(), 2u);
  EXPECT_EQ(outer.children[1].description, "Test::Buffer");
  EXPECT_EQ(outer.children[1].samples.size(), 1u);
  EXPECT_EQ(outer.children[2].tag, "named");
  EXPECT_EQ(outer.children[2].samples.size(), 2u);
  for (const auto& child : outer.children) {
    for (const auto& sample : child.samples) {
      EXPECT_LE(sample.start, sample.end);
      // Sample times are offsets within the frame, so no end may lie past its length.
      EXPECT_LE(static_cast<uint32_t>(sample.end), frame->length);
    }
  }
}

TEST_F(ProfilerLinkTest, ScopeOpenAcrossFramesContinuesFromZero) {
  Client client;
  ConnectRecording(client);
  // Left open on purpose while the first frame is taken; its end comes only after that frame has
  // been sent.
  ProfilerScopeBegin(*profiler, "long", "Test::Long", false);
  ProfilerScopeBegin(*profiler, "short", "Test::Short", false);
  ProfilerScopeEnd(*profiler);

  const auto first = NextFrame(client);
  ASSERT_TRUE(first);
  const auto* open = FindNode(first->threads.at(0).roots, "long");
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(open->samples.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(open->samples[0].end), first->length) << "open: ends with the frame";
  ASSERT_EQ(open->children.size(), 1u);
  EXPECT_EQ(open->children[0].samples.size(), 1u);

  ProfilerScopeEnd(*profiler);
  const auto second = NextFrame(client);
  ASSERT_TRUE(second);
  const auto* closed = FindNode(second->threads.at(0).roots, "long");
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(closed->samples.size(), 1u);
  // The part before the cut was reported in the first frame, so the rest starts at the beginning
  // of the new one and the two samples do not overlap.
  EXPECT_EQ(closed->samples[0].start, 0);
  EXPECT_GE(closed->samples[0].end, 0);
  EXPECT_LT(static_cast<uint32_t>(closed->samples[0].end), second->length);
  // The continued sample keeps the processor noted for the first part.
  EXPECT_EQ(closed->samples[0].processor, open->samples[0].processor);
  ASSERT_EQ(closed->children.size(), 1u) << "the child is written, without samples";
  EXPECT_TRUE(closed->children[0].samples.empty());

  // Without samples a node is written as two zeros and its children are left out.
  const auto third = NextFrame(client);
  ASSERT_TRUE(third);
  const auto* idle = FindNode(third->threads.at(0).roots, "long");
  ASSERT_NE(idle, nullptr);
  EXPECT_TRUE(idle->samples.empty());
  EXPECT_TRUE(idle->children.empty());

  // The names learnt earlier still decode the tree.
  ProfilerScopeBegin(*profiler, "long", "Test::Long", false);
  ProfilerScopeBegin(*profiler, "short", "Test::Short", false);
  ProfilerScopeEnd(*profiler);
  ProfilerScopeEnd(*profiler);
  // The short scope was left out of the third frame altogether, so its description here must come
  // from what the client kept from earlier frames.
  const auto fourth = NextFrame(client);
  ASSERT_TRUE(fourth);
  const auto* again = FindNode(fourth->threads.at(0).roots, "long");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->children.size(), 1u);
  EXPECT_EQ(again->children[0].description, "Test::Short");
}

TEST_F(ProfilerLinkTest, PinnedScopeIsTheFloorForScopeEnds) {
  Client client;
  ConnectRecording(client);
  ProfilerScopeBegin(*profiler, "host", "Test::Host", false);
  ProfilerScopeBegin(*profiler, "script", "Test::Script", false);
  // From here on an end cannot close the script scope. Without that floor the two stray ends would
  // close script and then host, and inner would become a second root.
  ProfilerPinScope(*profiler);
  ProfilerScopeEnd(*profiler);  // an unbalanced end from the script
  ProfilerScopeEnd(*profiler);
  ProfilerScopeBegin(*profiler, "inner", "Test::Inner", false);
  ProfilerScopeEnd(*profiler);
  // Unpinning must come before the last two ends, which then close script and host in the normal
  // way.
  ProfilerUnpinScope(*profiler);
  ProfilerScopeEnd(*profiler);
  ProfilerScopeEnd(*profiler);

  const auto frame = NextFrame(client);
  ASSERT_TRUE(frame);
  const auto& roots = frame->threads.at(0).roots;
  ASSERT_EQ(roots.size(), 1u);
  const auto* script = FindNode(roots[0].children, "script");
  ASSERT_NE(script, nullptr);
  EXPECT_NE(FindNode(script->children, "inner"), nullptr) << "the ends did not climb above the pinned scope";
}

// Recording stays off here, because frames would otherwise break the silence that the heartbeat
// depends on.
TEST_F(ProfilerLinkTest, HeartbeatAfterASecondOfSilence) {
  Client client;
  Connect(client);
  Message message;
  // The host holds a reference to nowMs, so adding to it moves the profiler's clock. The silence
  // is 600 ms here and 1200 ms after the next step, which passes the second.
  nowMs += 600;
  ProfilerService(*profiler);
  EXPECT_EQ(client.Next(message, 20), Client::Read::kTimeout);
  nowMs += 600;
  ProfilerService(*profiler);
  ASSERT_EQ(client.Next(message, 500), Client::Read::kMessage);
  EXPECT_EQ(message.kind, Kind::kHeartbeat);
  // 900 ms after the heartbeat but 2100 ms after the start, so a count that was not restarted by
  // the heartbeat would show up here.
  nowMs += 900;
  ProfilerService(*profiler);
  EXPECT_EQ(client.Next(message, 20), Client::Read::kTimeout) << "the silence is counted from the heartbeat";
}

TEST_F(ProfilerLinkTest, SkippedPayloadsAndCommandsSplitAcrossReads) {
  Client client;
  Connect(client);
  // A 20-byte payload to skip that holds what would be a recording command.
  std::vector<uint8_t> payload = Words({20});
  const auto disguised = Words({16, 0, 0, profiler_wire::kModeRecordingOn, 7});
  payload.insert(payload.end(), disguised.begin(), disguised.end());
  // The real command is four words, 16 first and the mode last; the nines between them do not keep
  // it from being obeyed.
  const auto command = Words({16, 9, 9, profiler_wire::kModeRecordingOn});
  payload.insert(payload.end(), command.begin(), command.end());

  // Sent in pieces that cut through the length word, the payload and the command.
  const size_t cuts[] = {0, 2, 11, 24, 27, 30, payload.size()};
  // The length word fills bytes 0 to 3, the payload 4 to 23 and the command 24 to 39. The cuts
  // fall inside the length at 2, inside the payload at 11, on the border at 24 and inside the
  // command at 27 and 30.
  for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
    ASSERT_TRUE(client.SendBytes(std::vector<uint8_t>(payload.begin() + cuts[i], payload.begin() + cuts[i + 1])));
    // A few passes with a short sleep let each piece arrive and be read before the next is sent;
    // otherwise the pieces could merge and the splits would go untested.
    for (int pass = 0; pass < 3; ++pass) {
      ProfilerService(*profiler);
      platform::SleepMs(1);
    }
    // Holds for every piece but the last, i = 5, which completes the command.
    if (i + 2 < std::size(cuts)) {
      EXPECT_FALSE(profiler->Recording()) << "after piece " << i;
    }
  }
  EXPECT_TRUE(profiler->Recording());

  // Mode 3 and a zero word change nothing.
  ASSERT_TRUE(client.SendBytes(Words({0, 16, 0, 0, 3})));
  for (int pass = 0; pass < 3; ++pass) ProfilerService(*profiler);
  EXPECT_TRUE(profiler->Recording());
  EXPECT_TRUE(ServiceUntil(client, Kind::kFrame).has_value()) << "the stream is still in step";
}

TEST_F(ProfilerLinkTest, ViewerAnnouncingAnAbsurdLengthIsDropped) {
  Client client;
  Connect(client);
  // Still positive as a signed 32-bit number, so a check for negative lengths alone would let it
  // through and the profiler would wait for almost 2 GiB.
  ASSERT_TRUE(client.SendBytes(Words({0x7FFFFFF0u})));
  Message message;
  Client::Read read = Client::Read::kTimeout;
  // The clock stands still and recording is off, so no heartbeat or frame should end this loop
  // before the close is seen.
  for (int pass = 0; pass < 100 && read == Client::Read::kTimeout; ++pass) {
    ProfilerService(*profiler);
    read = client.Next(message, 5);
  }
  EXPECT_EQ(read, Client::Read::kClosed);
  EXPECT_NE(profiler->ListeningPort(), 0) << "listening again";
  // A new viewer gets its greeting and state, so nothing of the dropped stream is left over to
  // confuse it.
  Client next;
  Connect(next);
}

TEST_F(ProfilerLinkTest, ReconnectedViewerReceivesEveryNameAgain) {
  {
    // The inner block ends the first viewer's life before the second connects, as only one can be
    // served at a time.
    Client first;
    ConnectRecording(first);
    ProfilerScopeBegin(*profiler, "scope", "Test::Scope", false);
    ProfilerScopeEnd(*profiler);
    ProfilerCounter(*profiler, "players", 3.0f, nullptr, false);
    ASSERT_TRUE(NextFrame(first));
  }
  // The server notices the loss and listens again.
  for (int pass = 0; pass < 100 && profiler->ListeningPort() == 0; ++pass) {
    ProfilerService(*profiler);
    platform::SleepMs(1);
  }
  ASSERT_NE(profiler->ListeningPort(), 0);

  Client second;
  Connect(second);
  // Recording outlives the viewer that switched it on, which is why a plain Connect is enough for
  // the second.
  EXPECT_TRUE(profiler->Recording());
  // The pass that greeted the new viewer sent a frame as well; a viewer that
  // did not receive the names could not decode it.
  Drain(second);
  // Points into skipped and would dangle if that vector grew, so nothing more may be read while it
  // is in use. The last frame found is the one kept.
  const Frame* frame = nullptr;
  for (const auto& message : skipped) {
    if (message.kind == Kind::kFrame) frame = &message.frame;
  }
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->threads.size(), 1u);
  EXPECT_FALSE(frame->threads[0].name.empty());
  ASSERT_NE(FindNode(frame->threads[0].roots, "scope"), nullptr);
  EXPECT_EQ(FindNode(frame->threads[0].roots, "scope")->description, "Test::Scope");
  ASSERT_EQ(frame->counters.size(), 1u);
  EXPECT_EQ(frame->counters[0].name, "players");
  // The counter was set before the first viewer left. Its value is still sent, so counters persist
  // between frames, unlike samples.
  EXPECT_EQ(frame->counters[0].value, 3.0f);
}

TEST_F(ProfilerLinkTest, CountersAreGroupedUnderTheirParents) {
  Client client;
  ConnectRecording(client);
  ProfilerCounter(*profiler, "ai", 1.5f, "sim", false);
  ProfilerCounter(*profiler, "net", 2.0f, nullptr, false);
  ProfilerCounter(*profiler, "physics", 0.5f, "sim", false);
  ProfilerCounter(*profiler, "ai", 2.5f, "sim", false);

  const auto frame = NextFrame(client);
  ASSERT_TRUE(frame);
  // Four calls and four counters, but not one for one: the second ai call only updates the value,
  // and sim exists because others name it as their parent.
  EXPECT_EQ(frame->counterCount, 4u);
  ASSERT_EQ(frame->counters.size(), 2u);
  EXPECT_EQ(frame->counters[0].name, "sim");
  // Never set itself, so it shows zero; it does not add up its children.
  EXPECT_EQ(frame->counters[0].value, 0.0f);
  ASSERT_EQ(frame->counters[0].children.size(), 2u);
  EXPECT_EQ(frame->counters[0].children[0].name, "ai");
  EXPECT_EQ(frame->counters[0].children[0].value, 2.5f);
  EXPECT_EQ(frame->counters[0].children[1].name, "physics");
  EXPECT_EQ(frame->counters[1].name, "net");

  // A counter cannot be put under its own child.
  ProfilerCounter(*profiler, "sim", 1.0f, "ai", false);
  const auto next = NextFrame(client);
  ASSERT_TRUE(next);
  // Had the request been obeyed, sim and ai would be each other's parent and sim would no longer
  // stand at the top beside net.
  ASSERT_EQ(next->counters.size(), 2u);
  EXPECT_EQ(next->counters[0].children.size(), 2u);
}

TEST_F(ProfilerLinkTest, EndedThreadsAreListedAndTheOthersMoveDown) {
  Client client;
  ConnectRecording(client);
  // Manual reset, so one Set releases both workers, including one that reaches the wait late.
  platform::Event release(platform::EventReset::Manual);
  std::atomic<int> opened{0};
  auto worker = [&](bool leaveFirst) {
    ProfilerScopeBegin(*profiler, "work", "Worker::Run", false);
    ProfilerScopeEnd(*profiler);
    // Counted after the scope, so a worker is known to the profiler once the count rises. Waiting
    // for each in turn fixes the order: main 0, leaving 1, staying 2.
    opened.fetch_add(1);
    release.Wait(5000);
    // Only this call takes the thread out of the table; the staying worker may finish its function
    // and is still listed.
    if (leaveFirst) ProfilerThreadExit(*profiler);
  };
  ProfilerScopeBegin(*profiler, "main", "Test::Main", false);
  ProfilerScopeEnd(*profiler);
  platform::Thread leaving("LeavingWorker", [&] { worker(true); });
  while (opened.load() < 1) std::this_thread::yield();
  platform::Thread staying("StayingWorker", [&] { worker(false); });
  while (opened.load() < 2) std::this_thread::yield();

  const auto before = NextFrame(client);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->threads.size(), 3u);
  EXPECT_EQ(before->threads[1].name, "LeavingWorker");
  EXPECT_EQ(before->threads[2].name, "StayingWorker");

  release.Set();
  // Joined before the pass so that the exit has surely been recorded when the frame is made.
  leaving.Join();
  const auto after = NextFrame(client);
  ASSERT_TRUE(after);
  // The index refers to the list of the frame before, where LeavingWorker was 1. StayingWorker
  // then moves from 2 to 1.
  EXPECT_EQ(after->removedThreads, std::vector<int32_t>{1});
  ASSERT_EQ(after->threads.size(), 2u);
  EXPECT_EQ(after->threads[1].name, "StayingWorker");

  const auto later = NextFrame(client);
  ASSERT_TRUE(later);
  // A removal is reported in one frame only; a viewer that applied it twice would lose the wrong
  // thread.
  EXPECT_TRUE(later->removedThreads.empty());
  staying.Join();
}

TEST_F(ProfilerLinkTest, FrameIsDroppedWhileTheViewerCannotTakeMore) {
  Client client;
  // A small receive buffer makes the connection fill up after fewer frames.
  ConnectRecording(client, 4096);
  // The viewer reads nothing: big frames fill the socket until one is dropped.
  ProfilerFrame result = ProfilerFrame::kNotRecorded;
  int sent = 0;
  for (int pass = 0; pass < 2000 && result != ProfilerFrame::kDropped; ++pass) {
    // All these scopes share one node, so the frame grows by samples: 2000 of them per pass.
    for (int i = 0; i < 2000; ++i) {
      ProfilerScopeBegin(*profiler, "busy", "Test::Busy", false);
      ProfilerScopeEnd(*profiler);
    }
    result = ProfilerService(*profiler);
    if (result == ProfilerFrame::kSent) ++sent;
  }
  ASSERT_EQ(result, ProfilerFrame::kDropped);
  EXPECT_GT(sent, 0);

  // Everything that was queued still decodes, and after the drop the frame
  // holds only what happened since.
  ProfilerScopeBegin(*profiler, "after", "Test::After", false);
  ProfilerScopeEnd(*profiler);
  int frames = 0;
  std::optional<Frame> last;
  // The client must read more frames than were accepted before the drop. The first sent of them
  // were queued earlier, so the one after that has to be from after it. Servicing goes on
  // meanwhile, as new frames fit only once the client has made room.
  for (int pass = 0; pass < 2000 && frames <= sent; ++pass) {
    const ProfilerFrame step = ProfilerService(*profiler);
    Message message;
    while (client.Next(message, 2) == Client::Read::kMessage) {
      if (message.kind != Kind::kFrame) continue;
      ++frames;
      last = message.frame;
    }
    if (step == ProfilerFrame::kSent && frames > sent) break;
  }
  ASSERT_GT(frames, sent);
  ASSERT_TRUE(last);
  const auto* busy = FindNode(last->threads.at(0).roots, "busy");
  ASSERT_NE(busy, nullptr);
  // The node itself stays in the tree and is still written; only its samples went with the dropped
  // frame.
  EXPECT_TRUE(busy->samples.empty()) << "the dropped frame's samples are gone";
}

TEST_F(ProfilerLinkTest, DisabledProfilerRecordsNothing) {
  Client client;
  ConnectRecording(client);
  profiler->SetEnabled(false);
  ProfilerScopeBegin(*profiler, "off", "Test::Off", false);
  ProfilerScopeEnd(*profiler);
  ProfilerCounter(*profiler, "off", 1.0f, nullptr, false);
  // Recording is still switched on here, so it is the disabled state alone that stops the frame.
  EXPECT_EQ(ProfilerService(*profiler), ProfilerFrame::kNotRecorded);
  profiler->SetEnabled(true);
  const auto frame = NextFrame(client);
  ASSERT_TRUE(frame);
  // The calls made while disabled left nothing behind, and a thread enters the table only when it
  // records something.
  EXPECT_TRUE(frame->threads.empty()) << "no thread record was created";
  EXPECT_TRUE(frame->counters.empty());
}

TEST_F(ProfilerLinkTest, FrameCarriesTheApplicationsActiveFlag) {
  // Set before the profiler is built anew, so every pass of the new one reads the flag as true.
  host.active = true;
  StartProfiler(ProfilerSettings{});
  Client client;
  ConnectRecording(client);
  const auto frame = NextFrame(client);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->appActive);
}

TEST_F(ProfilerLinkTest, ThreadsBeyondTheTableAreNotRecorded) {
  Client client;
  ConnectRecording(client);
  // One thread more than this is started, 513 in all. They run one after another and none calls
  // ProfilerThreadExit, so their entries stay.
  constexpr int kTableSize = 512;
  // Threads that end without leaving the table fill it up.
  for (int i = 0; i < kTableSize + 1; ++i) {
    std::thread([&] {
      ProfilerScopeBegin(*profiler, "t", "Test::Thread", false);
      ProfilerScopeEnd(*profiler);
    }).join();
  }
  const auto frame = NextFrame(client);
  ASSERT_TRUE(frame);
  // The test's own thread records nothing and takes no entry, so all 512 belong to the workers and
  // the last of them is left out.
  EXPECT_EQ(frame->threads.size(), static_cast<size_t>(kTableSize));
}

}  // namespace
}  // namespace vorn::test
