/*
 * Checks the binary serializer that scripts use on files, both byte for byte and by reading back
 * what it wrote. Values go out through typed writes or through WriteValue, which follows a
 * variable's type into instances and arrays; the matching reads must come in the same order, since
 * the tests read the stream from front to back. One serializer is reopened in different modes
 * within a test, and each Open decides whether reads or writes work. Further tests cover refused
 * paths, damaged input and the binding of the native class to a script class.
 */
#include "src/script/engine/file_script_serializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_path_rule.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using API::FileScriptSerializer;
using Bytes = std::vector<uint8_t>;

// Builds expected file content with the lowest byte first, whatever the byte order of the machine:
// 0x01020304 becomes 04 03 02 01.
Bytes Le32(std::initializer_list<uint32_t> values) {
  Bytes bytes;
  for (uint32_t value : values) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  return bytes;
}

// Builds script classes, variables and instances by hand, without compiling a script. Instances
// and variables are recorded as they are made and let go in the destructor.
class FileSerializerTest : public test::HostFixture {
 protected:
  // The list of instances also holds those that ReadValue created; a test must append them itself,
  // as the serializer knows nothing of the list.
  ~FileSerializerTest() override {
    for (Instance* instance : made_) instance->Release();
    for (Variable* variable : variables_) VarType::ReleaseValue(*variable, nullptr);
  }

  // Binary mode keeps line-end bytes unchanged. A missing file gives an empty vector, which then
  // fails the comparison.
  Bytes ProfileBytes(const std::string& name) const {
    std::ifstream in(ProfilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The stream is closed on return, so the bytes are in the file before the serializer opens it.
  void WriteProfileBytes(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(ProfilePath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  MemberVariable* Member(Class& cls, VarType* type, const char* name) {
    auto* variable = static_cast<MemberVariable*>(
        cls.Module()->NewVariable(type, kVarMember, 1, false, context_->CanonicalName(name)));
    // Vector members also need the static array flag; the other member types here go without it.
    if (type->Kind() == kKindVector) variable->flags |= kVarStaticArray;
    cls.AddVariable(variable);
    return variable;
  }
  Variable* Var(VarType* type) {
    Variable* variable = context_->NewVariable(type, 0, 1, true, "v");
    variables_.push_back(variable);
    return variable;
  }
  Instance* Make(Class& cls) {
    Instance* instance = context_->CreateClassInstance(cls, false);
    made_.push_back(instance);
    return instance;
  }
  Class* IntArrayClass() {
    Class* cls = NewContainerClass(1, context_->CanonicalName("array<int>"), context_,
                                   context_->ArrayTemplate());
    EXPECT_TRUE(context_->RegisterClass(cls, 0));
    // The element type is added after registration; without it the class would carry the name
    // "array<int>" but no int argument. The cast to a reference throws if the class is not a
    // templated one.
    dynamic_cast<TemplatedClass&>(*cls).arguments.push_back(context_->IntType());
    return cls;
  }
  // An instance with one member of each primitive kind.
  Class* RecordClass() {
    Class* cls =
        context_->RootClass()->CreateDerivedClass(*context_, context_->CanonicalName("Record"), 0);
    Member(*cls, context_->IntType(), "a");
    Member(*cls, context_->FloatType(), "f");
    Member(*cls, context_->VectorType(), "v");
    Member(*cls, context_->StringType(), "s");
    return cls;
  }
  // A vector member's slot holds a pointer to the three floats, not the floats themselves. The
  // pointer is copied out of the slot, and writing through it changes the member.
  static float* VectorAt(Instance& instance, const char* name) {
    float* xyz = nullptr;
    std::memcpy(&xyz, instance.FindVarPtr(name), sizeof xyz);
    return xyz;
  }

  FileScriptSerializer serializer{nullptr};
  std::vector<Instance*> made_;
  std::vector<Variable*> variables_;
};

TEST_F(FileSerializerTest, PrimitivesUseTheLittleEndianFileFormat) {
  ASSERT_EQ(serializer.Open("$profile:items.bin", kScriptFileWrite), 1);
  EXPECT_TRUE(serializer.IsWriting());
  EXPECT_FALSE(serializer.IsReading());
  const float xyz[3] = {1.0f, -2.0f, 0.5f};
  // Four distinct bytes, so that a wrong byte order cannot go unnoticed.
  EXPECT_TRUE(serializer.WriteInt(0x01020304));
  EXPECT_TRUE(serializer.WriteFloat(1.0f));
  EXPECT_TRUE(serializer.WriteVector(xyz));
  EXPECT_TRUE(serializer.WriteString("abc"));
  EXPECT_TRUE(serializer.WriteString(nullptr));
  serializer.Close();
  EXPECT_EQ(serializer.IsOpen(), 0);

  // In IEEE single precision 1.0 is 3F800000, -2.0 is C0000000 and 0.5 is 3F000000. The final 3 is
  // the length of "abc".
  Bytes want = Le32({0x01020304, 0x3F800000, 0x3F800000, 0xC0000000, 0x3F000000, 3});
  // Text is stored without a terminator. The four zeros are the length of the null string, which
  // is written like an empty one, so the file has 24 + 7 = 31 bytes.
  want.insert(want.end(), {'a', 'b', 'c', 0, 0, 0, 0});
  EXPECT_EQ(ProfileBytes("items.bin"), want);
}

TEST_F(FileSerializerTest, ValuesRoundTripThroughAFile) {
  Class* record = RecordClass();
  Class* array = IntArrayClass();
  Instance* source = Make(*record);
  *static_cast<int32_t*>(source->FindVarPtr("a")) = -7;
  *static_cast<float*>(source->FindVarPtr("f")) = 2.25f;
  const float xyz[3] = {3, 4, 5};
  std::memcpy(VectorAt(*source, "v"), xyz, sizeof xyz);
  // The accented letter takes two bytes, so the text has five characters but six bytes; a length
  // counted in characters would lose the last one.
  context_->SetString("h\xC3\xA9llo", nullptr, static_cast<const char**>(source->FindVarPtr("s")),
                      true);
  Variable* written = Var(record);
  written->value.p = source;
  Variable* list = Var(array);
  Instance* items = Make(*array);
  // The array variable refers to its instance through a tracker, whereas the record variable above
  // holds the instance pointer directly. WriteValue has to handle both forms.
  WeakPtrTracker::Get(reinterpret_cast<WeakPtrTracker*&>(list->value.p),
                      dynamic_cast<WeakPtrBase*>(items));
  for (int32_t value : {10, -20, 30}) dynamic_cast<BaseScriptedArray&>(*items).Insert(&value);

  ASSERT_EQ(serializer.Open("$profile:round.bin", kScriptFileWrite), 1);
  ASSERT_TRUE(serializer.WriteValue(&written->value, *written));
  ASSERT_TRUE(serializer.WriteValue(&list->value, *list));
  // Reopening without Close must first finish the file being written; otherwise the reads below
  // would miss data.
  ASSERT_EQ(serializer.Open("$profile:round.bin", kScriptFileRead), 1);

  Variable* read = Var(record);
  // The variable starts without an instance of its own, so ReadValue has to create one and store
  // it there.
  ASSERT_TRUE(serializer.ReadValue(&read->value, *read));
  auto* copy = static_cast<Instance*>(read->value.p);
  ASSERT_NE(copy, nullptr);
  made_.push_back(copy);
  EXPECT_EQ(*static_cast<int32_t*>(copy->FindVarPtr("a")), -7);
  EXPECT_EQ(*static_cast<float*>(copy->FindVarPtr("f")), 2.25f);
  EXPECT_EQ(std::memcmp(VectorAt(*copy, "v"), xyz, sizeof xyz), 0);
  EXPECT_STREQ(*static_cast<const char**>(copy->FindVarPtr("s")), "h\xC3\xA9llo");

  Variable* listRead = Var(array);
  ASSERT_TRUE(serializer.ReadValue(&listRead->value, *listRead));
  // The array read back is reached through a tracker again, as it was when written.
  auto* tracker = static_cast<WeakPtrTracker*>(listRead->value.p);
  ASSERT_NE(tracker, nullptr);
  auto* gotInstance = dynamic_cast<Instance*>(tracker->Target());
  ASSERT_NE(gotInstance, nullptr);
  made_.push_back(gotInstance);
  auto& got = dynamic_cast<BaseArray<IntTrait>&>(*gotInstance);
  EXPECT_EQ(std::vector<int32_t>(got.Items(), got.Items() + got.Count()),
            (std::vector<int32_t>{10, -20, 30}));
  int32_t extra = 0;
  // Shows that the two reads consumed exactly what the two writes produced.
  EXPECT_FALSE(serializer.ReadInt(&extra)) << "nothing is left in the file";
}

TEST_F(FileSerializerTest, AStreamThatDidNotOpenNeitherReadsNorWrites) {
  // Opening a missing file for reading answers 0 and leaves the serializer closed, so reads and
  // writes alike must return false.
  EXPECT_EQ(serializer.Open("$profile:missing.bin", kScriptFileRead), 0);
  EXPECT_EQ(serializer.IsOpen(), 0);
  EXPECT_FALSE(serializer.IsReading());
  EXPECT_FALSE(serializer.IsWriting());
  int32_t value = 0;
  std::string text;
  EXPECT_FALSE(serializer.ReadInt(&value));
  EXPECT_FALSE(serializer.ReadString(text));
  EXPECT_FALSE(serializer.WriteInt(1));
  EXPECT_FALSE(serializer.WriteString("x"));
}

TEST_F(FileSerializerTest, OpenAppliesTheScriptPathRule) {
  struct Case {
    const char* path;
    int32_t mode;
  };
  // The rows cover a write without a root name, a step up out of the profile folder for writing
  // and for reading, and an append to an absolute path.
  for (const Case& refused :
       {Case{"escape.bin", kScriptFileWrite}, Case{"$profile:../escape.bin", kScriptFileWrite},
        Case{"$profile:../escape.bin", kScriptFileRead},
        Case{"/tmp/escape.bin", kScriptFileAppend}}) {
    EXPECT_EQ(serializer.Open(refused.path, refused.mode), 0) << refused.path;
    EXPECT_FALSE(serializer.IsWriting()) << refused.path;
  }
  // A refusal must also leave no file behind, neither in the data folder nor directly in the
  // temporary folder.
  EXPECT_FALSE(std::filesystem::exists(DataPath("escape.bin")));
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "escape.bin"));
}

TEST_F(FileSerializerTest, ReopeningReadsWhatAppendAdded) {
  ASSERT_EQ(serializer.Open("$profile:log.bin", kScriptFileWrite), 1);
  ASSERT_TRUE(serializer.WriteInt(1));
  // Append must keep the first number: if it emptied the file, the first read would give 2 and the
  // second would fail.
  ASSERT_EQ(serializer.Open("$profile:log.bin", kScriptFileAppend), 1);
  ASSERT_TRUE(serializer.WriteInt(2));
  ASSERT_EQ(serializer.Open("$profile:log.bin", kScriptFileRead), 1);
  int32_t first = 0;
  int32_t second = 0;
  EXPECT_TRUE(serializer.ReadInt(&first));
  EXPECT_TRUE(serializer.ReadInt(&second));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_FALSE(serializer.WriteInt(3)) << "a stream opened for reading is not written";
}

TEST_F(FileSerializerTest, DamagedFilesFailTheReadWithoutOverrunOrGrowth) {
  struct Case {
    const char* label;
    Bytes bytes;
  };
  // Announces 1000 bytes and supplies two.
  Bytes shortString = Le32({1000});
  shortString.insert(shortString.end(), {'a', 'b'});
  // The second row's length is -1 as a signed number, and the third has two of the four length
  // bytes.
  for (const Case& damaged : {Case{"string longer than the file", shortString},
                              Case{"negative string length", Le32({0xFFFFFFFF, 0})},
                              Case{"length cut short", Bytes{3, 0}}}) {
    WriteProfileBytes("damaged.bin", damaged.bytes);
    ASSERT_EQ(serializer.Open("$profile:damaged.bin", kScriptFileRead), 1);
    std::string text = "kept";
    EXPECT_FALSE(serializer.ReadString(text)) << damaged.label;
    // A failed read may leave the old text or a shorter one, but must not grow it to the announced
    // length.
    EXPECT_LE(text.size(), 4u) << damaged.label;
  }

  // An array whose count promises 2^31 - 1 items and holds none.
  Class* array = IntArrayClass();
  // Making room for that count before reading would ask for about 8 GiB at four bytes an item. The
  // read must fail with the array still empty.
  WriteProfileBytes("cut.bin", Le32({0x7FFFFFFF}));
  ASSERT_EQ(serializer.Open("$profile:cut.bin", kScriptFileRead), 1);
  Variable* list = Var(array);
  Instance* items = Make(*array);
  WeakPtrTracker::Get(reinterpret_cast<WeakPtrTracker*&>(list->value.p),
                      dynamic_cast<WeakPtrBase*>(items));
  EXPECT_FALSE(serializer.ReadValue(&list->value, *list));
  EXPECT_EQ(dynamic_cast<BaseScriptedArray&>(*items).Count(), 0);

  int32_t value = 0;
  WriteProfileBytes("short.bin", Bytes{1, 2, 3});
  ASSERT_EQ(serializer.Open("$profile:short.bin", kScriptFileRead), 1);
  EXPECT_FALSE(serializer.ReadInt(&value)) << "three bytes are no int";
}

TEST_F(FileSerializerTest, DescriptorBuildsFileSerializersAndBindsTheScriptMethods) {
  // The native base has to be registered first, because the script class is declared on top of it
  // and Bind then looks that class up by name.
  auto* base = new ScriptSerializerClass(context_->CanonicalName("Serializer"), context_,
                                         context_->NextTypeIndex(), context_->RootClass(),
                                         ScriptSerializerClass::kNativeSize);
  ASSERT_TRUE(context_->RegisterClass(base, kTypeEngineDeclared));
  Class* scriptClass = context_->DeclareClass("FileSerializer", base, 0, 16);
  ASSERT_NE(scriptClass, nullptr);
  API::FileScriptSerializerClass* bound =
      API::FileScriptSerializerClass::Bind("FileSerializer", *context_);
  ASSERT_NE(bound, nullptr);
  for (const char* name : {"Open", "Close", "IsOpen"})
    EXPECT_GE(bound->FindFunctionIndex(name), 0) << name;
  Instance* instance = Make(*bound);
  // The cast shows that the bound class builds the native serializer and not a plain script
  // instance.
  auto* file = dynamic_cast<FileScriptSerializer*>(instance);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->IsOpen(), 0);
  EXPECT_EQ(file->Open("$profile:owned.bin", kScriptFileWrite), 1);
  // Releasing the instance closes its stream; the file is complete.
  EXPECT_TRUE(file->WriteInt(9));
}

}  // namespace
}  // namespace zrn
