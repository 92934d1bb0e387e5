/*
 * Saves instances of a small script class to bytes with Instance::Serialize and loads them back
 * with Deserialize, all in memory. The fixture declares the class once per test, and its Save and
 * Load helpers wrap the streams and adapters. The tests compare bytes as well as member values:
 * defaults are left out, a delegate can filter members, and records that do not match the class
 * make the load fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/system/byte_buffer.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

// The class is created by a member initializer, which runs after the base has built context and
// before the constructor body adds members to it.
struct SerializeFixture : ContextFixture {
  Class* cls = context.RootClass()->CreateDerivedClass(context, "Saved", 0);
  SerializeFixture() {
    Member(*cls, context.IntType(), 0, 1, "count");
    Member(*cls, context.FloatType(), 0, 1, "scale");
    Member(*cls, context.StringType(), 0, 1, "label");
    Member(*cls, context.VectorType(), 0, 2, "points");
    Member(*cls, context.IntType(), 0, 4, "slots");
    // A static constant belongs to the class and not to an instance, so saving an untouched
    // instance must not write it.
    Member(*cls, context.IntType(), kVarStatic | kVarConst, 1, "limit");
  }

  std::vector<uint8_t> Save(Instance& instance) {
    ByteBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(stream, nullptr);
    instance.Serialize(out);
    // Copies the bytes out, because buffer is destroyed when the function returns.
    return {buffer.Data(), buffer.Data() + buffer.Length()};
  }

  bool Load(Instance& instance, const std::vector<uint8_t>& bytes) {
    CBufferInputStream stream(bytes.data(), bytes.size());
    SerializeInputAdapter in(stream);
    return instance.Deserialize(in);
  }

  static int32_t* Slots(Instance& instance) {
    // FindVarPtr gives the address of the member's cell. For a static array that cell holds a
    // pointer to the elements, hence the extra dereference; a plain int member such as count is
    // read from the cell itself.
    return *static_cast<int32_t**>(instance.FindVarPtr("slots"));
  }
};

TEST_F(SerializeFixture, MembersRoundTripAndDefaultTailIsNotWritten) {
  Instance* source = context.CreateClassInstance(*cls, false);
  *static_cast<int32_t*>(source->FindVarPtr("count")) = 5;
  *static_cast<float*>(source->FindVarPtr("scale")) = 2.5f;
  context.SetString("hello", nullptr, static_cast<const char**>(source->FindVarPtr("label")), true);
  float* points = *static_cast<float**>(source->FindVarPtr("points"));
  points[4] = 7.0f;  // second vector's y
  Slots(*source)[1] = 9;

  const std::vector<uint8_t> full = Save(*source);
  // Changes the slots from 0,9,0,0 to 9,0,0,0. The last value that is not zero moves from index 1
  // to index 0, so one int fewer is saved, which makes the five bytes of difference.
  Slots(*source)[1] = 0;
  Slots(*source)[0] = 9;
  const std::vector<uint8_t> shorter = Save(*source);
  // Two trailing default ints of the slots dropped in place of none.
  EXPECT_EQ(full.size(), shorter.size() + 5);
  Slots(*source)[0] = 0;
  Slots(*source)[1] = 9;

  Instance* target = context.CreateClassInstance(*cls, false);
  ASSERT_TRUE(Load(*target, full));
  EXPECT_EQ(*static_cast<int32_t*>(target->FindVarPtr("count")), 5);
  EXPECT_EQ(*static_cast<float*>(target->FindVarPtr("scale")), 2.5f);
  EXPECT_STREQ(*static_cast<const char**>(target->FindVarPtr("label")), "hello");
  EXPECT_EQ((*static_cast<float**>(target->FindVarPtr("points")))[4], 7.0f);
  EXPECT_EQ(Slots(*target)[1], 9);
  // Saving the loaded copy must give the same bytes, which also covers members not compared one by
  // one above.
  EXPECT_EQ(Save(*target), full);
  source->Release();
  target->Release();
}

TEST_F(SerializeFixture, EmptyInstanceWritesOnlyTheCount) {
  Instance* instance = context.CreateClassInstance(*cls, false);
  const std::vector<uint8_t> bytes = Save(*instance);
  EXPECT_EQ(bytes.size(), 3u);  // tag and 16-bit count
  EXPECT_TRUE(Load(*instance, bytes));
  instance->Release();
}

// Writes only the members it is asked to keep.
struct KeepOnly : SerializeHandler {
  const char* kept;
  explicit KeepOnly(const char* name) : kept(name) {}
  // Returning true keeps the member. The text of the names is compared, not their pointers.
  bool SerializeFilter(const Variable& variable, uint32_t& mode) override {
    mode = 0;
    return std::string(variable.name) == kept;
  }
};

TEST_F(SerializeFixture, ADelegateDecidesWhichMembersAreWritten) {
  Instance* source = context.CreateClassInstance(*cls, false);
  *static_cast<int32_t*>(source->FindVarPtr("count")) = 5;
  *static_cast<float*>(source->FindVarPtr("scale")) = 2.5f;
  KeepOnly keepScale("scale");
  context.SetSerializeDelegate(&keepScale);
  const std::vector<uint8_t> bytes = Save(*source);
  // Takes the handler off the context before the load, and before this local object goes out of
  // scope while the context still points to it.
  context.SetSerializeDelegate(nullptr);

  Instance* target = context.CreateClassInstance(*cls, false);
  ASSERT_TRUE(Load(*target, bytes));
  EXPECT_EQ(*static_cast<float*>(target->FindVarPtr("scale")), 2.5f);
  EXPECT_EQ(*static_cast<int32_t*>(target->FindVarPtr("count")), 0) << "count was filtered out";
  source->Release();
  target->Release();
}

TEST_F(SerializeFixture, BadRecordsFailWithoutWritingPastStorage) {
  // Shares the member name slots with Saved but holds eight ints instead of four, so its records
  // find a member there that is too small.
  Class* wide = context.RootClass()->CreateDerivedClass(context, "Wide", 0);
  Member(*wide, context.IntType(), 0, 8, "slots");
  Member(*wide, context.IntType(), 0, 1, "other");
  Instance* source = context.CreateClassInstance(*wide, false);
  int32_t* wideSlots = *static_cast<int32_t**>(source->FindVarPtr("slots"));
  // Fills the slots with 1 to 8, so no trailing zero is dropped and all eight are stored.
  for (int n = 0; n < 8; ++n) wideSlots[n] = n + 1;
  const std::vector<uint8_t> tooMany = Save(*source);
  *static_cast<int32_t*>(source->FindVarPtr("other")) = 3;
  // With the slots back at zero, other is the one member left to write, and the load fails on the
  // unknown name and not on the slots.
  std::fill(wideSlots, wideSlots + 8, 0);
  const std::vector<uint8_t> unknown = Save(*source);
  source->Release();

  Instance* target = context.CreateClassInstance(*cls, false);
  EXPECT_FALSE(Load(*target, tooMany));  // 8 stored, 4 held: ASan checks the bound
  // The oversized record must be refused before its first value, 1, is stored.
  EXPECT_EQ(Slots(*target)[0], 0);
  EXPECT_FALSE(Load(*target, unknown));  // "other" is no member of Saved
  // Keeps the three header bytes and six more, which cuts the slots record short.
  std::vector<uint8_t> truncated(tooMany.begin(), tooMany.begin() + 9);
  EXPECT_FALSE(Load(*target, truncated));
  target->Release();
}

}  // namespace
}  // namespace zrn
