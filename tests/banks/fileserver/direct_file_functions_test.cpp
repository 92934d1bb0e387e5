/*
 * Checks file access made through the global GFileServerFunctions pointer, first by calling it
 * directly and then through QIFStream. The fixture's tests swap in their own DirectFileFunctions
 * and restore the old pointer afterwards, so they cover opening, reading, closing and preloading
 * without the file server. The FileStreamOnDiskTest cases leave the pointer alone and run on
 * whatever is installed, which is why the large-file test has to pick its clean-up by comparing
 * that pointer.
 */
#include "banks/fileserver/direct_file_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_async.h"
#include "banks/streams/data_source_stream.h"
#include "tests/banks/recording_file_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFileFunctions;
using vorn::test::TempDir;

// Engine spelling of a disk path: backslashes and upper-case names below the
// temporary folder.
std::string EngineName(const TempDir& dir, const std::string& relative) {
  // Only the relative part is changed; the temporary folder keeps its real spelling. For example
  // "data/sub/FILE.bin" gives "DATA\SUB\FILE.BIN", which matches the file on disk only if case is
  // ignored.
  std::string tail = relative;
  std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) {
    return c == '/' ? '\\' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  return dir.Path().string() + "\\" + tail;
}

// Installs direct file functions in place of the file server for a test.
class DirectFileFunctionsTest : public ::testing::Test {
 protected:
  // The old pointer is saved before the body replaces it. The destructor puts it back before
  // direct_ is destroyed, so the global never points at a dead object.
  DirectFileFunctionsTest() : previous_(GFileServerFunctions) { GFileServerFunctions = &direct_; }
  ~DirectFileFunctionsTest() override { GFileServerFunctions = previous_; }

  int32_t OpenHandles() const { return direct_.OpenHandleCount(); }

 private:
  DirectFileFunctions direct_;
  QIFileServerFunctions* previous_;
};

TEST_F(DirectFileFunctionsTest, OpensEngineNamesInAnyCaseAndReadsPieces) {
  ASSERT_FALSE(GFileServerFunctions->IsAsynchronous());
  TempDir dir;
  const std::string data = RecordingFileFunctions::Pattern(10000);
  dir.Write("Data/Sub/file.bin", data);

  _fileServerHandle* const handle =
      GFileServerFunctions->OpenReadHandle(EngineName(dir, "data/sub/FILE.bin").c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(GFileServerFunctions->CheckReadHandle(handle));
  EXPECT_EQ(GFileServerFunctions->GetFileSize(handle), 10000u);
  EXPECT_NE(GFileServerFunctions->GetFileTime(handle), 0u);
  EXPECT_GE(GFileServerFunctions->GetWinHandle(handle), 0);

  const PosQIStreamBuffer piece = GFileServerFunctions->Read(handle, 4096, 4096);
  EXPECT_EQ(piece.start, 4096u);
  ASSERT_EQ(piece.length, 4096u);
  EXPECT_EQ(std::string(piece.Data(), 4096), data.substr(4096, 4096));
  // Asks for 4096 bytes where only 1808 remain (10000 - 8192): the read is cut at the end of the
  // file and still returns a piece.
  const PosQIStreamBuffer tail = GFileServerFunctions->Read(handle, 8192, 4096);
  EXPECT_EQ(tail.length, 10000u - 8192u);

  EXPECT_TRUE(GFileServerFunctions->CloseReadHandle(handle));
  EXPECT_EQ(OpenHandles(), 0);
}

TEST_F(DirectFileFunctionsTest, MissingFilesAndFoldersDoNotOpen) {
  TempDir dir;
  dir.Write("folder/x.txt", "x");
  EXPECT_EQ(GFileServerFunctions->OpenReadHandle(dir.File("missing.bin").c_str()), nullptr);
  EXPECT_EQ(GFileServerFunctions->OpenReadHandle(dir.File("folder").c_str()), nullptr);
  EXPECT_EQ(GFileServerFunctions->OpenReadHandle(""), nullptr);
  EXPECT_FALSE(GFileServerFunctions->CheckReadHandle(nullptr));
  EXPECT_EQ(GFileServerFunctions->GetFileSize(nullptr), 0u);
  EXPECT_EQ(GFileServerFunctions->GetWinHandle(nullptr), -1);
  EXPECT_EQ(GFileServerFunctions->RequestFileTime(dir.File("missing.bin").c_str())->GetResult(),
            0u);
  EXPECT_NE(GFileServerFunctions->RequestFileTime(dir.File("folder/x.txt").c_str())->GetResult(),
            0u);
}

class CountingHandler : public RequestableObject {
 public:
  struct Context : RequestContext {
    // The count lives in the test, not in the context, so it can still be read after the context
    // is gone.
    explicit Context(int* destroyed) : destroyed(destroyed) {}
    ~Context() override { ++*destroyed; }
    int* destroyed;
  };
  void RequestDone(RequestContext* context, bool failed) override {
    ++calls;
    sawContext = context != nullptr;
    lastFailed = failed;
  }
  int calls = 0;
  bool sawContext = false;
  // Starts as true so that the check for false passes only if RequestDone really ran and reported
  // success.
  bool lastFailed = true;
};

TEST_F(DirectFileFunctionsTest, PreloadIsDoneAtOnceAndTellsTheHandler) {
  TempDir dir;
  dir.Write("a.bin", std::string(5000, 'a'));
  QIFStream in;
  in.Open(dir.File("a.bin").c_str());
  Ref<CountingHandler> handler = new CountingHandler();
  int destroyed = 0;
  EXPECT_TRUE(in.PreloadBuffer(handler.Get(),
                               std::make_unique<CountingHandler::Context>(&destroyed), 5, 0, 5000));
  // Nothing is waited for or updated between the preload and these checks, so the call itself must
  // have told the handler and destroyed the context.
  EXPECT_EQ(handler->calls, 1);
  EXPECT_TRUE(handler->sawContext);
  EXPECT_FALSE(handler->lastFailed);
  EXPECT_EQ(destroyed, 1);
}

// Streams over real files through whatever file functions are installed.
TEST(FileStreamOnDiskTest, ReadsALargeFileAndARangeOfIt) {
  TempDir dir;
  const std::string data = RecordingFileFunctions::Pattern(300000);
  dir.Write("big.bin", data);
  {
    // Both streams end with this block, so neither still uses a handle when the handles are
    // counted at the end.
    QIFStream in;
    in.Open(dir.File("big.bin").c_str());
    ASSERT_FALSE(in.IsFail());
    EXPECT_EQ(in.GetDataSize(), data.size());
    in.PreRead(data.size());
    std::string got(data.size(), '\0');
    EXPECT_EQ(in.Read(got.data(), got.size()), got.size());
    EXPECT_EQ(got, data);
    // Reading exactly the last byte does not yet count as the end; only the Get after it finds
    // nothing and returns -1.
    EXPECT_FALSE(in.IsEof());
    EXPECT_EQ(in.Get(), -1);

    QIFStream range;
    range.Open(dir.File("big.bin").c_str(), 100001, 50000);
    std::string part(50000, '\0');
    EXPECT_EQ(range.Read(part.data(), part.size()), part.size());
    EXPECT_EQ(part, data.substr(100001, 50000));
    // Positions count from the start of the range: 49999 is file byte 100001 + 49999 = 150000, the
    // range's last. The next Get returns -1 although the file goes on to 300000.
    range.Seek(49999);
    EXPECT_EQ(range.Get(), static_cast<unsigned char>(data[150000]));
    EXPECT_EQ(range.Get(), -1);
  }
  // The front end closes handles on its own thread, and its record of the
  // preloads holds their requests until it forgets them. Without it, reads
  // asked for ahead hold the handle until the worker has finished them.
  if (GFileServerFunctions == &TheFileServerAsync()) {
    TheFileServerAsync().Reset();
  } else {
    TheFileServer().WaitAllRequests();
    TheFileServer().Update();
  }
  EXPECT_EQ(TheFileServer().HandlesWithClientUses(), 0);
}

TEST(FileStreamOnDiskTest, MissingFileOpensAsFailed) {
  TempDir dir;
  QIFStream in;
  in.Open(dir.File("missing.bin").c_str());
  EXPECT_TRUE(in.IsFail());
  EXPECT_EQ(in.GetError(), LSUnknownError);
  EXPECT_EQ(in.GetDataSize(), 0u);
  EXPECT_EQ(in.Get(), -1);
}

}  // namespace
