#pragma once
// The reader of message frames, which the session layer provides: one
// reader for every path that turns received payloads into messages. A
// frame is one message or a type-3 container of several; the reader
// creates each message by its type, sets its time, decodes it with the
// format the sink names and hands it over, in frame order.
#include <cstdint>
#include <span>

#include "network/formats/network_message.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_format.h"

class FrameMessageSink {
 public:
  virtual ~FrameMessageSink() = default;
  // A container announces `count` messages; false refuses the whole frame
  // before any message is read.
  virtual bool OnContainer(int32_t count) = 0;
  // The format of the next message; null drops it and the rest of the frame.
  virtual const NetworkMessageFormat* FormatFor(int32_t type) = 0;
  // A decoded message of `size` frame bytes; false drops the rest of the frame.
  virtual bool OnFrameMessage(int32_t type, NetworkMessage& message, int32_t size) = 0;
  // The message of the type failed to decode: it and the rest are dropped.
  virtual void OnDecodeFailure(int32_t type, NetworkDecodeFailure failure) = 0;
};

class FrameReader {
 public:
  virtual ~FrameReader() = default;
  // Reads the frame to its end or to the first message the sink or the
  // decoder stops at. A frame that ends inside a type number or time, or
  // holds bytes after its last message, is reported as truncated.
  virtual void ReadFrame(std::span<const uint8_t> frame, FrameMessageSink& sink) = 0;
};
