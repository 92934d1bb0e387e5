// The seed inputs of the value-transfer fuzz target, made by the transfer's
// own writer: simple values, arrays, an archived side, and objects by their
// network ids (alone, deleted, among other values and nested), each behind
// the target's flag byte (on the server or not, a remote sender, a
// receiving context). Every seed is checked to read as the target reads
// it; with VORN_WRITE_FUZZ_SEEDS naming a folder they are also written
// there, into value_transfer_decode_fuzz_seeds/ (the committed corpus
// beside the target came from this).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bindings/commands/handlers/value_transfer.h"
#include "bindings/commands/handlers/world_object_links.h"
#include "bindings/commands/values/game_value_types.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/fuzz_seed_writer.h"

namespace value_transfer_fuzz_seeds {
namespace {

using Bytes = std::vector<uint8_t>;

// The target's flag byte: bit 0 on the server, bit 1 a remote sender,
// bit 2 a receiving context.
constexpr uint8_t kClient = 0;
constexpr uint8_t kServerWithContext = 1 | 4;
constexpr uint8_t kRemoteWithContext = 2 | 4;

class IdentifiedObject final : public ScriptObject {
 public:
  IdentifiedObject(int32_t creator, int32_t id) : id_{creator, id} {}
  RString GetDebugName() const override { return "seed object"; }
  ScriptNetworkId GetNetworkId() const override { return id_; }

 private:
  ScriptNetworkId id_;
};

class ValueTransferFuzzSeeds : public vorn::test::GameCommandsTest {
 protected:
  void SetUp() override {
    previousTypes_ = InstallScriptValueTypes(&types_);
    InstallValueTransfer();
    InstallScriptValueTypes(&types_);
    previousLinks_ = InstallGameObjectLinks(&links_);
  }
  void TearDown() override {
    InstallGameObjectLinks(previousLinks_);
    InstallScriptValueTypes(previousTypes_);
    InstallScriptArchivedValueLoader(nullptr);
    vorn::test::GameCommandsTest::TearDown();
  }

  static Bytes Encode(const GameValue& value) {
    Bytes out;
    EXPECT_TRUE(SerializeGameValueForTransfer(value, out));
    return out;
  }

  InterpreterScriptValueTypes types_;
  // As the target resolves ids.
  WorldGameObjectLinks links_;

 private:
  const ScriptValueTypeTable* previousTypes_ = nullptr;
  GameObjectLinks* previousLinks_ = nullptr;
};

TEST_F(ValueTransferFuzzSeeds, EverySeedReadsWholeAsTheTargetReadsIt) {
  const Ref<IdentifiedObject> crate = new IdentifiedObject(2, 77);
  const Ref<IdentifiedObject> person = new IdentifiedObject(1, 5);
  Ref<IdentifiedObject> gone = new IdentifiedObject(3, 9);
  const GameValue goneValue = GameValueExt(gone.Get());
  gone.Free();

  GameArrayType mixed;
  mixed.Add(GameValueExt(crate.Get()));
  mixed.Add(GameValue(1.5f));
  mixed.Add(GameValue("crate"));
  GameArrayType nested;
  nested.Add(GameValue(mixed));
  nested.Add(GameValueExt(person.Get()));
  nested.Add(goneValue);

  struct Seed {
    GameValue value;
    uint8_t flags;
    // Archived values are refused on the server and from a remote sender.
    bool readsBack;
  };
  const Seed seeds[] = {
      {Run("1.5"), kClient, true},
      {Run("[true, \"text\", [1, 2], nil]"), kServerWithContext, true},
      {Run("[1, west]"), kClient, true},
      {Run("[1, west]"), kServerWithContext, false},
      {GameValueExt(crate.Get()), kClient, true},
      {GameValueExt(crate.Get()), kServerWithContext, true},
      {GameValueExt(person.Get()), kRemoteWithContext, true},
      {goneValue, kRemoteWithContext, true},
      {GameValue(mixed), kServerWithContext, true},
      {GameValue(nested), kRemoteWithContext, true},
      {GameValue(nested), kClient, true},
  };
  std::vector<Bytes> inputs;
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(inputs.size());
    const Bytes encoded = Encode(seed.value);
    Bytes input{seed.flags};
    input.insert(input.end(), encoded.begin(), encoded.end());
    inputs.push_back(input);

    ScriptValueSender sender;
    sender.player = 3;
    sender.remote = (seed.flags & 2) != 0;
    GameValue value;
    const uint8_t* position = encoded.data();
    size_t remaining = encoded.size();
    const bool read = DeserializeGameValueForTransfer(value, position, remaining,
                                                      (seed.flags & 4) != 0 ? &sender : nullptr,
                                                      (seed.flags & 1) != 0);
    EXPECT_EQ(read, seed.readsBack);
    if (read) {
      EXPECT_EQ(remaining, 0u) << "a seed is read to its end";
    }
  }
  vorn::test::WriteFuzzSeedsOnRequest("value_transfer_decode_fuzz", inputs);
}

}  // namespace
}  // namespace value_transfer_fuzz_seeds
