// The error the server weighs every character's update by, for each
// player: Man::CalculateKindError of the general (61) and position (62)
// classes, 100 characters against 100 players' last messages, beside a
// plain field-by-field comparison of the same values with the same weights.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "game/characters/man/man.h"
#include "game/characters/network/man_messages.h"
#include "network/messages/network_object.h"

namespace man_error_bench {

// Scores every pairing of 100 men with 100 messages, once through Man::CalculateKindError and once
// through flat structs, for both the general and the position class. All four benchmarks draw on
// one lazily built scene whose men and messages vary in a few fields by index. The plain versions
// first copy men and messages into PlainGeneral or PlainPosition, outside the timed loop, so that
// only the comparison is measured. Each iteration covers 10,000 pairs, and that is the item count
// reported, so the rates can be set side by side.
constexpr int kCharacters = 100;
constexpr int kPlayers = 100;

class BenchMan final : public Man {
 public:
  explicit BenchMan(ManType& type) : Man(type, true, CreationRecord{}) {}
};

// Owns everything the benchmarks read. The type is made from an entry of config, and the men from
// the type, so the members are declared in that order and would be destroyed in reverse.
struct Scene {
  ParamFile config;
  Ref<ManType> type;
  std::vector<Ref<BenchMan>> men;
  std::vector<Ref<NetworkMessageUpdateMan>> general;
  std::vector<Ref<NetworkMessageUpdatePositionMan>> position;
};

Scene& TheScene() {
  // The lambda runs once, on the first call, and the scene is never deleted. Pointers the plain
  // structs take from its messages therefore stay valid throughout.
  static Scene* const scene = [] {
    auto* made = new Scene();
    const std::string text = R"(class CfgVehicles { class BenchMan { scope = 2; simulation = "soldier"; model = ""; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    made->type = Ref<ManType>(new ManType(made->config.FindEntry("CfgVehicles")->FindEntry("BenchMan")));
    for (int i = 0; i < kCharacters; ++i) {
      Ref<BenchMan> man(new BenchMan(*made->type));
      // The fields cycle at different lengths so that pairs both match and differ. Moves run 0 to
      // 4 here and 0 to 6 in the messages, so 1,440 of the 10,000 pairs agree on the move.
      man->gunXRotWanted = 0.01f * static_cast<float>(i);
      man->headYRotWanted = -0.02f * static_cast<float>(i);
      man->ladderPosition = (i % 4) * 0.25f;
      man->irWanted = (i % 3) == 0;
      man->netMove = i % 5;
      made->men.push_back(man);
    }
    for (int p = 0; p < kPlayers; ++p) {
      Ref<NetworkMessageUpdateMan> general(new NetworkMessageUpdateMan);
      general->irWanted = (p % 2) == 0;
      general->move = p % 7;
      general->ladderIndex = -1;
      made->general.push_back(general);
      Ref<NetworkMessageUpdatePositionMan> position(new NetworkMessageUpdatePositionMan);
      position->gunXRotWanted = 0.005f * static_cast<float>(p);
      position->headYRotWanted = 0.1f;
      // Steps of 0.25 are exact in floating point, so equality is reliable: men hold 0, 0.25, 0.5
      // or 0.75 and messages 0 or 0.25, which makes 2,500 pairs equal.
      position->ladderPosition = (p % 2) * 0.25f;
      made->position.push_back(position);
    }
    return made;
  }();
  return *scene;
}

void ManGeneralError(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    float total = 0.0f;
    for (const Ref<BenchMan>& man : scene.men) {
      for (const Ref<NetworkMessageUpdateMan>& sent : scene.general) total += man->CalculateKindError(*sent, NMCUpdateGeneric);
    }
    // The sum is not reported; handing it to DoNotOptimize keeps the compiler from dropping the
    // loops that produce it.
    benchmark::DoNotOptimize(total);
  }
  // One item is one man weighed against one message, 10,000 in each iteration.
  state.SetItemsProcessed(state.iterations() * kCharacters * kPlayers);
}
BENCHMARK(ManGeneralError);

void ManPositionError(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    float total = 0.0f;
    for (const Ref<BenchMan>& man : scene.men) {
      for (const Ref<NetworkMessageUpdatePositionMan>& sent : scene.position) {
        total += man->CalculateKindError(*sent, NMCUpdatePosition);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters * kPlayers);
}
BENCHMARK(ManPositionError);

// The same values laid out plainly, compared field by field with the same
// weights (the entity's, AI entity's and person's terms before the
// character's own): the peer the character's error is held to.
struct PlainGeneral {
  bool simulationDisabled, simulationSwitchable, pilotLight, collisionLight, synchronizationDirty;
  int32_t lockData, attachmentLocks, textures, materials, variables, phases;
  int32_t remotePlayer, quickBar, lifeState;
  bool irWanted, lightWanted, swimming, gestureInitOnClient, speechRestricted;
  int32_t movesPlayMove, gesturePlayMove, move, ladderIndex;
  const char* faceTexture;
  const char* faceMaterial;
  int32_t ladderCreator;
  int64_t ladderId;
};
struct PlainPosition {
  int32_t posFlags;
  Vector3 position, up, direction, speed, angularVelocity;
  // Both PlainPositionOf functions must fill these in the same order, since the error subtracts
  // them index by index.
  float angles[11];
  float ladderPosition;
};

// Sizes stand in for the contents of the locks, textures, materials and animations. The dirty flag
// and the variable count have no source here and are set to false and 0.
PlainGeneral PlainOf(const NetworkMessageUpdateMan& m) {
  return {m.simulationIsDisabled, m.simulationCanBeDisabled, m.pilotLight, m.collisionLight, false,
          m.inventoryLockData, m.attachmentLocks.Size(), m.textures.Size(), m.materials.Size(), 0,
          m.animations.Size(), m.remotePlayer, m.quickBar.Size(), m.lifeState,
          m.irWanted,      m.lightWanted,      m.swimming, m.gestureInitOnClient, m.speechRestricted,
          m.movesPlayMove, m.gesturePlayMove,  m.move,     m.ladderIndex,         m.faceTexture.CStr(),
          m.faceMaterial.CStr(), m.ladderBuilding.creator, m.ladderBuilding.id};
}
// Reads from the man only the fields that are named; the rest are constants, such as -1 for both
// play moves and empty face names.
PlainGeneral PlainOf(const Man& man) {
  return {false, true, false, false, false, 0, 0, 0, 0, 0, 0, man.RemotePlayer(), 0, 0, man.irWanted, man.lightWanted, man.swimming, false, man.speechRestricted, -1, -1, man.netMove,
          man.ladderIndex, "", "", 0, 0};
}
PlainPosition PlainPositionOf(const NetworkMessageUpdatePositionMan& m) {
  PlainPosition plain{};
  plain.posFlags = m.posFlags;
  plain.position = m.position;
  plain.up = m.orientation.Up();
  plain.direction = m.orientation.Direction();
  plain.speed = m.speed;
  plain.angularVelocity = m.angVelocity;
  // Copies 11 floats in one block, so Angles() has to give at least that many in a row, ordered as
  // in the man's list below: gun, head, look, continuous head, panned head, lean.
  std::memcpy(plain.angles, m.Angles(), sizeof plain.angles);
  plain.ladderPosition = m.ladderPosition;
  return plain;
}
PlainPosition PlainPositionOf(const Man& man) {
  const ManVisualState& state = man.ManState();
  return {man.CurrentPosFlags(), state.Position(), state.Orientation().Up(), state.Orientation().Direction(),
          state.Speed(), man.AngularVelocity(),
          {man.gunXRotWanted, man.gunYRotWanted, man.headXRotWanted, man.headYRotWanted, man.lookXRotWanted,
           man.lookYRotWanted, man.headXRotWantedCont, man.headYRotWantedCont, man.headXRotWantedPan,
           man.headYRotWantedPan, man.leanZRotWanted},
          man.ladderPosition};
}

void PlainGeneralError(benchmark::State& state) {
  Scene& scene = TheScene();
  std::vector<PlainGeneral> men;
  std::vector<PlainGeneral> sent;
  // The copies are made before timing starts, so the loop reads flat, contiguous structs.
  for (const auto& man : scene.men) men.push_back(PlainOf(*man));
  for (const auto& message : scene.general) sent.push_back(PlainOf(*message));
  for (auto _ : state) {
    float total = 0.0f;
    for (const PlainGeneral& a : men) {
      for (const PlainGeneral& b : sent) {
        // Man 0 wants IR and has move 0; message 1 has IR off and move 1. Those two fields add 1 +
        // 10000 = 10001, while against message 0 both add nothing. A differing move thus outweighs
        // most other terms, though not remotePlayer at 1e10.
        float error = 0.0f;
        error += a.simulationDisabled != b.simulationDisabled ? 10.0f : 0.0f;
        error += a.simulationSwitchable != b.simulationSwitchable ? 10.0f : 0.0f;
        // Counts are weighted by how far apart they are, not merely by being unequal: 3 phases
        // against 1 adds 20.
        error += 10.0f * static_cast<float>(std::abs(a.phases - b.phases));
        error += a.pilotLight != b.pilotLight ? 10.0f : 0.0f;
        error += a.collisionLight != b.collisionLight ? 10.0f : 0.0f;
        error += a.lockData != b.lockData ? 100.0f : 0.0f;
        error += 10.0f * static_cast<float>(std::abs(a.variables - b.variables));
        error += a.attachmentLocks != b.attachmentLocks ? 1.0f : 0.0f;
        error += static_cast<float>(std::abs(a.textures - b.textures) + std::abs(a.materials - b.materials));
        error += a.synchronizationDirty ? 1.0f : 0.0f;
        error += a.remotePlayer != b.remotePlayer ? 1e10f : 0.0f;
        error += 100.0f * static_cast<float>(std::abs(a.quickBar - b.quickBar));
        error += a.lifeState != b.lifeState ? 10.0f : 0.0f;
        error += a.irWanted != b.irWanted ? 1.0f : 0.0f;
        error += a.lightWanted != b.lightWanted ? 1.0f : 0.0f;
        error += a.swimming != b.swimming ? 1.0f : 0.0f;
        error += a.gestureInitOnClient != b.gestureInitOnClient ? 1.0f : 0.0f;
        error += a.speechRestricted != b.speechRestricted ? 1.0f : 0.0f;
        error += a.movesPlayMove != b.movesPlayMove ? 10000.0f : 0.0f;
        error += a.gesturePlayMove != b.gesturePlayMove ? 10000.0f : 0.0f;
        error += a.move != b.move ? 10000.0f : 0.0f;
        error += std::strcmp(a.faceTexture, b.faceTexture) != 0 ? 1.0f : 0.0f;
        error += std::strcmp(a.faceMaterial, b.faceMaterial) != 0 ? 1.0f : 0.0f;
        // Tests the message alone, which is enough because PlainOf gives every man a ladder
        // creator of 0.
        error += b.ladderCreator != 0 ? 100.0f : 0.0f;
        error += a.ladderIndex != b.ladderIndex ? 10.0f : 0.0f;
        total += error;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters * kPlayers);
}
BENCHMARK(PlainGeneralError);

void PlainPositionError(benchmark::State& state) {
  Scene& scene = TheScene();
  std::vector<PlainPosition> men;
  std::vector<PlainPosition> sent;
  for (const auto& man : scene.men) men.push_back(PlainPositionOf(*man));
  for (const auto& message : scene.position) sent.push_back(PlainPositionOf(*message));
  for (auto _ : state) {
    float total = 0.0f;
    for (const PlainPosition& a : men) {
      for (const PlainPosition& b : sent) {
        float error = a.posFlags != b.posFlags ? 10.0f : 0.0f;
        // Orientation is compared through its up and direction vectors, each distance added with
        // weight 1, as is the distance between positions.
        error += b.position.Distance(a.position) + b.up.Distance(a.up) + b.direction.Distance(a.direction);
        const float drift = b.speed.Distance(a.speed) + b.angularVelocity.Distance(a.angularVelocity);
        if (drift != 0.0f) error += drift;
        // Man 10 has gun 0.1 and head -0.2; message 20 has gun 0.1 and head 0.1. The gun adds
        // nothing and the head about 0.1 * 0.3 = 0.03. Their ladder positions, 0.5 and 0, then add
        // a flat 10 however far apart they are.
        for (int i = 0; i < 11; ++i) error += 0.1f * std::fabs(b.angles[i] - a.angles[i]);
        if (b.ladderPosition != a.ladderPosition) error += 10.0f;
        total += error;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters * kPlayers);
}
BENCHMARK(PlainPositionError);

}  // namespace man_error_bench
