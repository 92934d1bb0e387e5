// The binarized form: what the writer stores byte for byte, what the reader
// makes of every version it accepts, and how it refuses damaged files.

#include "config/param_binarized.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_owner.h"
#include "config/param_file.h"
#include "tests/config/binarized_fixture.h"
#include "tests/config/config_text.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::Bytes;
using vorn::test::DescribeTree;
using vorn::test::Hex;
using vorn::test::kOldTree;
using vorn::test::LoadBinBytes;
using vorn::test::LoggedMessages;
using vorn::test::OldFile;
using vorn::test::SaveBinBytes;
using vorn::test::Slot;
using vorn::test::TempDir;

// Every kind the tree knows, with base links at three distances and access
// levels both written (an "access" member) and settled from a base or an
// enclosing class while reading.
void BuildAllKinds(ParamFile& file) {
  file.AddInt("version", 3);
  file.AddInt64("big", 5000000000LL);
  file.AddFloat("scale", 1.5f);
  file.Add("title", "hello \"world\"");
  file.AddEntry(std::make_unique<ParamValueExpression>("calc", "1+2"));
  {
    const ParamEntryPtr list = file.AddArray("list");
    list->AddValue(1);
    list->AddValue(2.5f);
    list->AddValue("a");
    IParamArrayValue* const nested = list->AddArrayValue();
    nested->AddValue(3);
    nested->AddArrayValue();
    static_cast<ParamArray*>(list.GetPointer())->AddExpression("x*2");
    list->AddValue(int64_t{7000000000LL});
  }
  file.AddClass("Later", false, true);
  file.AddEntry(std::make_unique<ParamClassDelete>("Gone"));

  ParamClass* const base = file.AddClass("Base");
  base->AddInt("armor", 10);
  base->AddInt("access", 1);
  base->SetAccess(1);

  ParamClass* const derived = file.AddClass("Derived");
  derived->SetBase(base);
  derived->SetAccess(1);
  derived->AddFloat("speed", 2.0f);
  ParamClass* const inner = derived->AddClass("Inner");
  inner->SetBase(base);  // found through the enclosing classes
  inner->SetAccess(1);
  inner->AddClass("Leaf")->SetAccess(1);

  ParamClass* const locked = file.AddClass("Locked");
  locked->AddInt("access", 2);
  ParamClass* const sub = locked->AddClass("Sub");
  sub->Add("note", "x");
  sub->SetAccess(2);
  locked->SetAccess(2);
}

TEST(ParamBinarizedTest, SavedTreeLoadsBackEqual) {
  ParamFile original("all.bin");
  BuildAllKinds(original);
  const std::string bytes = SaveBinBytes(original);
  ASSERT_FALSE(bytes.empty());

  ParamFile loaded("all.bin");
  ASSERT_EQ(LoadBinBytes(loaded, bytes), LSOK);
  EXPECT_EQ(DescribeTree(loaded), DescribeTree(original));

  // Every class records where its body lies, ready to be read back alone.
  for (const char* path :
       {"Base", "Derived", "Derived/Inner", "Derived/Inner/Leaf", "Locked/Sub"}) {
    SCOPED_TRACE(path);
    const ParamEntryPtr found = loaded.FindClassByPath(path);
    const ParamClass* const entry = found->GetClassInterface();
    ASSERT_NE(entry, nullptr);
    ASSERT_GT(entry->GetSourceOffset(), 16);
    ASSERT_GT(entry->GetSourceSize(), 0u);
    EXPECT_LE(static_cast<size_t>(entry->GetSourceOffset()) + entry->GetSourceSize(), bytes.size());
  }
  // A second save of the loaded tree is the same file.
  EXPECT_EQ(Hex(SaveBinBytes(loaded)), Hex(bytes));
}

TEST(ParamBinarizedTest, SmallFileByteForByte) {
  ParamFile file("small.bin");
  file.AddInt("x", 1);
  file.AddClass("A");
  // magic, 0, version 8, variables offset 0x2B; root: no base, 2 members:
  // value (1) int (2) "x" 1; class (0) "A" at 0x25; end 0x2B. A: no base,
  // no members, end 0x2B. Variables: count 0.
  EXPECT_EQ(Hex(SaveBinBytes(file)),
            "00 72 61 50 00 00 00 00 08 00 00 00 2B 00 00 00 "
            "00 02 01 02 78 00 01 00 00 00 00 41 00 25 00 00 00 2B 00 00 00 "
            "00 00 2B 00 00 00 "
            "00 00 00 00");
}

TEST(ParamBinarizedTest, ArrayItemsCarryTheirTypeBytes) {
  ParamFile file("array.bin");
  const ParamEntryPtr array = file.AddArray("a");
  array->AddValue(1);
  array->AddValue(2.5f);
  array->AddValue("a");
  array->AddArrayValue()->AddValue(3);
  const std::string bytes = SaveBinBytes(file);
  // After "a": count 4, then int 1, float 2.5, text "a", nested {int 3}.
  const std::string expected = Bytes()
                                   .Str("a")
                                   .U8(4)
                                   .U8(2)
                                   .I32(1)
                                   .U8(1)
                                   .F32(2.5f)
                                   .U8(0)
                                   .Str("a")
                                   .U8(3)
                                   .U8(1)
                                   .U8(2)
                                   .I32(3)
                                   .Data();
  EXPECT_NE(bytes.find(expected), std::string::npos) << Hex(bytes);
}

TEST(ParamBinarizedTest, CompressedIntegers) {
  struct Case {
    uint32_t value;
    const char* bytes;
  };
  const Case cases[] = {
      {0, "00"},           {127, "7F"},
      {128, "80 01"},      {300, "AC 02"},
      {16384, "80 80 01"}, {0xFFFFFFFFu, "FF FF FF FF 0F"},  // a negative count takes five bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QOStrStream out;
    WriteParamBinCompressed(out, c.value);
    const std::string bytes(out.GetData(), static_cast<size_t>(out.GetTotal()));
    EXPECT_EQ(Hex(bytes), c.bytes);
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    uint32_t read = 1;
    EXPECT_TRUE(ReadParamBinCompressed(in, read));
    EXPECT_EQ(read, c.value);
  }
  // Cut off, and running past five bytes.
  for (const std::string& bad :
       {std::string("\x80", 1), std::string("\xFF\xFF\xFF\xFF\xFF\x01", 6)}) {
    QIStrStream in(bad.data(), static_cast<int32_t>(bad.size()));
    uint32_t read = 0;
    EXPECT_FALSE(ReadParamBinCompressed(in, read)) << Hex(bad);
  }
}

TEST(ParamBinarizedTest, HeaderVersions) {
  struct Case {
    std::string header;
    LSError result;
    const char* warning;
  };
  const Case cases[] = {
      {Bytes().I32(0x50617200).I32(0).I32(9).Data(), kParamBinBadVersion,
       "Bad version 9 in ParamFile No source"},
      {Bytes().I32(0x50617200).I32(0).I32(5).Data(), kParamBinBadVersion,
       "Bad version 5 in ParamFile No source"},
      {Bytes().I32(0x50617200).I32(6).Data(), kParamBinBadVersion,
       "Bad version 6 in ParamFile No source"},
      {Bytes().I32(0x50617201).I32(0).I32(8).Data(), kParamBinNotBinarized, nullptr},
      {"class A {};", kParamBinNotBinarized, nullptr},
      {"", kParamBinNotBinarized, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.header));
    LoggedMessages messages;
    ParamFile file("h.bin");
    file.AddInt("kept", 1);
    EXPECT_EQ(LoadBinBytes(file, c.header), c.result);
    EXPECT_EQ(file.GetEntryCount(), 0);
    if (c.warning != nullptr) {
      EXPECT_EQ(messages.Texts(Slot::Warning), std::vector<std::string>{c.warning});
    } else {
      EXPECT_TRUE(messages.Texts(Slot::Warning).empty());
    }
  }
}

TEST(ParamBinarizedTest, BadVersionNamesTheSource) {
  LoggedMessages messages;
  const Ref<IParamClassSource> source(new ParamClassOwnerNoUnload("addonA"));
  ParamFile file("h.bin");
  EXPECT_EQ(LoadBinBytes(file, Bytes().I32(0x50617200).I32(0).I32(9).Data(), source.Get()),
            kParamBinBadVersion);
  EXPECT_TRUE(messages.Contains(Slot::Warning, "Bad version 9 in ParamFile addonA:(no unload)"));
}

TEST(ParamBinarizedTest, FilesOnDisk) {
  TempDir dir;
  ParamFile original;
  BuildAllKinds(original);
  const std::string binary = dir.File("config.bin").string();
  ASSERT_TRUE(original.SaveBin(binary.c_str()));

  ParamFile loaded;
  EXPECT_EQ(loaded.LoadBin(binary.c_str()), LSOK);
  EXPECT_STREQ(loaded.GetName().CStr(), binary.c_str());
  EXPECT_EQ(DescribeTree(loaded), DescribeTree(original));

  // Not binarized: read as text instead.
  const std::string text = dir.Write("config.cpp", "class A { x = 1; };\n").string();
  EXPECT_EQ(loaded.LoadBin(text.c_str()), kParamBinNotBinarized);
  EXPECT_TRUE(loaded.ParseBinOrText(text.c_str()));
  EXPECT_EQ(DescribeTree(loaded), "class A {\n  i x = 1\n}\n");
  EXPECT_TRUE(loaded.ParseBinOrText(binary.c_str()));
  EXPECT_EQ(DescribeTree(loaded), DescribeTree(original));

  const std::string missing = dir.File("missing.bin").string();
  EXPECT_EQ(loaded.LoadBin(missing.c_str()), kParamBinNoFile);
  EXPECT_FALSE(loaded.ParseBinOrText(missing.c_str()));
}

TEST(ParamBinarizedTest, OlderVersionsLoad) {
  for (const int version : {2, 3, 4, 7}) {
    SCOPED_TRACE(version);
    ParamFile file("old.bin");
    ASSERT_EQ(LoadBinBytes(file, OldFile(version)), LSOK);
    EXPECT_EQ(DescribeTree(file), kOldTree);
    EXPECT_STREQ(file.GetName().CStr(), "old.bin");
  }
}

TEST(ParamBinarizedTest, UnknownTypesAreReportedAndSkippedOrReadAsText) {
  // Root: an entry of type 9, a value of subtype 5, an array item of type 8.
  Bytes b;
  b.I32(0x50617200).I32(0).I32(8);
  const size_t variables = b.Size();
  b.I32(-1);
  b.Str("").U8(4);
  b.U8(9);
  b.U8(1).U8(5).Str("odd").Str("text");
  b.U8(2).Str("arr").U8(2).U8(8).Str("item").U8(2).I32(4);
  b.U8(1).U8(2).Str("after").I32(5);
  const size_t end = b.Size();
  b.I32(-1);
  b.Patch32(end, static_cast<int32_t>(b.Size()));
  b.Patch32(variables, static_cast<int32_t>(b.Size()));
  b.I32(0);

  LoggedMessages messages;
  ParamFile file("odd.bin");
  EXPECT_EQ(LoadBinBytes(file, b.Data()), LSOK);
  EXPECT_EQ(DescribeTree(file),
            "t odd = \"text\"\n"
            "a arr = {t \"item\", i 4}\n"
            "i after = 5\n");
  EXPECT_EQ(messages.Texts(Slot::ErrF),
            (std::vector<std::string>{"Unknown entry type 9 in odd.bin/", "Unknown value type 5",
                                      "Unknown array value type 8"}));
}

// A class written before the base it names (defined later in the same
// class) is linked through the enclosing class's base or the enclosing
// classes, or stays without a base.
TEST(ParamBinarizedTest, BaseWrittenLaterIsSoughtOutside) {
  // Holds the base that no class of the file can find by name.
  ParamFile elsewhere("elsewhere.cpp");
  ParamFile original("late.bin");
  ParamClass* const outerShared = original.AddClass("Shared");
  outerShared->AddInt("from", 1);
  ParamClass* const holder = original.AddClass("Holder");
  ParamClass* const early = holder->AddClass("Early");
  ParamClass* const orphan = holder->AddClass("Orphan");
  ParamClass* const shared = holder->AddClass("Shared");
  shared->AddInt("from", 2);
  early->SetBase(shared);  // written before Holder/Shared
  orphan->SetBase(elsewhere.AddClass("Nowhere"));
  const std::string bytes = SaveBinBytes(original);

  LoggedMessages messages;
  ParamFile loaded("late.bin");
  ASSERT_EQ(LoadBinBytes(loaded, bytes), LSOK);
  const ParamEntryPtr linked = loaded.FindClassByPath("Holder/Early");
  ASSERT_NE(linked->GetClassInterface()->GetBaseClass(), nullptr);
  EXPECT_EQ(linked->GetClassInterface()->GetBaseClass(),
            loaded.FindClassByPath("Shared").GetClass());
  EXPECT_EQ(loaded.FindClassByPath("Holder/Orphan")->GetClassInterface()->GetBaseClass(), nullptr);
  EXPECT_EQ(messages.Texts(Slot::LstF),
            std::vector<std::string>{"Cannot find base Nowhere for late.bin/Holder/Orphan/"});
}

TEST(ParamBinarizedTest, AccessIsReadFromTheAccessMemberAndSettled) {
  ParamFile original("access.bin");
  ParamClass* const guarded = original.AddClass("Guarded");
  guarded->AddInt("access", 2);
  guarded->AddClass("Nested");
  ParamClass* const heir = original.AddClass("Heir");
  heir->SetBase(guarded);
  original.AddClass("Free");
  const std::string bytes = SaveBinBytes(original);

  ParamFile loaded("access.bin");
  ASSERT_EQ(LoadBinBytes(loaded, bytes), LSOK);
  const auto level = [&](const char* path) { return loaded.FindClassByPath(path)->GetAccess(); };
  EXPECT_EQ(level("Guarded"), 2);
  EXPECT_EQ(level("Guarded/Nested"), 2);  // from the enclosing class
  EXPECT_EQ(level("Heir"), 2);            // from the base
  EXPECT_EQ(level("Free"), -1);
  // Read-only once read.
  EXPECT_EQ(loaded.FindClassByPath("Guarded")->AddClass("More"), nullptr);
}

// Damaged files end with the damaged code, whatever the damage: nothing is
// read past the end, no count reserves more than the data could hold, and
// no offset leads backwards or out of its class.
TEST(ParamBinarizedTest, EveryTruncationFailsCleanly) {
  ParamFile original("cut.bin");
  BuildAllKinds(original);
  const std::string bytes = SaveBinBytes(original);
  // The variables section is read by the evaluator, which keeps none here.
  const size_t bodyEnd = bytes.size() - 4;
  for (size_t size = 0; size < bodyEnd; ++size) {
    ParamFile file("cut.bin");
    Bytes cut;
    cut.Raw(bytes.substr(0, size));
    // A variables offset inside the data, so that the body is read.
    if (size >= 16) cut.Patch32(12, 16);
    const LSError result = LoadBinBytes(file, cut.Data());
    if (size < 12) {
      ASSERT_TRUE(result == kParamBinNotBinarized || result == kParamBinBadVersion) << size;
    } else {
      ASSERT_EQ(result, kParamBinDamaged) << size;
    }
  }
}

// A root of version 8 whose only member is class "A", with its body offset,
// the root's end offset and A's body given by the case.
std::string OneClassFile(int32_t bodyOffsetDelta, int32_t rootEndDelta, const std::string& body) {
  Bytes b;
  b.I32(0x50617200).I32(0).I32(8);
  const size_t variables = b.Size();
  b.I32(-1);
  b.Str("").U8(1).U8(0).Str("A");
  const size_t offset = b.Size();
  b.I32(-1);
  const size_t end = b.Size();
  b.I32(-1);
  const int32_t bodyStart = static_cast<int32_t>(b.Size());
  b.Raw(body);
  b.Patch32(offset, bodyStart + bodyOffsetDelta);
  b.Patch32(end, static_cast<int32_t>(b.Size()) + rootEndDelta);
  b.Patch32(variables, static_cast<int32_t>(b.Size()));
  b.I32(0);
  return b.Data();
}

TEST(ParamBinarizedTest, DamagedStructureIsRefused) {
  // A's body: no base, no members, its end offset just after its 6 bytes.
  auto body = [](int32_t start) { return Bytes().Str("").U8(0).I32(start + 6).Data(); };
  const int32_t bodyStart = 29;
  ASSERT_EQ(OneClassFile(0, 0, body(bodyStart)).size(), 39u);
  {
    ParamFile file("ok.bin");
    EXPECT_EQ(LoadBinBytes(file, OneClassFile(0, 0, body(bodyStart))), LSOK);
  }

  struct Case {
    const char* what;
    std::string file;
  };
  // A class body that points at itself, nested without end.
  const std::string selfLoop =
      Bytes().Str("").U8(1).U8(0).Str("A").I32(bodyStart).I32(bodyStart + 12).Data();
  std::string deep = Bytes().I32(0x50617200).I32(0).I32(8).I32(0).Data();
  {
    // 300 classes each holding the next.
    Bytes b;
    b.I32(0x50617200).I32(0).I32(8);
    const size_t variables = b.Size();
    b.I32(-1);
    std::vector<size_t> ends;
    for (int i = 0; i < 300; ++i) {
      b.Str("").U8(1).U8(0).Str("c");
      b.I32(static_cast<int32_t>(b.Size() + 8));
      ends.push_back(b.Size());
      b.I32(-1);
    }
    b.Str("").U8(0).I32(static_cast<int32_t>(b.Size() + 4));
    for (const size_t end : ends) b.Patch32(end, static_cast<int32_t>(b.Size()));
    b.Patch32(variables, static_cast<int32_t>(b.Size()));
    b.I32(0);
    deep = b.Data();
  }
  std::string deepArray;
  {
    Bytes b;
    b.I32(0x50617200).I32(0).I32(8);
    const size_t variables = b.Size();
    b.I32(-1);
    b.Str("").U8(1).U8(2).Str("a");
    for (int i = 0; i < 300; ++i) b.U8(1).U8(3);
    b.U8(0);
    const size_t end = b.Size();
    b.I32(-1);
    b.Patch32(end, static_cast<int32_t>(b.Size()));
    b.Patch32(variables, static_cast<int32_t>(b.Size()));
    b.I32(0);
    deepArray = b.Data();
  }
  const Case cases[] = {
      {"body offset before the member list", OneClassFile(-10, 0, body(bodyStart - 10))},
      {"body offset at the end of the class", OneClassFile(6, 0, body(bodyStart))},
      {"root end beyond the data", OneClassFile(0, 100, body(bodyStart))},
      {"nested end beyond its class",
       OneClassFile(0, 0, Bytes().Str("").U8(0).I32(bodyStart + 60).Data())},
      {"a class that contains itself", OneClassFile(0, 0, selfLoop)},
      {"a member count beyond the data",
       Bytes().I32(0x50617200).I32(0).I32(8).I32(0).Str("").Compressed(0x7FFFFFFF).Data()},
      {"an item count beyond the data", Bytes()
                                            .I32(0x50617200)
                                            .I32(0)
                                            .I32(8)
                                            .I32(0)
                                            .Str("")
                                            .U8(1)
                                            .U8(2)
                                            .Str("a")
                                            .Compressed(1u << 30)
                                            .Data()},
      {"a string cut off",
       Bytes().I32(0x50617200).I32(0).I32(8).I32(0).Str("").U8(1).U8(0).Raw("nam").Data()},
      {"a variables offset beyond the data",
       Bytes().I32(0x50617200).I32(0).I32(8).I32(1000).Data()},
      {"a variables offset never filled in", Bytes().I32(0x50617200).I32(0).I32(8).I32(-1).Data()},
      {"classes nested too deeply", deep},
      {"arrays nested too deeply", deepArray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParamFile file("bad.bin");
    EXPECT_EQ(LoadBinBytes(file, c.file), kParamBinDamaged);
  }
}

TEST(ParamBinarizedTest, StringIndicesOutsideTheTableAreRefused) {
  LoggedMessages messages;
  // Version 7 with a table of one string, and an index of 1.
  Bytes v7;
  v7.I32(0x50617200).I32(0).I32(7).I32(21).I32(21).U8(1).I32(1).Str("");
  ParamFile file("idx.bin");
  EXPECT_EQ(LoadBinBytes(file, v7.Data()), kParamBinDamaged);
  EXPECT_EQ(messages.Texts(Slot::ErrF), std::vector<std::string>{"FileStructure error"});

  // Version 2: an index beyond the next new one.
  messages.Clear();
  EXPECT_EQ(LoadBinBytes(file, Bytes().I32(0x50617200).I32(2).I32(1).Data()), kParamBinDamaged);
  EXPECT_EQ(messages.Texts(Slot::ErrF), std::vector<std::string>{"FileStructure error"});
}

TEST(ParamBinarizedTest, TextThroughBinaryWritesTheSameText) {
  const std::string text =
      "version = 3;\n"
      "big = 5000000000;\n"
      "ratio = 0.25;\n"
      "name = \"quoted \"\"x\"\"\";\n"
      "expr = @\"1 + 2\";\n"
      "list[] = {1, 2.5, \"a\", {3, {}}, @x};\n"
      "class Decl;\n"
      "delete Gone;\n"
      "class Base { access = 1; armor = 10; };\n"
      "class Derived : Base { class Inner : Base { v = -4; }; };\n";
  ParamFile fromText("cfg.cpp");
  ASSERT_EQ(vorn::test::ParseConfigText(fromText, text), LSOK);
  const std::string direct = vorn::test::SaveConfigText(fromText);

  ParamFile throughBinary("cfg.cpp");
  ASSERT_EQ(LoadBinBytes(throughBinary, SaveBinBytes(fromText)), LSOK);
  EXPECT_EQ(vorn::test::SaveConfigText(throughBinary), direct);
  EXPECT_EQ(DescribeTree(throughBinary), DescribeTree(fromText));
}

}  // namespace
