// Classes read from a binarized file through a file source can be unloaded
// while nobody holds them and are read back, in place, when they are used.

#include "config/class_streaming.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/param_binarized.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "tests/config/binarized_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::DescribeTree;
using vorn::test::LoggedMessages;
using vorn::test::Slot;
using vorn::test::TempDir;

// root
//   class CfgA {
//     class B { x = 1; y[] = {1, 2}; };
//     class C : B { z = "t"; };
//     class D { class E { w = 3; }; };
//   };
//   class F {};
void BuildStreamed(ParamFile& file) {
  ParamClass* const cfg = file.AddClass("CfgA");
  ParamClass* const b = cfg->AddClass("B");
  b->AddInt("x", 1);
  const ParamEntryPtr y = b->AddArray("y");
  y->AddValue(1);
  y->AddValue(2);
  ParamClass* const c = cfg->AddClass("C");
  c->SetBase(b);
  c->Add("z", "t");
  cfg->AddClass("D")->AddClass("E")->AddInt("w", 3);
  file.AddClass("F");
}

// A tree saved to a file on disk and loaded back through a file source, so
// that its classes can be unloaded.
class StreamedFile {
 public:
  explicit StreamedFile(const std::function<void(ParamFile&)>& build = BuildStreamed) {
    ParamFile original;
    build(original);
    expected_ = DescribeTree(original);
    path_ = dir_.File("streamed.bin").string();
    EXPECT_TRUE(original.SaveBin(path_.c_str()));
    Load();
  }
  explicit StreamedFile(const std::string& bytes) {
    path_ = dir_.Write("streamed.bin", bytes).string();
    Load();
  }

  ParamFile& File() { return file_; }
  const std::string& Path() const { return path_; }
  // The tree as it was built.
  const std::string& Expected() const { return expected_; }
  ParamClass& Class(const char* path) {
    ParamClass* const found = file_.FindClassByPath(path)->GetClassInterface();
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  // Releases until the list is empty; the number of classes unloaded.
  int ReleaseAll() {
    int released = 0;
    while (file_.ReleaseOneClass() != 0 && released < 1000) ++released;
    return released;
  }

 private:
  void Load() {
    source_ = new ParamClassOwnerFilename("addon", path_.c_str(), &file_);
    EXPECT_EQ(file_.LoadBin(path_.c_str(), source_.Get()), LSOK);
  }

  TempDir dir_;
  std::string path_;
  std::string expected_;
  ParamFile file_;
  Ref<IParamClassSource> source_;
};

TEST(ClassStreamingTest, UnheldClassesWaitInTheUnloadList) {
  StreamedFile streamed;
  ParamFile& file = streamed.File();
  // Oldest first, before lookups move classes to the end of the list.
  const ParamClass* const oldest = file.GetOldestUnloadable();
  // B is held by C (its base), CfgA and D by their members; the root is
  // never unloaded.
  EXPECT_EQ(file.GetUnloadListCount(), 3);
  EXPECT_EQ(file.GetUnloadableMemory(), 600u);
  EXPECT_TRUE(streamed.Class("CfgA/C").IsInUnloadList());
  EXPECT_TRUE(streamed.Class("CfgA/D/E").IsInUnloadList());
  EXPECT_TRUE(streamed.Class("F").IsInUnloadList());
  EXPECT_FALSE(streamed.Class("CfgA/B").IsInUnloadList());
  EXPECT_FALSE(streamed.Class("CfgA").IsInUnloadList());
  EXPECT_EQ(oldest, &streamed.Class("CfgA/C"));
}

TEST(ClassStreamingTest, SevenClassesAreWorth1400Bytes) {
  StreamedFile streamed([](ParamFile& file) {
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) file.AddClass(name);
  });
  EXPECT_EQ(streamed.File().GetUnloadableMemory(), 1400u);
}

TEST(ClassStreamingTest, UnloadedClassIsReadBackInPlace) {
  LoggedMessages messages;
  StreamedFile streamed;
  ParamClass& cfg = streamed.Class("CfgA");
  ParamClass& b = streamed.Class("CfgA/B");
  const size_t loadedMemory = cfg.GetMemoryUsed();

  // C is the oldest; unloading it lets go of B, which takes its place.
  streamed.File().ReleaseOneClass();
  EXPECT_EQ(cfg.GetEntryCount(), 3);
  EXPECT_LT(cfg.GetMemoryUsed(), loadedMemory);
  EXPECT_TRUE(b.IsInUnloadList());

  const ParamEntryPtr c = cfg.FindEntry("C");
  ASSERT_NE(c->GetClassInterface(), nullptr);
  EXPECT_EQ(cfg.GetEntryByIndex(1).GetClass(), c.GetClass());
  EXPECT_EQ(c->GetClassInterface()->GetBaseClass(), &b);
  EXPECT_STREQ(c->GetEntry("z")->GetValueText().CStr(), "t");
  EXPECT_EQ(c->GetEntry("x")->GetInt(), 1);  // through the base
  EXPECT_EQ(cfg.GetMemoryUsed(), loadedMemory);
  EXPECT_EQ(DescribeTree(streamed.File()), streamed.Expected());
  EXPECT_TRUE(messages.Texts(Slot::ErrF).empty());
  EXPECT_TRUE(messages.Texts(Slot::ErrorMessage).empty());
}

TEST(ClassStreamingTest, WholeTreeUnloadsAndReadsBack) {
  StreamedFile streamed;
  // C, E, F, then B and D once nothing holds them, then CfgA.
  EXPECT_EQ(streamed.ReleaseAll(), 6);
  EXPECT_EQ(streamed.File().GetUnloadListCount(), 0);
  EXPECT_EQ(streamed.File().GetEntryCount(), 2);
  EXPECT_EQ(DescribeTree(streamed.File()), streamed.Expected());
}

// A class read back whose unloaded base comes before it is linked to the
// base read back in turn, through the same file stream in mid-read.
TEST(ClassStreamingTest, ClassReadBackReadsItsUnloadedBase) {
  StreamedFile streamed;
  for (int i = 0; i < 4; ++i) streamed.File().ReleaseOneClass();  // C, E, F, B
  const ParamEntryPtr c = streamed.File().FindClassByPath("CfgA/C");
  const ParamClass* const loaded = c->GetClassInterface();
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetBaseClass(), nullptr);
  EXPECT_STREQ(loaded->GetBaseClass()->GetName().CStr(), "B");
  EXPECT_EQ(c->GetEntry("x")->GetInt(), 1);
  EXPECT_STREQ(c->GetEntry("z")->GetValueText().CStr(), "t");
  EXPECT_EQ(DescribeTree(streamed.File()), streamed.Expected());
}

TEST(ClassStreamingTest, HeldClassIsNeverUnloaded) {
  StreamedFile streamed;
  {
    const ParamEntryPtr held = streamed.File().FindClassByPath("CfgA/C");
    EXPECT_FALSE(held.GetClass()->IsInUnloadList());
    streamed.ReleaseAll();
    // C, its base and its enclosing class stay; the rest went.
    EXPECT_EQ(held->GetEntry("x")->GetInt(), 1);
    EXPECT_EQ(streamed.File().GetUnloadListCount(), 0);
    EXPECT_FALSE(held.GetClass()->IsInUnloadList());
  }
  EXPECT_EQ(streamed.File().GetUnloadListCount(), 1);
  EXPECT_TRUE(streamed.Class("CfgA/C").IsInUnloadList());
  EXPECT_EQ(DescribeTree(streamed.File()), streamed.Expected());
}

TEST(ClassStreamingTest, DisableStreamingReadsBackAndEmptiesTheList) {
  StreamedFile streamed;
  for (int i = 0; i < 3; ++i) streamed.File().ReleaseOneClass();
  streamed.File().DisableStreaming(true);
  EXPECT_EQ(streamed.File().GetUnloadListCount(), 0);
  EXPECT_EQ(streamed.File().ReleaseOneClass(), 0u);
  EXPECT_EQ(streamed.Class("CfgA/D/E").GetSource(), nullptr);
  EXPECT_EQ(DescribeTree(streamed.File()), streamed.Expected());
  EXPECT_EQ(streamed.File().GetUnloadListCount(), 0);
}

TEST(ClassStreamingTest, RequestLoadReadsAnUnloadedClassAndItsBase) {
  StreamedFile streamed;
  for (int i = 0; i < 4; ++i) streamed.File().ReleaseOneClass();  // C, E, F, B
  ParamClass& cfg = streamed.Class("CfgA");
  const size_t unloadedMemory = cfg.GetMemoryUsed();
  EXPECT_TRUE(cfg.RequestLoad("C", true));
  EXPECT_GT(cfg.GetMemoryUsed(), unloadedMemory);
  EXPECT_EQ(DescribeTree(streamed.File()), streamed.Expected());
}

TEST(ClassStreamingTest, UnloadingIsRefusedForWhatCannotComeBack) {
  LoggedMessages messages;
  StreamedFile streamed;
  ParamClass& cfg = streamed.Class("CfgA");
  // B is C's base: unloading it would leave C without one.
  EXPECT_FALSE(ParamClassStreaming::UnloadMember(cfg, 0));
  EXPECT_EQ(streamed.Class("CfgA/C").GetBaseClass(), &streamed.Class("CfgA/B"));
  // D holds its member E, which a lookup pair holds.
  {
    const ParamEntryPtr e = streamed.File().FindClassByPath("CfgA/D/E");
    EXPECT_FALSE(ParamClassStreaming::UnloadMember(cfg, 2));
    EXPECT_EQ(e->GetEntry("w")->GetInt(), 3);
  }
  EXPECT_EQ(messages.Texts(Slot::ErrF),
            (std::vector<std::string>{"Bug - need to link parents and bases again",
                                      "Bug - need to link parents and bases again"}));

  messages.Clear();
  ParamFile plain("plain.cpp");
  plain.AddClass("Holder")->AddInt("v", 1);
  plain.AddInt("n", 2);
  EXPECT_FALSE(ParamClassStreaming::UnloadMember(plain, 1));
  EXPECT_FALSE(ParamClassStreaming::UnloadMember(plain, 0));
  const std::vector<std::string> errors = messages.Texts(Slot::ErrF);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Cannot unload non-class");
  EXPECT_NE(errors[1].find("plain.cpp/Holder/"), std::string::npos);
  EXPECT_EQ(plain.FindClassByPath("Holder")->GetEntry("v")->GetInt(), 1);
}

TEST(ClassStreamingTest, OldVersionsAreNotStreamed) {
  LoggedMessages messages;
  StreamedFile streamed(vorn::test::OldFile(4));
  EXPECT_EQ(DescribeTree(streamed.File()), vorn::test::kOldTree);
  EXPECT_EQ(messages.Texts(Slot::LstF),
            std::vector<std::string>{"Config addon:" + streamed.Path() +
                                     " may not be streamed, old version 4"});
  EXPECT_EQ(streamed.File().GetUnloadListCount(), 0);
  const IParamClassSource* const source = streamed.Class("B").GetSource();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->CanUnload());
  EXPECT_STREQ(source->GetOwnerName().CStr(), "addon");
  EXPECT_EQ(std::string(source->GetSourceName().CStr()), "(" + streamed.Path() + " - no unload)");
}

TEST(ClassStreamingTest, StringTableVersionReadsBack) {
  StreamedFile streamed(vorn::test::OldFile(7));
  EXPECT_EQ(streamed.File().GetUnloadListCount(), 1);  // B; A is its base
  EXPECT_EQ(streamed.ReleaseAll(), 2);
  EXPECT_EQ(DescribeTree(streamed.File()), vorn::test::kOldTree);
}

TEST(ClassStreamingTest, ReadingBackFromADamagedFileIsFatal) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"not binarized", "class X {};", "Bad format while loading file.cpp/X/"},
      {"unsupported version", vorn::test::Bytes().I32(0x50617200).I32(0).I32(9).Data(),
       "Error while loading file.cpp/X/"},
      {"body beyond the data", vorn::test::Bytes().I32(0x50617200).I32(0).I32(8).I32(16).Data(),
       "Error while loading file.cpp/X/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.Write("bad.bin", c.bytes).string();
    LoggedMessages messages;
    ParamFile file("file.cpp");
    const Ref<IParamClassSource> source(new ParamClassOwnerFilename("addon", path.c_str(), &file));
    ParamClass* const target = file.AddClass("X");
    target->SetSourceRegion(16, 40);
    source->Load(*target);
    EXPECT_EQ(messages.Texts(Slot::ErrorMessage), std::vector<std::string>{c.message});
  }
}

}  // namespace
