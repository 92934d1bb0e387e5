// The "Man" natives AddNoise and CanOpenInventory: a script's named noise
// is the character type's, made only where the character is simulated for
// real; the inventory opens only to a character alive and awake.

#include <gtest/gtest.h>

#include "bindings/scripting/man_natives.h"
#include "core/name_hash_crc.h"
#include "entities/ai_noise.h"
#include "objects/object_network.h"
#include "src/script/vm/script_types.h"
#include "tests/game/characters/animation/man_view_fixture.h"

namespace man_noise_inventory_natives_test {
namespace {

using man_view_test::ManViewTest;
using man_view_test::TestMan;

// Calls the two natives through small helpers that pack the arguments and unpack the result, with
// a stand-alone network deciding whether the process counts as the server. A noise that passes
// that check and is found in the character's type arrives at an installed sink, which keeps the
// last one and a count. The network and the sink are global while their objects live, so their
// scopes set what a native sees at each point of a test.
class FixedObjectNetwork final : public ObjectNetwork {
 public:
  explicit FixedObjectNetwork(bool server) : server_(server) { InstallObjectNetwork(this); }
  // Leaves no network installed instead of restoring an earlier one, so two of these must not
  // overlap: the inner one's end would also remove the outer.
  ~FixedObjectNetwork() override { InstallObjectNetwork(nullptr); }
  FixedObjectNetwork(const FixedObjectNetwork&) = delete;
  FixedObjectNetwork& operator=(const FixedObjectNetwork&) = delete;
  bool IsServer() const override { return server_; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  bool server_;
};

// Takes the sink's place for its own lifetime and then restores the previous one. It overwrites
// from and strength with each noise, so only count covers the whole test.
struct RecordingSink final : AINoiseSink {
  RecordingSink() : previous(InstallAINoiseSink(this)) {}
  ~RecordingSink() override { InstallAINoiseSink(previous); }
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;
  void AddNoise(Entity* source, const Vector3&, const AINoiseParams& params,
                float multiplier) override {
    ++count;
    from = source;
    // The product is kept, so a template of 40 heard as 40 means that the native passed a
    // multiplier of 1.
    strength = params.strength * multiplier;
  }
  AINoiseSink* previous;
  int count = 0;
  Entity* from = nullptr;
  float strength = 0.0f;
};

void AddNoise(TestMan& man, const char* name) {
  // The native gets the address of the pointer, so a null name still arrives as a valid argument
  // slot that holds null.
  void* arguments[] = {&name};
  game::ManAddNoise(&man, arguments, nullptr);
}

bool CanOpenInventory(TestMan& man) {
  zrn::Variable result;
  game::ManCanOpenInventory(&man, nullptr, &result);
  return result.value.i != 0;
}

TEST_F(ManViewTest, AScriptsNoiseIsTheTypesNamedNoiseMadeOnlyOnTheServer) {
  Ref<TestMan> man = MakeMan();
  AINoiseParams scream;
  scream.strength = 40.0f;
  // Templates are found by the hash of their name, so the entry is written under
  // CalcNameHash("Scream") directly into the type the character was made from.
  static_cast<ManType*>(BoundType("Viewer"))->noiseTemplates[CalcNameHash("Scream")] = scream;
  RecordingSink sink;
  {
    // Confined to this block so that it is gone before the server's network is installed below.
    const FixedObjectNetwork client(false);
    AddNoise(*man, "Scream");
    EXPECT_EQ(sink.count, 0) << "a client's AI hears nothing of its own";
  }
  const FixedObjectNetwork server(true);
  AddNoise(*man, "Scream");
  EXPECT_EQ(sink.count, 1);
  EXPECT_EQ(sink.from, man.Get());
  EXPECT_FLOAT_EQ(sink.strength, 40.0f);
  // Both calls are made on the server, so the unchanged count comes from the name and not from the
  // network's role.
  AddNoise(*man, "Whisper");
  AddNoise(*man, nullptr);
  EXPECT_EQ(sink.count, 1) << "nothing for a name the type lacks, nor for none";
}

TEST_F(ManViewTest, TheInventoryOpensOnlyToACharacterAliveAndAwake) {
  Ref<TestMan> man = MakeMan();
  ASSERT_NE(man->Brain(), nullptr);
  struct Case {
    LifeState state;
    bool opens;
  };
  const Case cases[] = {{LifeState::Alive, true},
                        {LifeState::Asleep, false},
                        {LifeState::Unconscious, false},
                        {LifeState::Dead, false}};
  for (const Case& c : cases) {
    // Written straight into the brain of one and the same character, so the rows differ in nothing
    // but the life state.
    man->Brain()->lifeState = static_cast<int32_t>(c.state);
    EXPECT_EQ(CanOpenInventory(*man), c.opens) << static_cast<int>(c.state);
  }
  // The last row left the brain dead; it is set alive again so that the full damage of 1 is the
  // one thing that can keep the inventory shut.
  man->Brain()->lifeState = static_cast<int32_t>(LifeState::Alive);
  man->SetDamage(1.0f, true);
  EXPECT_FALSE(CanOpenInventory(*man)) << "a destroyed body, whatever its brain says";
}

}  // namespace
}  // namespace man_noise_inventory_natives_test
