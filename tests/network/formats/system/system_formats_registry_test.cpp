// The registry's system message formats against network/formats/
// system_formats.json, which a script reads independently from the tables
// the formats are built after: every item's name (letter case included),
// data type, compression, default, error kind, coefficient and diff flag,
// each type's diff count, and the binding of items to record fields.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_value_codec.h"
#include "network/formats/system/system_message_types.h"
#include "tests/support/source_tree.h"

namespace {

using T = NetworkDataType;
using Json = rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// The names are looked up by the enumerator's number, so their order must follow the order of
// NetworkCompression. The array takes its size from kNetworkCompressionCount: a surplus name does
// not compile, but a missing one leaves a null pointer at the end. A number outside the range
// gives an empty string.
const char* CompressionName(NetworkCompression method) {
  static constexpr const char* kNames[kNetworkCompressionCount] = {
      "None",           "VarUInt",        "Compact",    "ActionNames", "UnitByte",
      "DoubleUnitByte", "SignedUnitByte", "AngleByte",  "UnitVarInt",  "AngleVarInt",
      "Fixed8",         "WorldPosition",  "Orientation"};
  const auto index = static_cast<int32_t>(method);
  return index >= 0 && index < kNetworkCompressionCount ? kNames[index] : "";
}

// DumpDefault asks this after its switch has handled the single values. An array type left out
// here is dumped as "a default of an unexpected type". MessageArray is not listed because the
// switch already reads its default as a number.
bool IsArray(T type) {
  switch (type) {
    case T::RawData:
    case T::BoolArray:
    case T::IntArray:
    case T::FloatArray:
    case T::StringArray:
    case T::StringBArray:
    case T::RefArray:
    case T::IntRefArray:
    case T::StringList:
    case T::Block16Array:
    case T::LocalizedStringArray:
    case T::SynchronizedVariables:
    case T::TransferAmmoInfoArray:
      return true;
    default:
      return false;
  }
}

// Widening to double is exact, so 0.1f becomes 0.10000000149011612 and equals only a file number
// that parses to that same double.
Json Floats(const float* values, int count, Allocator& allocator) {
  Json list(rapidjson::kArrayType);
  for (int i = 0; i < count; ++i) list.PushBack(static_cast<double>(values[i]), allocator);
  return list;
}

// The default in the file's form; a string naming the problem when the
// registry holds one the file cannot express.
Json DumpDefault(const NetworkFormatValue& value, Allocator& allocator) {
  const void* const storage = value.Storage();
  if (storage == nullptr) return Json("no default storage", allocator);
  const T type = value.DataType();
  switch (type) {
    case T::Bool:
      return Json(*static_cast<const bool*>(storage));
    case T::Integer:
    case T::Time:
    // For the nested message types the storage holds the type number of the nested message, not a
    // message: the marker item of type 36 gives 96.
    case T::Message:
    case T::MessageArray:
    case T::OptionalMessage:
      return Json(*static_cast<const int32_t*>(storage));
    case T::Int64:
      return Json(static_cast<int64_t>(*static_cast<const int64_t*>(storage)));
    case T::Float:
      return Json(static_cast<double>(*static_cast<const float*>(storage)));
    case T::String:
      return Json(static_cast<const RString*>(storage)->CStr(), allocator);
    case T::Vector:
      // Reads x, y and z through a pointer to x, so the three must stay adjacent floats in that
      // order.
      return Floats(&static_cast<const Vector3*>(storage)->x, 3, allocator);
    case T::Matrix:
      return Floats(static_cast<const Matrix3*>(storage)->m, 9, allocator);
    // A reference becomes the pair creator, id: NetworkRef{2, 7} is dumped as [2, 7].
    case T::Ref: {
      const auto* const ref = static_cast<const NetworkRef*>(storage);
      Json pair(rapidjson::kArrayType);
      pair.PushBack(ref->creator, allocator).PushBack(static_cast<int64_t>(ref->id), allocator);
      return pair;
    }
    case T::LocalizedString: {
      const auto* const text = static_cast<const NetworkLocalizedString*>(storage);
      // A non-zero kind counts as content even when the text is empty.
      if (text->text.IsEmpty() && text->kind == 0) return Json(rapidjson::kArrayType);
      return Json("a non-empty localized string", allocator);
    }
    case T::Sentence:
      if (static_cast<const NetworkSentence*>(storage)->words.Size() == 0)
        return Json(rapidjson::kArrayType);
      return Json("a non-empty sentence", allocator);
    default:
      break;
  }
  if (IsArray(type)) {
    // An empty array is its count alone: one zero byte.
    NetworkMessageWriter writer;
    // Each array type has its own storage type, so encoding the default lets one check serve them
    // all. The method is None whatever the item's own compression is. A list of two elements would
    // start with 02 and so be dumped as non-empty.
    NetworkWriteValue(writer, type, NetworkCompression::None, storage);
    if (writer.Size() == 1 && writer.Data()[0] == 0) return Json(rapidjson::kArrayType);
    return Json("a non-empty array", allocator);
  }
  return Json("a default of an unexpected type", allocator);
}

// One format in the file's form.
Json DumpFormat(const NetworkMessageFormat& format, const char* name, Allocator& allocator) {
  Json items(rapidjson::kArrayType);
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    // The error list is separate from the items and may be shorter. An item without an entry gets
    // kind -1 and coefficient -1, so nothing is read past the end and the gap shows in the dump.
    const NetworkFormatError error =
        i < format.Errors().Size() ? format.Errors()[i] : NetworkFormatError{-1, -1.0f};
    Json entry(rapidjson::kObjectType);
    // Objects compare equal whatever the order of their members, but their number must agree, so
    // an item in the file needs exactly these seven keys.
    entry.AddMember("name", Json(item.name.CStr(), allocator), allocator);
    entry.AddMember("type", Json(NetworkDataTypeName(item.value.DataType()), allocator), allocator);
    entry.AddMember("compression", Json(CompressionName(item.value.Compression()), allocator),
                    allocator);
    entry.AddMember("default", DumpDefault(item.value, allocator), allocator);
    entry.AddMember("errorKind", error.kind, allocator);
    entry.AddMember("errorCoefficient", static_cast<double>(error.coefficient), allocator);
    entry.AddMember("diff", item.value.Diff(), allocator);
    // PushBack moves the value and leaves entry null, which is why entry is built anew on each
    // pass.
    items.PushBack(entry, allocator);
  }
  Json dump(rapidjson::kObjectType);
  dump.AddMember("name", Json(name, allocator), allocator);
  dump.AddMember("diffCount", format.DiffCount(), allocator);
  dump.AddMember("items", items, allocator);
  return dump;
}

std::string Text(const Json& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

// Parses the JSON file afresh for each test. A fatal failure in SetUp keeps the test body from
// running, so the tests can take file_ to be a valid object.
class SystemFormatsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNetworkFormats();
    const std::string path = (vorn::test::SourceTree() / "network/formats/system_formats.json").string();
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path;
    std::stringstream text;
    text << file.rdbuf();
    // The default number parsing may be off in the last digits, which would break the exact
    // comparison of floats widened to double.
    file_.Parse<rapidjson::kParseFullPrecisionFlag>(text.str().c_str());
    ASSERT_FALSE(file_.HasParseError()) << path << ": offset " << file_.GetErrorOffset();
    ASSERT_TRUE(file_.IsObject());
  }

  rapidjson::Document file_;
};

// Walks from the file to the registry; the next test walks the other way, and together they show
// that both hold the same types.
TEST_F(SystemFormatsFile, TheRegistryDumpEqualsTheFile) {
  // Only lends its allocator to the dumps, so it must outlive them.
  rapidjson::Document scratch;
  for (auto entry = file_.MemberBegin(); entry != file_.MemberEnd(); ++entry) {
    // The keys are type numbers in decimal text, such as "36".
    const int32_t type = std::atoi(entry->name.GetString());
    const Json& expected = entry->value;
    SCOPED_TRACE("type " + std::to_string(type) + " " + expected["name"].GetString());
    // The ASSERT lines end the whole walk at the first type they fail for, while EXPECT mismatches
    // are gathered over the remaining items and types.
    ASSERT_NE(FindSystemMessageType(type), nullptr) << "no class of its own";
    EXPECT_STREQ(NetworkMessageCatalogue(type).name, expected["name"].GetString());
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    ASSERT_NE(format, nullptr);
    const Json dump =
        DumpFormat(*format, NetworkMessageCatalogue(type).name, scratch.GetAllocator());
    EXPECT_EQ(dump["diffCount"], expected["diffCount"]);
    const Json& want = expected["items"];
    const Json& have = dump["items"];
    EXPECT_EQ(have.Size(), want.Size());
    // Stops at the shorter list, so after a count mismatch the common items are still compared
    // without reading past either end.
    for (rapidjson::SizeType i = 0; i < want.Size() && i < have.Size(); ++i) {
      EXPECT_TRUE(have[i] == want[i])
          << "item " << i << "\n  registry: " << Text(have[i]) << "\n  file:     " << Text(want[i]);
    }
  }
}

TEST_F(SystemFormatsFile, EveryTypeWithAClassOfItsOwnIsInTheFile) {
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    if (FindSystemMessageType(type) == nullptr) continue;
    EXPECT_TRUE(file_.HasMember(std::to_string(type).c_str()))
        << "type " << type << " " << NetworkMessageCatalogue(type).name;
  }
}

// Checks the offset tables through a real record: offsets count up from 0 and Field turns each
// into an address inside the message.
TEST_F(SystemFormatsFile, EveryItemIsBoundToTheRecordFieldInItsPlace) {
  for (auto entry = file_.MemberBegin(); entry != file_.MemberEnd(); ++entry) {
    const int32_t type = std::atoi(entry->name.GetString());
    SCOPED_TRACE("type " + std::to_string(type));
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    ASSERT_NE(format, nullptr);
    const NetworkMessageRef message = CreateNetworkMessage(type);
    ASSERT_NE(message, nullptr);
    // Type 96, for example, has the class name NetworkMessageMarker, so the file must call it
    // Marker.
    EXPECT_EQ(std::string(message->GetClassName()),
              std::string("NetworkMessage") + entry->value["name"].GetString());
    const char* previous = nullptr;
    for (int i = 0; i < format->NItems(); ++i) {
      SCOPED_TRACE(format->Item(i).name.CStr());
      // Field i is the i-th item's, and the record keeps its fields in item order.
      EXPECT_EQ(format->Item(i).offset, i);
      const auto* const field = static_cast<const char*>(message->Field(i));
      ASSERT_NE(field, nullptr);
      // Strictly rising addresses catch what the offset check cannot: two table entries swapped,
      // or one field bound twice.
      EXPECT_LT(previous, field);
      previous = field;
    }
    // The index one past the last item must give null, so a table with more fields than the format
    // has items fails here.
    EXPECT_EQ(message->Field(format->NItems()), nullptr) << "a field without an item";
  }
}

// Every system type has its own class and its format in the file, except
// 102 LocalizedChat, whose class belongs to the client side of the network
// component.
TEST_F(SystemFormatsFile, NoSystemTypeIsLeftToAStandIn) {
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    // Selects by the catalogue's kind, not by whether a class exists, so a system type without a
    // class is reported here, whereas the test for types with a class skips it.
    if (NetworkMessageCatalogue(type).kind != NetworkMessageKind::System) continue;
    SCOPED_TRACE("type " + std::to_string(type));
    const bool inFile = file_.HasMember(std::to_string(type).c_str());
    EXPECT_EQ(inFile, type != 102);
    EXPECT_EQ(FindSystemMessageType(type) != nullptr, type != 102);
  }
}

}  // namespace
