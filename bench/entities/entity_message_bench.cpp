// The position update of an entity (46) on its way out: the error the
// server weighs it by against the same arithmetic inline over two plain
// records, and the entity writing itself into the record and the record's
// encode against the encode of the same record alone.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "entities/entity.h"
#include "entities/entity_messages.h"
#include "entities/entity_type.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"

namespace {

// Times two stages of sending a position update, each beside a cheaper peer. FillDrivingPair
// supplies the same two records to all four benchmarks, with headings built here. The error pair
// compares CalculateError with the sum written out over PlainPosition; the encode pair shares one
// registered format and differs only in whether the entity first fills the record through
// TransferMsg.
Matrix3 Heading2D(float x, float z) {
  Matrix3 orientation;
  orientation.SetDirectionAndUp(Vector3(x, 0.0f, z).Normalized(), Vector3(0.0f, 1.0f, 0.0f));
  return orientation;
}

// Two successive updates of a vehicle driving along.
void FillDrivingPair(NetworkMessageUpdatePositionVehicle& previous, NetworkMessageUpdatePositionVehicle& current) {
  // Speed, angular velocity and flags are equal in both records, so the flag term of the error
  // never fires in these benchmarks.
  for (NetworkMessageUpdatePositionVehicle* message : {&previous, &current}) {
    message->speed = {12.0f, 0.0f, 2.5f};
    message->angVelocity = {0.0f, 0.1f, 0.0f};
    message->posFlags = NetworkMessageUpdatePositionVehicle::kInWorld;
  }
  // The time difference dominates the error: 10000 * 0.01 gives about 100, while the position
  // moves by about 1.23 and the direction by about 0.05.
  previous.deltaT = 0.02f;
  previous.position = {6412.5f, 310.25f, 8021.0f};
  previous.orientation = Heading2D(1.0f, 0.2f);
  previous.simulationLength = 40;
  current.deltaT = 0.03f;
  current.position = {6413.7f, 310.3f, 8021.25f};
  current.orientation = Heading2D(1.0f, 0.25f);
  current.simulationLength = 41;
}

// The record the error reads, laid out plainly.
struct PlainPosition {
  float deltaT;
  Vector3 position;
  Vector3 direction;
  Vector3 up;
  int32_t posFlags;
};

// Runs before the timed loop, so pulling direction and up out of the matrix is not part of the
// inline peer's time.
PlainPosition ToPlain(const NetworkMessageUpdatePositionVehicle& message) {
  return {message.deltaT, message.position, message.orientation.Direction(), message.orientation.Up(),
          message.posFlags};
}

void PositionCalculateError(benchmark::State& state) {
  NetworkMessageUpdatePositionVehicle previous;
  NetworkMessageUpdatePositionVehicle current;
  FillDrivingPair(previous, current);
  const NetworkMessage* const before = &previous;
  for (auto _ : state) {
    // The barrier makes the compiler assume the earlier record may have changed; without it the
    // error could be computed once and reused for all passes.
    benchmark::DoNotOptimize(before);
    benchmark::DoNotOptimize(current.CalculateError(*before));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PositionCalculateError);

void PlainPositionErrorInline(benchmark::State& state) {
  NetworkMessageUpdatePositionVehicle previousMessage;
  NetworkMessageUpdatePositionVehicle currentMessage;
  FillDrivingPair(previousMessage, currentMessage);
  const PlainPosition previous = ToPlain(previousMessage);
  const PlainPosition current = ToPlain(currentMessage);
  const PlainPosition* before = &previous;
  for (auto _ : state) {
    benchmark::DoNotOptimize(before);
    float error = 0.0f;
    // Compares bit patterns, not values: identical NaNs count as equal and add nothing, while 0.0
    // and -0.0 count as different but add zero.
    if (std::bit_cast<uint32_t>(before->deltaT) != std::bit_cast<uint32_t>(current.deltaT))
      error += 10000.0f * std::fabs(current.deltaT - before->deltaT);
    error += current.position.Distance(before->position);
    error += current.direction.Distance(before->direction);
    error += current.up.Distance(before->up);
    if (before->posFlags != current.posFlags) error += 10.0f;
    benchmark::DoNotOptimize(error);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainPositionErrorInline);

const NetworkMessageFormat& PositionFormat() {
  // The static initialiser runs once, whichever encode benchmark comes first. Both registrations
  // must precede the lookup, as the pointer is dereferenced without a test.
  static const NetworkMessageFormat* const format = [] {
    RegisterFormats();
    RegisterEntityMessageFormats();
    return GetRegisteredFormat(46);
  }();
  return *format;
}

Ref<EntityType> ModelLessType() {
  // The static reference keeps the type alive between calls, so the raw pointer handed to an
  // entity stays valid while the benchmarks run.
  static Ref<EntityType> type(new EntityType(ParamEntryPtr(), 0));
  return type;
}

void EntityPositionWriteAndEncode(benchmark::State& state) {
  const NetworkMessageFormat& format = PositionFormat();
  const Ref<Entity> entity(new Entity(nullptr, ModelLessType().Get(), CreationRecord{}));
  NetworkMessageUpdatePositionVehicle previous;
  NetworkMessageUpdatePositionVehicle current;
  FillDrivingPair(previous, current);
  // Gives the entity the same motion as the current record, so that the record it writes is
  // comparable with the one PositionRecordEncode encodes directly.
  entity->CurrentState().SetTransform(Matrix4{current.orientation, current.position});
  entity->CurrentState().SetSpeed(current.speed);
  entity->SetAngularVelocity(current.angVelocity, current.orientation);
  NetworkMessageUpdatePositionVehicle record;
  NetworkMessageWriter writer;
  writer.ReserveCapacity(NetworkMessageWriter::kSenderReserve);
  for (auto _ : state) {
    // The context is built inside the loop and counts towards the time. The transfer must come
    // before the encode, which reads what the entity has just written into the record.
    NetworkMessageContext context(&record, nullptr, NMCUpdatePosition, NetworkTransferDirection::ObjectToRecord);
    benchmark::DoNotOptimize(entity->TransferMsg(context));
    writer.Clear();
    benchmark::DoNotOptimize(EncodeMessage(writer, record, format));
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations());
  // The writer is cleared at the start of a pass and not at its end, so this is the size of the
  // last message alone.
  state.counters["body_bytes"] = static_cast<double>(writer.Size());
}
BENCHMARK(EntityPositionWriteAndEncode);

void PositionRecordEncode(benchmark::State& state) {
  const NetworkMessageFormat& format = PositionFormat();
  NetworkMessageUpdatePositionVehicle previous;
  NetworkMessageUpdatePositionVehicle record;
  FillDrivingPair(previous, record);
  NetworkMessageWriter writer;
  writer.ReserveCapacity(NetworkMessageWriter::kSenderReserve);
  for (auto _ : state) {
    // Without the clear, messages would pile up in the writer, and both the time and body_bytes
    // would depend on the number of passes.
    writer.Clear();
    benchmark::DoNotOptimize(EncodeMessage(writer, record, format));
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["body_bytes"] = static_cast<double>(writer.Size());
}
BENCHMARK(PositionRecordEncode);

}  // namespace
