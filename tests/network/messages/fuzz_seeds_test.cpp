// The seed inputs of the message bodies' and script values' fuzz targets,
// made by the project's own encoders: every body's record of defaults
// behind the byte that picks it, and script values of every kind that
// travels (with the byte that picks sender and side). Every seed is checked
// to read as its target reads it; with VORN_WRITE_FUZZ_SEEDS naming a
// folder they are also written there, into <target>_seeds/ (the committed
// corpora in fuzz/network/messages/ came from this).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_body.h"
#include "network/messages/script_value.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> BodyDecodeSeeds() {
  std::vector<Bytes> seeds;
  const auto bodies = NetworkBodyTable();
  // The first byte picks the body modulo the table's size.
  for (size_t index = 0; index < bodies.size() && index < 256; ++index) {
    const int32_t type = bodies[index].type;
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    const NetworkMessageRef record = CreateNetworkMessage(type);
    if (format == nullptr || !record) continue;
    NetworkMessageWriter writer;
    if (!EncodeMessage(writer, *record, *format)) continue;
    Bytes seed{static_cast<uint8_t>(index)};
    seed.insert(seed.end(), writer.Data(), writer.Data() + writer.Size());
    seeds.push_back(std::move(seed));
  }
  return seeds;
}

TEST(MessagesFuzzSeeds, EveryBodySeedDecodesAsItsBody) {
  RegisterNetworkFormats();
  const std::vector<Bytes> seeds = BodyDecodeSeeds();
  ASSERT_FALSE(seeds.empty());
  const auto bodies = NetworkBodyTable();
  for (const Bytes& seed : seeds) {
    const NetworkBodyEntry& entry = bodies[seed[0] % bodies.size()];
    const NetworkMessageRef record = CreateNetworkMessage(entry.type);
    NetworkMessageReader reader(seed.data() + 1, static_cast<int>(seed.size() - 1));
    NetworkDecodeOptions options;
    options.applyDefaults = true;
    ASSERT_TRUE(DecodeItems(*record, reader, *GetNetworkMessageFormat(entry.type), entry.type,
                            options))
        << entry.name;
    EXPECT_LT(ReceiveNetworkBody(*record, nullptr, *entry.create()), 2) << entry.name;
  }
  vorn::test::WriteFuzzSeedsOnRequest("body_decode_fuzz", seeds);
}

ScriptValue Value(ScriptValueKind kind) {
  ScriptValue value;
  value.kind = kind;
  return value;
}

std::vector<ScriptValue> SampleScriptValues() {
  ScriptValue scalar = Value(ScriptValueKind::Scalar);
  scalar.scalar = -12.5f;
  ScriptValue flag = Value(ScriptValueKind::Bool);
  flag.flag = true;
  ScriptValue text = Value(ScriptValueKind::String);
  text.text = "camp \"north\"";
  ScriptValue object = Value(ScriptValueKind::Object);
  object.object = NetworkId(2, 1);
  ScriptValue inner = Value(ScriptValueKind::Array);
  inner.elements = {scalar, text};
  ScriptValue array = Value(ScriptValueKind::Array);
  array.elements = {flag, inner, object, Value(ScriptValueKind::Array)};
  return {scalar, flag, text, object, array};
}

// The objects the target's reader knows.
class FewObjects final : public ScriptValueObjects {
 public:
  bool IsWorldObject(const NetworkId& id) const override { return id.creator == 2 && id.id < 4; }
  bool IsTeamMember(const NetworkId&) const override { return false; }
};

TEST(MessagesFuzzSeeds, EveryScriptValueSeedReadsBack) {
  const FewObjects objects;
  ScriptValueReadOptions options;
  options.objects = &objects;
  std::vector<Bytes> seeds;
  for (const ScriptValue& value : SampleScriptValues()) {
    Bytes written;
    ASSERT_TRUE(WriteScriptValue(value, written)) << static_cast<int>(value.kind);
    ScriptValue again;
    ASSERT_TRUE(ReadScriptValueFromBuffer(again, written.data(), written.size(), options));
    EXPECT_EQ(again, value) << static_cast<int>(value.kind);
    // Bits 0 and 1: a remote sender, read on the server.
    for (const uint8_t sides : {uint8_t{0}, uint8_t{3}}) {
      Bytes seed{sides};
      seed.insert(seed.end(), written.begin(), written.end());
      seeds.push_back(std::move(seed));
    }
  }
  vorn::test::WriteFuzzSeedsOnRequest("script_value_fuzz", seeds);
}

}  // namespace
