#pragma once
// How far apart two records of one format are, by the error settings of
// the format's items: what the server weighs to decide whether an object's
// new update is worth sending. Plain arithmetic over the fields; nothing is
// allocated for numbers, vectors, matrices, strings and arrays of them.

#include "network/formats/network_message_format.h"

class NetworkMessage;

// Error kinds of format items.
enum class NetworkErrorKind : int32_t {
  None = 0,
  // Counted elsewhere (a counter that moves with every step).
  Counter = 1,
  // The coefficient when the two values differ.
  Inequality = 2,
  // The coefficient times the size of the difference: |a - b| for numbers,
  // the distance for vectors, the distances of the direction and up rows
  // for orientations, and for arrays the difference of the counts plus the
  // differences of the elements both have.
  Magnitude = 3,
  // The coefficient for each element that differs, counting the elements
  // one array has beyond the other.
  Elements = 5,
  // A velocity: weighs only over a time span.
  Velocity = 10,
};

// Sum over the items of kinds Inequality, Magnitude and Elements.
float NetworkWeighedDifference(const NetworkMessage& current, const NetworkMessage& previous,
                               const NetworkMessageFormat& format);
// Sum over the Velocity items of coefficient × distance × seconds.
float NetworkWeighedDrift(const NetworkMessage& current, const NetworkMessage& previous,
                          const NetworkMessageFormat& format, float seconds);
// The weight of a damage update's content when the receiver has nothing of
// the object yet: 10000 when destroyed or dead, 10 × |damage|, and 10000 ×
// the sum of the hit-point damages. An intact object needs no message.
float NetworkDamageContentError(const NetworkMessage& message, const NetworkMessageFormat& format);
