/*
 * Runs a resource manager against real files in a temporary directory and checks what it hands
 * out, caches, flushes, logs and reports as leaked. The main fixture packs small files into an
 * archive, mounts it, puts a counting opener in front of the file system and creates a manager
 * with loaders for the test extensions. The text of a test file steers how its resource behaves,
 * so a test picks a behaviour by picking a name. Objects fetched carry a reference that the test
 * gives back, after which the manager's counts and the captured log lines are compared. A second
 * fixture mounts a plain folder to follow file ids through queued loads. In both, the file system
 * is installed before the manager is made and put back after it is gone.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/zrn/input_stream.h"
#include "resources/ptc_resource.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "resources/vobject.h"
#include "src/base_world/particles/particle_system.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/engine.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/ptc_writer/ptc_writer.h"

namespace zrn {
namespace {

// ---- fixtures ---------------------------------------------------------------

// A request that is never queued: it only marks its target as pending.
class IdleLoadRequest final : public LoadResource {
 public:
  using LoadResource::LoadResource;
  bool DoLoad() override { return true; }
  void Finish() override {}
};

// Redirects the engine log into a list for as long as the object lives and puts the former sink
// back afterwards. The sink is a plain function without a context pointer, so the list has to be
// static; two instances alive at once would share and clear the same lines.
class CapturedLog {
 public:
  CapturedLog() : previous_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~CapturedLog() {
    SetEngineLogSink(previous_);
    Lines().clear();
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // Keeps the first and last arguments of the sink; the middle number is dropped by Capture.
  struct Line {
    uint32_t level;
    std::string text;
  };
  static std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
  }
  // Counts whole-line matches: the comparison yields 0 or 1, which is added to the count. A
  // message with anything before or after the text does not count here.
  size_t Count(std::string_view text) const {
    size_t count = 0;
    for (const Line& line : Lines()) count += line.text == text;
    return count;
  }
  // Counts lines, not occurrences, so a line holding the text twice still adds one.
  size_t CountContaining(std::string_view text) const {
    size_t count = 0;
    for (const Line& line : Lines()) count += line.text.find(text) != std::string::npos;
    return count;
  }

 private:
  static void Capture(uint32_t level, uint32_t, const char* text) {
    Lines().push_back({level, text});
  }
  EngineLogSink previous_;
};

// Counts the opens the manager asks of the file system.
class CountingOpener final : public FileOpener {
 public:
  explicit CountingOpener(FileOpener& inner) : inner_(inner) {}
  // Counts the attempt before forwarding it, so an open that fails is counted too.
  VFile* OpenFile(const char* path, int mode) override {
    ++opens;
    return inner_.OpenFile(path, mode);
  }
  // Forwarded without counting: opens stays a count of opens by path, and a reopen through a file
  // id does not change it.
  VFile* OpenFileByHandle(int32_t handle, int mode) override {
    return inner_.OpenFileByHandle(handle, mode);
  }
  int opens = 0;

 private:
  // Not owned. The fixture declares its file system before the opener, so the wrapped one is
  // destroyed later.
  FileOpener& inner_;
};

// A test resource: its size is its file's length; a file that starts with
// "get " loads the named object first (and keeps it); "keep" makes an
// object that stays live at no references; "fail" fails to load.
class TestResource final : public ResourceObject {
 public:
  static const TypeInfo kTypeInfo;

  explicit TestResource(IResourceManager& manager) : manager_(manager) {}
  // Types are told apart by the address of their TypeInfo, so this answers true for its own type
  // and not for that of its base class.
  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const char* GetClassName() const override { return "TestResource"; }
  uint64_t GetMemorySize() const override { return size_; }
  bool LoadFromStream(CInputStream& stream) override {
    std::string text(stream.Remaining(), '\0');
    // The buffer is sized to what remains in the stream, then cut to what Read returned, so the
    // size reported later is the number of bytes actually read.
    text.resize(stream.Read(text.data(), text.size()));
    size_ = text.size();
    // rfind with position 0 can match only at the start, which makes it a prefix test that does
    // not search the rest of the text.
    keepLive_ = text.rfind("keep", 0) == 0;
    if (text.rfind("get ", 0) == 0) {
      // Drops the four characters of "get ", so "get t/smoke.tst" asks for "t/smoke.tst". This
      // runs inside the outer object's own load, so the manager is entered again before the first
      // GetObject has returned.
      nested_ = manager_.GetObject(std::string_view(text).substr(4), 0);
      // Set whether or not an object came back. A null nested_ alone could not tell a refused
      // nested load from one that was never tried.
      nestedAnswered_ = true;
    }
    return text.rfind("fail", 0) != 0;
  }
  // Gives back the reference taken in LoadFromStream. Clearing the pointer makes a second call do
  // nothing instead of releasing twice.
  void Unload() override {
    if (nested_ != nullptr) nested_->Release();
    nested_ = nullptr;
  }
  // Skipping the base call is what keeps a "keep" object among the live ones at no references; the
  // flush test relies on this to have an unreferenced object outside the cache.
  void OnRelease() override {
    if (!keepLive_) ResourceObject::OnRelease();
  }
  ResourceObject* Nested() const { return nested_; }
  bool NestedAnswered() const { return nestedAnswered_; }

 private:
  IResourceManager& manager_;
  uint64_t size_ = 0;
  bool keepLive_ = false;
  bool nestedAnswered_ = false;
  ResourceObject* nested_ = nullptr;
};
const TypeInfo TestResource::kTypeInfo{"TestResource"};

class TestLoader final : public ResourceLoader {
 public:
  // The manager is passed on to each resource created, since a "get " file has to call back into
  // it while loading.
  explicit TestLoader(IResourceManager& manager) : manager_(manager) {}
  ResourceObject* CreateResource() override { return new TestResource(manager_); }

 private:
  IResourceManager& manager_;
};

// A resource that loads in the background: empty until its request is
// finished, then as large as its file.
class DelayedResource final : public ResourceObject {
 public:
  // Defined further down, because making the request needs the complete DelayedRequest type.
  std::unique_ptr<LoadResource> CreateLoadRequest() override;
  uint64_t GetMemorySize() const override { return size_; }
  // The path taken when the object is fetched without the asynchronous flag: the size is known on
  // return and no request is involved.
  bool LoadFromStream(CInputStream& stream) override {
    size_ = stream.Remaining();
    return true;
  }
  uint64_t size_ = 0;
};

// Splits a load in two: DoLoad measures the file and keeps the result in the request, and Finish
// copies it into the object. Until Finish runs the object still shows size 0, which is what the
// tests check between the two steps.
class DelayedRequest final : public LoadResource {
 public:
  explicit DelayedRequest(DelayedResource& target)
      : LoadResource(target), target_(CountedRef<DelayedResource>::Share(&target)) {}
  // Makes the request count in GetPendingObjectLoadCount, which the asynchronous tests expect to
  // be 1.
  LoadRequestKind Kind() const override { return LoadRequestKind::kObject; }
  bool DoLoad() override {
    // As the engine's loaders do: by the file's id when the target has one.
    const int32_t fileId = Target().FileId();
    // An id of -1 means the target has none, and the file is then opened by name.
    CFileInputStream file = fileId != -1 ? CFileInputStream::CFileInputStreamFromHandle(fileId, false)
                                         : CFileInputStream(Name());
    // On failure read_ stays 0 and the request reports false.
    if (!file.IsOpen()) return false;
    read_ = file.Remaining();
    return true;
  }
  // The one place where the request writes to its target; DoLoad leaves the object untouched.
  void Finish() override { target_->size_ = read_; }
  uint32_t DataSize() const override { return static_cast<uint32_t>(read_); }

 private:
  // A counted reference, so the object outlives the caller's own Release while the request exists.
  // The tests that release a queued object and then destroy the manager depend on it.
  CountedRef<DelayedResource> target_;
  uint64_t read_ = 0;
};

std::unique_ptr<LoadResource> DelayedResource::CreateLoadRequest() {
  return std::make_unique<DelayedRequest>(*this);
}

class DelayedLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override { return new DelayedResource(); }
};

// A resource whose load waits until the test lets it finish, telling when
// it has begun: a load held open on another thread.
class GatedLoad {
 public:
  // Set by the loading thread, waited for by the test. A promise can be set only once, so one gate
  // serves a single load.
  std::promise<void> begun;
  // Set by the test, waited for by the loading thread.
  std::promise<void> release;
};

class GatedResource final : public ResourceObject {
 public:
  explicit GatedResource(GatedLoad& gate) : gate_(gate) {}
  bool LoadFromStream(CInputStream&) override {
    // Must come before the wait: the test opens the gate only after seeing this signal, so the
    // reverse order would leave both threads waiting for each other.
    gate_.begun.set_value();
    gate_.release.get_future().wait();
    return true;
  }

 private:
  GatedLoad& gate_;
};

class GatedLoader final : public ResourceLoader {
 public:
  explicit GatedLoader(GatedLoad& gate) : gate_(gate) {}
  ResourceObject* CreateResource() override { return new GatedResource(gate_); }

 private:
  GatedLoad& gate_;
};

// Turns an effect description into file contents. The writer produces two forms and the first is
// returned; the second is made but dropped. A failed write is recorded as a test failure along
// with the writer's error text.
std::string Effect(const char* description) {
  std::string current;
  std::string keywords;
  std::string error;
  EXPECT_TRUE(ptc_writer::WriteBothForms(description, current, keywords, error)) << error;
  return current;
}

// A manager over a mounted archive of two effects and test resources.
class ResourceManagerTest : public ::testing::Test {
 protected:
  // Builds everything in the order it is needed: archive, mount, opener, particle system, manager,
  // loaders. It uses EXPECT because GoogleTest's fatal assertions cannot be used in a constructor,
  // so a failed mount is recorded and the set-up goes on.
  ResourceManagerTest() {
    tools::PackWriter pack;
    pack.AddFile("fx/smoke.ptc", Effect("effect 0.25\nemitter smoke\nMaxNum 4\nBirthRate 2\n"));
    pack.AddFile("fx/sparks.ptc", Effect("effect 0.5\nemitter a\nMaterial fx/spark.emat\nMaxNum 8\n"
                                         "emitter b\nMaxNum 2\n"));
    // Two spellings of one extension, neither with a loader, so the unknown-type message can be
    // checked to keep the name's case as asked for.
    pack.AddFile("models/a.XOB", "XOB6");
    pack.AddFile("models/b.xob", "XOB6");
    pack.AddFile("anims/walk.anm", "ANIM");
    for (const auto& [name, contents] : files_) pack.AddFile(name, contents);
    const std::string archive = temp_.Write("data.pac", pack.Finish()).string();
    // The mount name given here is what the "$pack:" prefix refers to in the tests of names.
    EXPECT_TRUE(fileSystem_.AddPath(archive.c_str(), 0, "pack", 10, 0));
    previousOpener_ = GetFileSystem();
    // Installed before the manager is created, so whatever the manager opens by path passes
    // through the counter.
    SetFileSystem(&opener_);
    // Effects need a current particle system; without one their extension is treated as an unknown
    // type, as a later test shows.
    system_.MakeCurrent();
    manager_ = std::make_unique<IResourceManager>();
    manager_->RegisterLoader("tst", CountedRef<ResourceLoader>::Adopt(new TestLoader(*manager_)));
    manager_->RegisterLoader("dly", CountedRef<ResourceLoader>::Adopt(new DelayedLoader()));
  }
  ~ResourceManagerTest() override {
    // Reset by hand rather than left to member destruction: the manager goes while the opener is
    // still installed and while log_ still captures what its destructor reports.
    manager_.reset();
    SetFileSystem(previousOpener_);
  }

  // Sizes are file lengths.
  static inline const std::map<std::string, std::string> files_ = [] {
    // The lengths are the numbers the flush tests add up; for example live.tst is 4 + 196 = 200
    // bytes. The names with "get " text form a two-file cycle and a single nested load.
    std::map<std::string, std::string> files{{"t/oldest.tst", std::string(10, 'x')},
                                             {"t/small.tst", std::string(100, 'x')},
                                             {"t/large.tst", std::string(300, 'x')},
                                             {"t/live.tst", "keep" + std::string(196, 'x')},
                                             {"t/pending.tst", std::string(500, 'x')},
                                             {"t/young.tst", std::string(50, 'x')},
                                             {"t/held.tst", std::string(700, 'x')},
                                             {"t/broken.tst", "fail"},
                                             {"t/cycle_a.tst", "get t/cycle_b.tst"},
                                             {"t/cycle_b.tst", "get t/cycle_a.tst"},
                                             {"t/outer.tst", "get t/smoke.tst"},
                                             {"t/smoke.tst", "inner"},
                                             {"t/late.dly", std::string(64, 'x')},
                                             {"t/now.dly", std::string(32, 'x')},
                                             {"t/slow.gat", "slow"}};
    // Makes a chain of forty files, deep0 to deep39, each asking for the next. It is longer than
    // the nesting limit, so the chain is cut by the limit and not by the missing deep40.
    for (int i = 0; i < 40; ++i)
      files["t/deep" + std::to_string(i) + ".tst"] = "get t/deep" + std::to_string(i + 1) + ".tst";
    return files;
  }();

  // The returned object carries a reference that the caller must release; on failure it is null.
  ResourceObject* Get(const char* name, uint32_t flags = 0) {
    return manager_->GetObject(std::string_view(name), flags);
  }
  // An unchecked downcast, valid only for objects made by TestLoader, and it needs a non-null
  // pointer.
  static TestResource& AsTest(ResourceObject* object) { return static_cast<TestResource&>(*object); }

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
  CountingOpener opener_{fileSystem_};
  FileOpener* previousOpener_ = nullptr;
  ParticleSystem system_;
  std::unique_ptr<IResourceManager> manager_;
  // Declared last, so it is the first member destroyed and the log sink is put back before the
  // others go. It is already capturing when the constructor body runs.
  CapturedLog log_;
};

// ---- look-up, sharing and the cache --------------------------------------------

TEST_F(ResourceManagerTest, ASecondGetSharesTheObjectAndTheCacheServesItWithoutAFile) {
  ResourceObject* const smoke = Get("fx/smoke.ptc");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->RefCount(), 1);
  EXPECT_STREQ(smoke->ShortName(), "smoke.ptc");
  EXPECT_EQ(manager_->GetObjectCount(), 1u);
  ASSERT_TRUE(smoke->IsKindOf(&PTCResource::kTypeInfo));
  EXPECT_EQ(static_cast<PTCResource*>(smoke)->Effect()->EmitorCount(), 1u);
  EXPECT_GT(smoke->GetMemorySize(), 0u);

  ResourceObject* const again = Get("FX/Smoke.ptc");
  EXPECT_EQ(again, smoke) << "names equal ignoring case name one resource";
  EXPECT_EQ(smoke->RefCount(), 2);
  EXPECT_EQ(opener_.opens, 1);

  // Two gets took two references. The second release brings the count to zero and moves the object
  // from the live count to the cached one.
  smoke->Release();
  smoke->Release();
  EXPECT_EQ(manager_->GetObjectCount(), 0u);
  EXPECT_EQ(manager_->GetCachedCount(), 1u);
  EXPECT_TRUE(manager_->IsManaged(smoke)) << "a cached object is still the manager's";

  // Set while the object sits in the cache, to show that the next fetch resets it.
  smoke->SetDiscard(true);
  ResourceObject* const cached = Get("fx/smoke.ptc");
  EXPECT_EQ(cached, smoke);
  EXPECT_EQ(opener_.opens, 1) << "served from the cache without opening a file";
  EXPECT_FALSE(cached->Discard()) << "fetching again clears the discard flag";
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
  EXPECT_EQ(manager_->GetObjectCount(), 1u);

  // This time the flag is still set at the last release, so the object takes the other way out.
  // The pointer is used afterwards only as an address to look up.
  cached->SetDiscard(true);
  cached->Release();
  EXPECT_FALSE(manager_->IsManaged(cached)) << "a discarded object is destroyed, not cached";
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
}

TEST_F(ResourceManagerTest, LookUpOnlyOfAnUnloadedNameGivesNullSilentlyAndFreesBothLocks) {
  CapturedLog::Lines().clear();
  EXPECT_EQ(Get("fx/smoke.ptc", kResourceLookUpOnly), nullptr);
  // Turns each captured line into a failure showing its text, which tells more than a bare check
  // for emptiness.
  for (const CapturedLog::Line& line : CapturedLog::Lines()) ADD_FAILURE() << line.text;
  EXPECT_EQ(opener_.opens, 0);
  // Another thread takes both locks.
  auto other = std::async(std::launch::async, [&] { return manager_->IsManaged(&opener_); });
  // IsManaged runs on another thread because a lock left held by the look-up might go unnoticed on
  // the thread that holds it. The wait has a limit, so a blocked call fails the assertion.
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(other.get());
}

TEST_F(ResourceManagerTest, BadNamesFailWithTheirMessageBeforeAnyFileIsOpened) {
  // 1100 letters plus ".ptc" give 1104 characters, the one entry refused for its length.
  const std::string longName = std::string(1100, 'a') + ".ptc";
  const char* const refused[] = {
      "abc", ".meta", "/etc/fx.ptc", "./fx/smoke.ptc", "C:\\fx\\smoke.ptc", "../fx/smoke.ptc",
      "fx/../fx/smoke.ptc", "fx\\..\\smoke.ptc", "$pack:../x.ptc", "$pack:/etc/x.ptc",
      longName.c_str()};
  for (const char* name : refused) {
    CapturedLog::Lines().clear();
    EXPECT_EQ(Get(name), nullptr) << name;
    // Stored names keep backslashes as slashes.
    std::string stored = name;
    for (char& c : stored)
      if (c == '\\') c = '/';
    // The long name is expected to be logged in some other form than in full, so its exact count
    // is 0 while the containing count below is still 1. Comparing pointers works here because the
    // array holds this very c_str().
    EXPECT_EQ(log_.Count("Failed to open object " + stored), name == longName.c_str() ? 0u : 1u)
        << name;
    EXPECT_EQ(log_.CountContaining("Failed to open object"), 1u) << name;
  }
  // The length is given explicitly because a C string would end at the NUL: 12 characters of name,
  // 1 NUL and 4 of ".ptc" make 17. Without it this would be the valid name fx/smoke.ptc.
  EXPECT_EQ(manager_->GetObject(std::string_view("fx/smoke.ptc\0.ptc", 17), 0), nullptr)
      << "a NUL inside";
  EXPECT_EQ(opener_.opens, 0);
  CapturedLog::Lines().clear();
  EXPECT_EQ(Get("abc", kResourceQuiet), nullptr);
  EXPECT_TRUE(CapturedLog::Lines().empty()) << "quiet";

  ResourceObject* const inMount = Get("$pack:fx/smoke.ptc");
  ASSERT_NE(inMount, nullptr) << "a name inside its mount loads";
  inMount->Release();
}

TEST_F(ResourceManagerTest, MissingFilesUnknownKindsAndFailedLoadsLeaveNothing) {
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{"fx/missing.ptc", "Failed to open object fx/missing.ptc"},
                        Case{"models/a.XOB", "Unknown object type models/a.XOB"},
                        Case{"models/b.xob", "Unknown object type models/b.xob"},
                        Case{"t/broken.tst", "Failed to open object t/broken.tst"}}) {
    // Cleared for each case, so the check for exactly one line covers this name alone.
    CapturedLog::Lines().clear();
    EXPECT_EQ(Get(c.name), nullptr) << c.name;
    EXPECT_EQ(log_.Count(c.message), 1u) << c.name;
    EXPECT_EQ(CapturedLog::Lines().size(), 1u) << c.name;
    EXPECT_EQ(CapturedLog::Lines()[0].level, 4u) << c.name;
  }
  EXPECT_EQ(manager_->GetObjectCount(), 0u);
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
  // Failed loads must end their database access just as successful ones do; one left open would
  // show up here as a non-zero count.
  EXPECT_EQ(manager_->GetResourceDB().AccessCount(), 0) << "every access ended";
}

TEST_F(ResourceManagerTest, AnEffectWhoseMaterialIsMissingLoadsUndrawn) {
  ResourceObject* const sparks = Get("fx/sparks.ptc");
  ASSERT_NE(sparks, nullptr) << "no material system: no material is ever found";
  // The first emitter names a material that cannot be found, yet both emitters are present: a
  // missing material does not fail the load or drop its emitter.
  EXPECT_EQ(static_cast<PTCResource*>(sparks)->Effect()->EmitorCount(), 2u);
  sparks->Release();
}

TEST_F(ResourceManagerTest, WithoutAParticleSystemAnEffectIsOfNoKnownType) {
  ParticleSystem other;
  other.MakeCurrent();
  {
    // Destroying the current system leaves none current; it does not bring back the one that was
    // current before, although that one is still alive.
    ParticleSystem gone;
    gone.MakeCurrent();
  }
  EXPECT_EQ(CurrentParticleSystem(), nullptr);
  EXPECT_EQ(Get("fx/sparks.ptc"), nullptr);
  EXPECT_EQ(log_.Count("Unknown object type fx/sparks.ptc"), 1u);
  system_.MakeCurrent();
}

TEST_F(ResourceManagerTest, ThreadsSharingOneNameEndWithItCachedOnce) {
  // Loads the file once and leaves the object in the cache. The threads then make 4 x 2000 = 8000
  // get and release pairs, moving it between cached and live, and the single open counted at the
  // end is this one.
  Get("t/small.tst")->Release();
  std::vector<std::future<void>> threads;
  for (int t = 0; t < 4; ++t)
    threads.push_back(std::async(std::launch::async, [&] {
      for (int i = 0; i < 2000; ++i) {
        ResourceObject* const object = manager_->GetObject(std::string_view("t/small.tst"), 0);
        ASSERT_NE(object, nullptr);
        object->Release();
      }
    }));
  // get() waits for the thread and rethrows anything it threw, so the counts below are read when
  // no thread is running.
  for (auto& thread : threads) thread.get();
  EXPECT_EQ(manager_->GetObjectCount() + manager_->GetCachedCount(), 1u) << "one object, no copy";
  EXPECT_EQ(opener_.opens, 1);
}

TEST_F(ResourceManagerTest, ALoadedNameIsServedWhileAnotherThreadLoads) {
  ResourceObject* const smoke = Get("fx/smoke.ptc");
  ASSERT_NE(smoke, nullptr);
  // Declared before the future, so it is destroyed after it: the future of std::async waits for
  // its thread on destruction, and that thread uses the gate.
  GatedLoad gate;
  manager_->RegisterLoader("gat", CountedRef<ResourceLoader>::Adopt(new GatedLoader(gate)));
  auto loading = std::async(std::launch::async, [&] { return Get("t/slow.gat"); });
  // From here on the other thread is known to be inside LoadFromStream, so the look-up below
  // really overlaps a load in progress.
  gate.begun.get_future().wait();

  auto shared = std::async(std::launch::async, [&] { return Get("fx/smoke.ptc"); });
  const bool served = shared.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Opened before the assertion. If the look-up was not served, the early return would otherwise
  // destroy futures whose threads still wait for the gate, and the test would hang.
  gate.release.set_value();
  ASSERT_TRUE(served) << "a look-up of a loaded name waited for an unrelated load";
  EXPECT_EQ(shared.get(), smoke);
  EXPECT_EQ(smoke->RefCount(), 2);
  ResourceObject* const slow = loading.get();
  ASSERT_NE(slow, nullptr);
  slow->Release();
  smoke->Release();
  smoke->Release();
  // Both slow.gat and smoke.ptc have lost their last reference and are cached.
  EXPECT_EQ(manager_->GetCachedCount(), 2u);
}

// ---- nested loads ------------------------------------------------------------

TEST_F(ResourceManagerTest, NestedLoadsWorkAndCyclesAndDeepChainsFail) {
  ResourceObject* const outer = Get("t/outer.tst");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(AsTest(outer).Nested(), nullptr) << "a load may load another object";
  EXPECT_EQ(manager_->GetObjectCount(), 2u);
  outer->Release();

  // Loading a asks for b, and loading b asks for a, which is still loading. That inner request
  // gives null and logs once, but b itself loads, since a test resource does not fail when its
  // nested object is missing. So a and b both exist and only the link back is null.
  ResourceObject* const a = Get("t/cycle_a.tst");
  ASSERT_NE(a, nullptr);
  ResourceObject* const b = AsTest(a).Nested();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(AsTest(*&b).NestedAnswered());
  EXPECT_EQ(AsTest(b).Nested(), nullptr) << "the cycle back to a is refused";
  EXPECT_EQ(log_.Count("Failed to open object t/cycle_a.tst"), 1u);
  a->Release();

  ResourceObject* const deep = Get("t/deep0.tst");
  ASSERT_NE(deep, nullptr);
  int depth = 0;
  // Counts deep0 as 1 and follows the nested pointers. With the refused name being deep32, the
  // links run from deep0 to deep31, which is 32 objects, and deep31 has a null nested pointer.
  for (ResourceObject* link = deep; link != nullptr; link = AsTest(link).Nested()) ++depth;
  EXPECT_EQ(depth, static_cast<int>(kMaxNestedLoads));
  EXPECT_EQ(log_.Count("Failed to open object t/deep32.tst"), 1u);
  deep->Release();
}

// ---- flushing --------------------------------------------------------------------

TEST_F(ResourceManagerTest, FlushFreesTheLongestUnusedFirstLargerFirstAndStopsWhenDone) {
  ResourceObject* const oldest = Get("t/oldest.tst");
  // Puts one frame between oldest.tst and the next group, so it has the longest unused time. The
  // group shares a frame, which leaves size to decide the order among its members.
  manager_->NextFrame();
  std::vector<ResourceObject*> second;
  for (const char* name : {"t/small.tst", "t/large.tst", "t/live.tst", "t/pending.tst"})
    second.push_back(Get(name));
  ResourceObject* const held = Get("t/held.tst");
  for (ResourceObject* object : second) ASSERT_NE(object, nullptr);
  // Marks pending.tst as having a load under way without queuing anything, so it is unreferenced
  // and large but still must not be flushed.
  auto request = std::make_unique<IdleLoadRequest>(*second[3]);
  oldest->Release();
  for (ResourceObject* object : second) object->Release();
  EXPECT_EQ(manager_->GetObjectCount(), 2u) << "live.tst stays live unreferenced, held is held";
  manager_->NextFrame();
  manager_->NextFrame();
  ResourceObject* const young = Get("t/young.tst");  // used in the previous frame
  young->Release();
  manager_->NextFrame();

  CapturedLog::Lines().clear();
  // Asking for nothing frees nothing, yet the line telling the amount is still logged. Five
  // objects are cached at this point: oldest, small, large, pending and young.
  EXPECT_EQ(manager_->FlushBytes(0), 0u);
  ASSERT_EQ(CapturedLog::Lines().size(), 1u);
  EXPECT_EQ(CapturedLog::Lines()[0].text, "Flushed 0 bytes");
  EXPECT_EQ(CapturedLog::Lines()[0].level, 1u) << "a line LogPrint drops";
  EXPECT_EQ(manager_->GetCachedCount(), 5u);

  // Whole objects are freed until the sum reaches the request: 10 for oldest, then 300 for large
  // makes 310, still below 320, then 200 for live makes 510, and the flush stops before small.
  EXPECT_EQ(manager_->FlushBytes(320), 10u + 300u + 200u);
  EXPECT_EQ(log_.Count("Flushed 510 bytes"), 1u);
  EXPECT_FALSE(manager_->IsManaged(oldest)) << "the oldest goes first, though smallest";
  EXPECT_FALSE(manager_->IsManaged(second[1])) << "then the larger of equal age";
  EXPECT_FALSE(manager_->IsManaged(second[2])) << "live and cached objects alike";
  EXPECT_TRUE(manager_->IsManaged(second[0])) << "enough was freed before the smaller";
  EXPECT_TRUE(manager_->IsManaged(second[3])) << "a pending load is never flushed";
  EXPECT_TRUE(manager_->IsManaged(young)) << "used in the previous frame";
  EXPECT_TRUE(manager_->IsManaged(held));

  // Asks for far more than there is. Only small.tst with its 100 bytes may go: pending has a
  // request, young was used in the previous frame and held is referenced.
  EXPECT_EQ(manager_->FlushBytes(100000), 100u);
  EXPECT_TRUE(manager_->IsManaged(second[3]));
  // Ends the pending mark before the fixture destroys the manager and its objects.
  request.reset();
  held->Release();
}

TEST_F(ResourceManagerTest, AnAsynchronousLoadIsLiveAtOnceAndFilledWhenAFrameFinishesIt) {
  ResourceObject* const late = Get("t/late.dly", kResourceLoadAsync);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(manager_->IsManaged(late));
  EXPECT_EQ(late->GetMemorySize(), 0u) << "empty until its request is finished";
  EXPECT_NE(late->PendingLoad(), nullptr);
  EXPECT_EQ(manager_->GetPendingObjectLoadCount(), 1u);

  const uint32_t frame = manager_->Frame();
  uint32_t frames = 0;
  // The loader thread does the reading and Update finishes what is ready, so the number of rounds
  // depends on timing. They are counted instead of assumed, and the yield gives the loader thread
  // a chance to run.
  while (manager_->GetPendingLoadCount() != 0) {
    manager_->Update(GetPerformanceTicks(), 15.0);
    ++frames;
    std::this_thread::yield();
  }
  EXPECT_EQ(late->GetMemorySize(), 64u);
  EXPECT_EQ(late->PendingLoad(), nullptr);
  EXPECT_EQ(manager_->Frame(), frame + frames) << "one frame an Update";
  EXPECT_EQ(late->LastUsedFrame(), manager_->Frame());

  ResourceObject* const now = Get("t/now.dly");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetMemorySize(), 32u) << "without the flag the object loads at once";
  // The object is already loaded, so the flag starts no new load. This adds a second reference,
  // hence the two releases below.
  EXPECT_EQ(Get("t/late.dly", kResourceLoadAsync), late) << "a second request shares the object";
  late->Release();
  late->Release();
  now->Release();
}

TEST_F(ResourceManagerTest, AnAsynchronousEffectIsAnObjectLoadBuiltWhenFinished) {
  ResourceObject* const smoke = Get("fx/smoke.ptc", kResourceLoadAsync);
  ASSERT_NE(smoke, nullptr);
  ASSERT_TRUE(smoke->IsKindOf(&PTCResource::kTypeInfo));
  ASSERT_TRUE(smoke->IsKindOf(&VObject::kTypeInfo));
  EXPECT_EQ(manager_->GetPendingObjectLoadCount(), 1u);
  auto* const effect = static_cast<PTCResource*>(smoke);
  // The effect object exists from the start and is filled later, so the pointer may be taken
  // before the load is finished.
  ASSERT_NE(effect->Effect(), nullptr);
  EXPECT_EQ(effect->Effect()->EmitorCount(), 0u) << "built only when finished";
  while (manager_->GetPendingLoadCount() != 0) {
    manager_->Update(GetPerformanceTicks(), 15.0);
    std::this_thread::yield();
  }
  EXPECT_EQ(effect->Effect()->EmitorCount(), 1u);
  smoke->Release();
}

TEST_F(ResourceManagerTest, AnAsynchronousLoadStillQueuedIsDeletedWithTheManager) {
  // Keeps the request in the queue, so the manager is certain to be destroyed with it unfinished.
  manager_->PauseLoading();
  ResourceObject* const late = Get("t/late.dly", kResourceLoadAsync);
  ASSERT_NE(late, nullptr);
  // Leaves the request as the holder of the object. Were that reference still counted when the
  // manager looks for leaks, the object would be reported.
  late->Release();
  manager_.reset();
  EXPECT_EQ(log_.Count("==== Resource leaks ===="), 0u) << "the request let go of its target before the report";
}

// Over a mounted folder opened through the engine's own file system: a
// queued load keeps the id of the file it found, so the loader thread reads
// that file, and lets the id go once it is done with it.
class AsynchronousFileIdTest : public ::testing::Test {
 protected:
  AsynchronousFileIdTest() {
    // A plain file in a folder, not a packed one, and the file system is installed without the
    // counting wrapper because these tests count open handles instead.
    temp_.Write("t/late.dly", std::string(64, 'x'));
    EXPECT_TRUE(fileSystem_.AddPath(temp_.Path().c_str(), 0, "data", 10, 0));
    previousOpener_ = GetFileSystem();
    SetFileSystem(&fileSystem_);
    manager_ = std::make_unique<IResourceManager>();
    manager_->RegisterLoader("dly", CountedRef<ResourceLoader>::Adopt(new DelayedLoader()));
  }
  ~AsynchronousFileIdTest() override {
    // The manager goes first, while the file system that holds its handles is still installed.
    manager_.reset();
    SetFileSystem(previousOpener_);
  }
  ResourceObject* GetLate() { return manager_->GetObject(std::string_view("t/late.dly"), kResourceLoadAsync); }

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
  FileOpener* previousOpener_ = nullptr;
  std::unique_ptr<IResourceManager> manager_;
};

TEST_F(AsynchronousFileIdTest, AFinishedLoadReadItsFileByIdAndFreedTheId) {
  // Held until the request is looked at: a loader thread that starts at
  // once opens the file by its id, a second handle.
  manager_->PauseLoading();
  ResourceObject* const late = GetLate();
  ASSERT_NE(late, nullptr);
  EXPECT_NE(late->FileId(), -1);
  EXPECT_EQ(fileSystem_.OpenHandleCount(), 1u) << "the file is closed, its id kept";
  manager_->ResumeLoading();
  while (manager_->GetPendingLoadCount() != 0) {
    manager_->Update(GetPerformanceTicks(), 15.0);
    std::this_thread::yield();
  }
  EXPECT_EQ(late->GetMemorySize(), 64u) << "read through the id";
  EXPECT_EQ(late->FileId(), -1);
  EXPECT_EQ(fileSystem_.OpenHandleCount(), 0u) << "no handle outlives the load";
  late->Release();
}

TEST_F(AsynchronousFileIdTest, ALoadThatNeverRunsFreesItsIdWhenCancelledOrDeleted) {
  manager_->PauseLoading();
  ResourceObject* const cancelled = GetLate();
  ASSERT_NE(cancelled, nullptr);
  ASSERT_EQ(fileSystem_.OpenHandleCount(), 1u);
  // Cancelling must give up the id itself, because DoLoad, which would have used it, never runs.
  manager_->CancelLoad(*cancelled);
  EXPECT_EQ(cancelled->FileId(), -1);
  EXPECT_EQ(fileSystem_.OpenHandleCount(), 0u);
  cancelled->Release();
  // Empties the cache, so the next GetLate starts a new load with a new id instead of being served
  // the cancelled object.
  manager_->FreeCached();

  ResourceObject* const queued = GetLate();
  ASSERT_NE(queued, nullptr);
  ASSERT_EQ(fileSystem_.OpenHandleCount(), 1u);
  queued->Release();
  manager_.reset();
  EXPECT_EQ(fileSystem_.OpenHandleCount(), 0u) << "the manager's end deletes the request and its target";
}

TEST_F(ResourceManagerTest, FreeCachedDestroysOnlyTheUnreferencedCache) {
  ResourceObject* const smoke = Get("fx/smoke.ptc");
  ResourceObject* const sparks = Get("fx/sparks.ptc");
  // Read while the object is still referenced; FreeCached destroys it, so its size could not be
  // asked for afterwards.
  const uint64_t smokeSize = smoke->GetMemorySize();
  smoke->Release();
  EXPECT_EQ(manager_->FreeCached(), smokeSize);
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
  EXPECT_EQ(manager_->GetObjectCount(), 1u);
  manager_->Flush(0);  // the allocator's flush
  EXPECT_TRUE(manager_->IsManaged(sparks));
  sparks->Release();
}

TEST_F(ResourceManagerTest, DumpAndStatisticsTellTheLiveObjectsFewestReferencesFirst) {
  ResourceObject* const large = Get("t/large.tst");
  ResourceObject* const small = Get("t/small.tst");
  // Gives large.tst two references against one for small.tst, so the dump has to list small first
  // although it was fetched second.
  large->AddRef();
  ResourceObject* const smoke = Get("fx/smoke.ptc");
  // Leaves the effect cached and not live. It counts in cachedObjects but is left out of the dump,
  // which is also why the dump filtered to its type is empty.
  smoke->Release();
  const ResourceStatistics statistics = manager_->GetStatistics();
  EXPECT_EQ(statistics.liveObjects, 2u);
  EXPECT_EQ(statistics.cachedObjects, 1u);
  EXPECT_EQ(statistics.textures, 0u);

  CapturedLog::Lines().clear();
  manager_->DumpObjects(nullptr);
  ASSERT_EQ(CapturedLog::Lines().size(), 2u);
  // The fields are class, name, size and reference count.
  EXPECT_EQ(CapturedLog::Lines()[0].text, "TestResource t/small.tst 100 bytes 1");
  EXPECT_EQ(CapturedLog::Lines()[1].text, "TestResource t/large.tst 300 bytes 2");
  EXPECT_EQ(CapturedLog::Lines()[0].level, 1u);
  CapturedLog::Lines().clear();
  manager_->DumpObjects(&PTCResource::kTypeInfo);
  EXPECT_TRUE(CapturedLog::Lines().empty()) << "only objects of the type";
  large->Release();
  large->Release();
  small->Release();
}

// ---- leaks and life cycle ----------------------------------------------------------

TEST_F(ResourceManagerTest, LeakedObjectsAreReportedOnceUnderOneHeading) {
  ResourceObject* const smoke = Get("fx/smoke.ptc");
  ResourceObject* const sparks = Get("fx/sparks.ptc");
  // A second reference, so the report has to show the count and not just the name.
  sparks->AddRef();
  ASSERT_NE(smoke, nullptr);
  ResourceObject* const cached = Get("t/small.tst");
  cached->Release();
  CapturedLog::Lines().clear();
  manager_.reset();
  EXPECT_EQ(log_.Count("==== Resource leaks ===="), 1u);
  EXPECT_EQ(log_.Count("fx/smoke.ptc   1"), 1u);
  EXPECT_EQ(log_.Count("fx/sparks.ptc   2"), 1u);
  EXPECT_EQ(log_.CountContaining("t/small.tst"), 0u) << "the cache is freed, not reported";
  // One heading and two objects; the cached one adds no line.
  EXPECT_EQ(CapturedLog::Lines().size(), 3u);
}

TEST_F(ResourceManagerTest, NoLeakReportWhenEverythingWasReleased) {
  Get("fx/smoke.ptc")->Release();
  manager_.reset();
  EXPECT_EQ(log_.CountContaining("Resource leaks"), 0u);
}

// ---- classes, loaders and options -----------------------------------------------------

TEST_F(ResourceManagerTest, RegistersTheClassesInOrderAndFindsThemByExtension) {
  std::vector<std::string> names;
  for (const ReflectedClass* reflected : manager_->RegisteredClasses()) names.push_back(reflected->Name());
  // Compares the whole list, so both the order and the number of classes are fixed here and a
  // newly registered class has to be added at its place.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "MetaFileClass", "MaterialAssignClass", "XOBResourceClass",
                       "TXOResourceClass", "FBXResourceClass", "EDDSResourceClass",
                       "DDSResourceClass", "TGAResourceClass", "PNGResourceClass",
                       "JPGResourceClass", "TIFFResourceClass", "ANMResourceClass",
                       "TXAResourceClass", "EMATResourceClass", "PTCResourceClass",
                       "WAVResourceClass", "OGGResourceClass", "FNTResourceClass",
                       "ResourceClass"}));
  // Upper case on purpose: the extension is matched without regard to case.
  ASSERT_NE(manager_->FindResourceClass("DDS"), nullptr);
  EXPECT_EQ(manager_->FindResourceClass("DDS")->Name(), "DDSResourceClass");
  EXPECT_EQ(manager_->FindResourceClass("ptc")->Name(), "PTCResourceClass");
  EXPECT_EQ(manager_->FindResourceClass("unknown")->Name(), "ResourceClass") << "the default";
  EXPECT_TRUE(manager_->IsKindOf(&ModuleSlotType(ModuleSlot::kResourceManager)));
  EXPECT_STREQ(manager_->GetClassName(), "ResourceManager");
  EXPECT_EQ(manager_->CreateByName("MeshObjectInstance"), nullptr) << "no component layer yet";
}

TEST_F(ResourceManagerTest, TheComponentFactoryMakesANewUnboundComponentEachTime) {
  const std::unique_ptr<EntityComponent> first = manager_->CreateComponentByName("VObjectComponent");
  const std::unique_ptr<EntityComponent> second = manager_->CreateComponentByName("VObjectComponent");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  ASSERT_TRUE(first->IsKindOf(&VObjectComponent::kTypeInfo));
  EXPECT_TRUE(first->IsKindOf(&EntityComponent::kTypeInfo));
  // The downcast is valid because the kind was asserted above.
  EXPECT_EQ(static_cast<VObjectComponent&>(*first).Object(), nullptr) << "not bound to an object";
  EXPECT_EQ(manager_->CreateByName("VObjectComponent"), nullptr) << "a component is not an item";
  // Component names are matched with their case, unlike resource names.
  EXPECT_EQ(manager_->CreateComponentByName("vobjectcomponent"), nullptr);
}

TEST_F(ResourceManagerTest, LoadersKeepTheFirstOfAnExtension) {
  const size_t before = manager_->LoaderCount();
  // The extension is already taken by the fixture's loader, so this one is refused and the loader
  // count stays as it was.
  EXPECT_FALSE(manager_->RegisterLoader("tst", CountedRef<ResourceLoader>::Adopt(new TestLoader(*manager_))));
  auto extra = CountedRef<ResourceLoader>::Adopt(new TestLoader(*manager_));
  // Taken before the move, which leaves extra without the pointer; unregistering identifies a
  // loader by this address.
  const ResourceLoader* const extraAddress = extra.Get();
  EXPECT_TRUE(manager_->RegisterLoader("extra", std::move(extra)));
  EXPECT_EQ(manager_->LoaderCount(), before + 1);
  EXPECT_TRUE(manager_->UnregisterLoader(extraAddress));
  // The first call removed the loader, so the same address is no longer found. It serves only as a
  // key here and is not dereferenced.
  EXPECT_FALSE(manager_->UnregisterLoader(extraAddress));
  EXPECT_EQ(manager_->LoaderCount(), before);
}

// The hook is a function without arguments, so it reaches the manager through
// CurrentResourceManager(), which must not be null when the hook is called.
CountedRef<ResourceLoader> MakeAnimationLoader() {
  return CountedRef<ResourceLoader>::Adopt(new TestLoader(*CurrentResourceManager()));
}

TEST_F(ResourceManagerTest, InstalledLoadersOfOtherLayersAreRegisteredAtConstruction) {
  EXPECT_EQ(Get("anims/walk.anm"), nullptr) << "no animation layer installed";
  // Installing a hook is shown to take effect for a manager created afterwards, so the fixture's
  // one is replaced.
  manager_.reset();
  InstallAnimationResourceLoaders(&MakeAnimationLoader, nullptr);
  manager_ = std::make_unique<IResourceManager>();
  manager_->MakeCurrent();
  // Takes the hook out again, so managers of later tests are built without it. The loader already
  // registered stays, as the fetch below shows.
  InstallAnimationResourceLoaders(nullptr, nullptr);
  ResourceObject* const walk = Get("anims/walk.anm");
  ASSERT_NE(walk, nullptr) << "the installed loader makes it";
  // The packed file holds the four characters "ANIM".
  EXPECT_EQ(walk->GetMemorySize(), 4u);
  walk->Release();
}

TEST_F(ResourceManagerTest, VideoOptionsSetTheDetailLevelsClamped) {
  const auto apply = [&](const char* text) {
    TiXmlDocument document;
    document.Parse(text);
    return manager_->OnSettingsLoaded(document.RootElement());
  };
  // Both values lie outside their range: 7 is brought down to 2 and -3 up to 0.
  EXPECT_TRUE(apply("<config><video texturedetail=\"7\" modeldetail=\"-3\"/></config>"));
  EXPECT_EQ(manager_->GetTextureDetail(), 2);
  EXPECT_EQ(CurrentModelDetail(), 0);
  apply("<config><video modeldetail=\"1\"/></config>");
  EXPECT_EQ(manager_->GetTextureDetail(), 0) << "texturedetail defaults to 0";
  EXPECT_EQ(CurrentModelDetail(), 1);
  // The level stays at the 1 set by the step before. An empty attribute differs from a missing
  // one, which for texturedetail gives 0.
  apply("<config><video modeldetail=\"\"/></config>");
  EXPECT_EQ(CurrentModelDetail(), 1) << "an empty text leaves the level";
  // The model detail is read through a free function and not through the manager, so it is put
  // back to 0 for the tests that follow.
  apply("<config><video modeldetail=\"0\"/></config>");
}

TEST_F(ResourceManagerTest, TheCurrentManagerIsTheOneMadeCurrentUntilItGoes) {
  manager_->MakeCurrent();
  EXPECT_EQ(CurrentResourceManager(), manager_.get());
  // Destroying the current manager must clear the global pointer, or callers would be handed the
  // address of a destroyed object.
  manager_.reset();
  EXPECT_EQ(CurrentResourceManager(), nullptr);
}

}  // namespace
}  // namespace zrn
