#pragma once
// The message types the server's fuzz targets pick with their selector
// bytes, in selector order: shared by the targets and by the test that
// writes their seed corpora, so that a seed's selector names the type its
// body was encoded as.

#include <cstddef>
#include <cstdint>

#include "network/messages/network_bodies.h"

namespace dispatch_chat_fuzz {
inline constexpr int32_t kTypes[] = {15,  16,  17,  18,  22,  36,  37,  38,  39,  79,  86,
                                     89,  93,  94,  102, 118, 122, 142, 143, 144, 145, 146,
                                     148, 150, 158, 177, 178, 211, 212, 213, 214};
}  // namespace dispatch_chat_fuzz

namespace login_fuzz {
inline constexpr int32_t kTypes[] = {13, 5, 25, 128, 6, 23, 104, 216, 218, 220};
}  // namespace login_fuzz

namespace mission_rows_fuzz {
inline constexpr int32_t kTypes[] = {AskMissionFileMessage::kType, VoteMissionMessage::kType};
}  // namespace mission_rows_fuzz

namespace object_update_fuzz {
inline constexpr int32_t kTypes[] = {
    // Creations.
    42, 44, 49, 51, 54, 55, 99, 137, 222, 225,
    // General, position and damage updates.
    43, 45, 61, 67, 138, 226, 46, 62, 113, 224, 227, 83, 84, 124,
    // Deletions and the rest of the object rows.
    31, 40, 41, 90, 133, 136, 141};
}  // namespace object_update_fuzz

namespace replication_rows_fuzz {
inline constexpr int32_t kTypes[] = {28, 29, 30, 33, 32, 205, 206, 207, 208};
}  // namespace replication_rows_fuzz

namespace request_fuzz {
inline constexpr int32_t kTypes[] = {7,   10,  11,  32,  34,  159, 160, 161, 162, 163, 164, 165, 166,
                                     167, 168, 169, 170, 172, 173, 174, 179, 182, 190, 192, 193, 194,
                                     195, 196, 197, 198, 200, 201, 202, 203, 204, 205, 206};
}  // namespace request_fuzz

namespace signature_answer_fuzz {
inline constexpr int32_t kTypes[] = {DataSignatureAnswerMessage::kType,
                                     FileSignatureAnswerMessage::kType, HackedDataMessage::kType,
                                     ChatMessage::kType};
}  // namespace signature_answer_fuzz
