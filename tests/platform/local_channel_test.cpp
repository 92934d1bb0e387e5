/*
 * Runs channels, listeners, private folders and fifos against the real kernel and file system.
 * Tests that need paths take them from a TempDir declared ahead of the listeners and fifos that
 * use it, so those are destroyed first, while their folder is still there. Outcomes are checked by
 * return values and by lstat on the path, which shows modes, file types and removal independently
 * of the objects. Waits are bounded, so a silent channel fails a test instead of hanging it.
 */
#include "platform/local_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/named_fifo.h"
#include "platform/thread.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// Uses lstat, so a symbolic link is judged itself and not its target. The mask drops the file
// type: a socket's 0140600 becomes 0600. A path that cannot be read gives 0, which the listener
// test takes as the sign of removal.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// Waits before reading because ReadSome returns Empty when nothing has arrived. One read of at
// most 64 bytes is enough for the short messages here; a timeout or a closed peer gives an empty
// string, so the caller's comparison fails.
std::string ReadAvailable(platform::LocalChannel& channel) {
  char buffer[64];
  size_t received = 0;
  if (!channel.WaitReadable(1000)) return {};
  if (channel.ReadSome(buffer, sizeof(buffer), &received) != platform::ChannelRead::Data) return {};
  return std::string(buffer, received);
}

TEST(LocalChannels, PairCarriesBytesAndReportsTheFarEndClosing) {
  auto [near, far] = platform::LocalChannel::CreatePair();
  ASSERT_TRUE(near.IsOpen() && far.IsOpen());
  char buffer[16];
  size_t received = 0;
  EXPECT_EQ(near.ReadSome(buffer, sizeof(buffer), &received), platform::ChannelRead::Empty);

  ASSERT_TRUE(far.WriteAll("hello", 1000));
  EXPECT_EQ(ReadAvailable(near), "hello");

  far.Close();
  EXPECT_EQ(near.ReadSome(buffer, sizeof(buffer), &received), platform::ChannelRead::Closed);
  // Writing to a closed peer fails instead of raising SIGPIPE.
  EXPECT_FALSE(near.WriteAll("x", 100));
}

TEST(LocalChannels, WriteToAPeerThatNeverReadsGivesUpInTime) {
  auto [near, far] = platform::LocalChannel::CreatePair();
  // Up to 64 blocks of 1 MiB are far more than a socket buffer usually holds. The far end stays
  // open, so the failure comes from the full buffer and not from a closed peer.
  const std::string block(1 << 20, 'x');
  bool written = true;
  for (int i = 0; i < 64 && written; ++i) written = near.WriteAll(block, 20);
  EXPECT_FALSE(written);
}

TEST(LocalChannels, PeerUserIdIsTheConnectingProcesssUser) {
  auto [near, far] = platform::LocalChannel::CreatePair();
  EXPECT_EQ(near.PeerUserId(), platform::CurrentUserId());
  near.Close();
  EXPECT_FALSE(near.PeerUserId().has_value());
}

TEST(LocalChannelListeners, AcceptAConnectionMadeWhileWaiting) {
  TempDir dir;
  const std::string path = dir.File("s.sock").string();
  platform::LocalChannelListener listener;
  std::string error;
  ASSERT_TRUE(listener.Listen(path, &error)) << error;
  EXPECT_EQ(ModeOf(path), 0600u);

  platform::LocalChannel client;
  platform::Thread connector("Connector", [&] {
    // The pause gives Accept time to start waiting. The main thread uses client after Join, so the
    // two threads do not touch it at the same time.
    platform::SleepMs(20);
    client = platform::ConnectLocalChannel(path);
  });
  platform::LocalChannel accepted = listener.Accept(2000);
  connector.Join();
  ASSERT_TRUE(accepted.IsOpen());
  ASSERT_TRUE(client.WriteAll("hi", 1000));
  EXPECT_EQ(ReadAvailable(accepted), "hi");
  EXPECT_EQ(accepted.PeerUserId(), platform::CurrentUserId());

  listener.Close();
  EXPECT_EQ(ModeOf(path), 0u) << "the socket file is removed";
}

TEST(LocalChannelListeners, AcceptWithoutAConnectionReturnsAfterTheTimeout) {
  TempDir dir;
  platform::LocalChannelListener listener;
  std::string error;
  ASSERT_TRUE(listener.Listen(dir.File("s.sock").string(), &error)) << error;
  EXPECT_FALSE(listener.Accept(30).IsOpen());
}

TEST(LocalChannelListeners, ReplaceOnlyAStaleSocket) {
  TempDir dir;
  std::string error;
  const std::string file = dir.Write("file", "keep me").string();
  platform::LocalChannelListener listener;
  EXPECT_FALSE(listener.Listen(file, &error));
  EXPECT_EQ(TempDir::Read(file), "keep me");

  const std::string path = dir.File("s.sock").string();
  {
    platform::LocalChannelListener first;
    ASSERT_TRUE(first.Listen(path, &error)) << error;
    EXPECT_FALSE(listener.Listen(path, &error)) << "a live listener is not taken over";
    EXPECT_NE(error.find("already listening"), std::string::npos) << error;
  }
  // A socket file left behind by a process that died is replaced.
  {
    platform::LocalChannelListener stale;
    ASSERT_TRUE(stale.Listen(path, &error)) << error;
    // The second hard link keeps the socket file alive when stale goes out of scope and its own
    // name goes. Renamed back to path, it is a socket with no one listening.
    ASSERT_EQ(link(path.c_str(), dir.File("left.sock").c_str()), 0);
  }
  ASSERT_EQ(rename(dir.File("left.sock").c_str(), path.c_str()), 0);
  EXPECT_TRUE(listener.Listen(path, &error)) << error;

  EXPECT_FALSE(listener.Listen(dir.File(std::string(200, 'n')).string(), &error)) << "path too long";
}

TEST(PrivateFolders, AreCreatedOrTightenedToOwnerOnly) {
  TempDir dir;
  std::string error;
  const std::string fresh = dir.File("fresh").string();
  ASSERT_TRUE(platform::EnsurePrivateFolder(fresh, &error)) << error;
  EXPECT_EQ(ModeOf(fresh), 0700u);

  const std::string loose = dir.File("loose").string();
  ASSERT_EQ(mkdir(loose.c_str(), 0777), 0);
  // The umask can cut the mode given to mkdir, for example 0777 to 0755, so chmod sets the loose
  // mode outright.
  chmod(loose.c_str(), 0777);
  ASSERT_TRUE(platform::EnsurePrivateFolder(loose, &error)) << error;
  EXPECT_EQ(ModeOf(loose), 0700u);

  const std::string link = dir.File("link").string();
  ASSERT_EQ(symlink(fresh.c_str(), link.c_str()), 0);
  EXPECT_FALSE(platform::EnsurePrivateFolder(link, &error)) << "a link to a folder is not the folder";
  const std::string file = dir.Write("file", "").string();
  EXPECT_FALSE(platform::EnsurePrivateFolder(file, &error));
}

TEST(NamedFifos, AreCreatedOwnerOnlyHeldByOneAndRemovedOnClose) {
  TempDir dir;
  const std::string path = dir.File("pipe").string();
  std::string error;
  platform::NamedFifo fifo;
  ASSERT_TRUE(fifo.Create(path, &error)) << error;
  struct stat info {};
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  platform::NamedFifo second;
  EXPECT_FALSE(second.Create(path, &error));
  EXPECT_NE(error.find("held by another"), std::string::npos) << error;

  fifo.Close();
  EXPECT_NE(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(second.Create(path, &error)) << error;
}

TEST(NamedFifos, RefuseWhatIsNotAFifo) {
  TempDir dir;
  std::string error;
  platform::NamedFifo fifo;
  const std::string file = dir.Write("file", "data").string();
  EXPECT_FALSE(fifo.Create(file, &error));
  EXPECT_EQ(TempDir::Read(file), "data");

  const std::string target = dir.File("target").string();
  // The target is a proper owner-only fifo, so the link is the one reason left to refuse.
  ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
  const std::string link = dir.File("link").string();
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(fifo.Create(link, &error)) << "links are not followed";
}

}  // namespace
