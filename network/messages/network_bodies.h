/*
 * Gives the macros of network_bodies.inc a meaning that turns each table entry into a class with
 * one public field per item, or three for a signature. The implementation file expands the same
 * entries again to write each class's VisitFields, so fields and visits come from one list and
 * cannot drift apart. Two further bodies are written by hand because they hold references to the
 * caller's data instead of fields of their own.
 */
#pragma once
// The body classes, generated from network_bodies.inc: one class per
// message type, named after the type with "Message" appended, whose public
// fields carry the type's items.

#include <cstdint>

#include "network/messages/network_body.h"

// Leaves the class open in a public section so that the item rows which follow become its fields;
// NETWORK_BODY_END closes it. GetNMType ignores the message class, so a body has the same type for
// every class asked.
#define NETWORK_BODY(Name, Type)                                      \
  class Name##Message : public NetworkBody {                          \
   public:                                                            \
    static constexpr int32_t kType = Type;                            \
    int32_t GetNMType(int32_t) const override { return kType; }       \
    const char* BodyName() const override { return #Name "Message"; } \
    void VisitFields(NetworkBodyFieldVisitor& visitor) override;      \
                                                                      \
   protected:                                                         \
    NetworkBodyItemCache& ItemCache() const override;                 \
                                                                      \
   public:
// Numbers start at zero and flags at false, so a field the sender never sets still travels with a
// definite value.
#define NETWORK_BODY_INT(name) int32_t name = 0;
#define NETWORK_BODY_INT64(name) int64_t name = 0;
#define NETWORK_BODY_FLOAT(name) float name = 0.0f;
#define NETWORK_BODY_BOOL(name) bool name = false;
#define NETWORK_BODY_VEC(name) Vector3 name;
#define NETWORK_BODY_TIME(name) int32_t name = 0;
#define NETWORK_BODY_BYTE_ENUM(name) uint8_t name = 0;
#define NETWORK_BODY_STR(name) RString name;
#define NETWORK_BODY_LOC(name) NetworkLocalizedString name;
#define NETWORK_BODY_BYTES(name) NetworkRawData name;
#define NETWORK_BODY_INTS(name) NetworkIntArray name;
#define NETWORK_BODY_FLOATS(name) NetworkFloatArray name;
#define NETWORK_BODY_STRS(name) NetworkStringArray name;
#define NETWORK_BODY_LOCS(name) NetworkLocalizedStringArray name;
#define NETWORK_BODY_AMMO(name) NetworkTransferAmmoInfoArray name;
#define NETWORK_BODY_SENTENCE(name) NetworkSentence name;
#define NETWORK_BODY_REF(name, Kind) NetworkTrackerRef name;
#define NETWORK_BODY_HELD_REF(name, Kind) NetworkHeldLink name;
#define NETWORK_BODY_REFS(name) AutoArray<Ref<NetworkObject>> name;
#define NETWORK_BODY_NESTED_RECORD(name) NetworkNestedRecord name;
// The list creates its own elements, so Body must be a class with a default constructor that is
// already declared when this row is expanded.
#define NETWORK_BODY_NESTED_ARRAY(name, Body) NetworkBodyList<Body> name;
// One item in the message has three buffers in the body; the visit picks one by version, level and
// direction. A row named key, for example, declares keyA, keyB and keyC.
#define NETWORK_BODY_SIGNATURE(name) \
  NetworkRawData name##A;            \
  NetworkRawData name##B;            \
  NetworkRawData name##C;
#define NETWORK_BODY_END() \
  }                        \
  ;

#include "network/messages/network_bodies.inc"
#include "network/messages/network_bodies_end.inc"

// The mission header the client keeps; it moves the same items.
class MissionHeader : public MissionHeaderMessage {};

// A view over a key record: its name and content, owned by the caller.
class AcceptedKeyMessage final : public NetworkBody {
 public:
  static constexpr int32_t kType = 107;
  // Nothing is copied: both variables must outlive this object, and a receive changes them
  // directly, possibly only the name if the content then fails.
  AcceptedKeyMessage(RString& name, NetworkRawData& content) : name_(name), content_(content) {}
  int32_t GetNMType(int32_t) const override { return kType; }
  const char* BodyName() const override { return "AcceptedKeyMessage"; }
  void VisitFields(NetworkBodyFieldVisitor& visitor) override;

 protected:
  NetworkBodyItemCache& ItemCache() const override;

 private:
  RString& name_;
  NetworkRawData& content_;
};

// A view over a list of file names owned by the caller.
class AdditionalSignedFilesMessage final : public NetworkBody {
 public:
  static constexpr int32_t kType = 108;
  // The list must outlive this object. Sending reads it at transfer time, so changes made after
  // construction are still sent.
  explicit AdditionalSignedFilesMessage(NetworkStringArray& list) : list_(list) {}
  int32_t GetNMType(int32_t) const override { return kType; }
  const char* BodyName() const override { return "AdditionalSignedFilesMessage"; }
  void VisitFields(NetworkBodyFieldVisitor& visitor) override;

 protected:
  NetworkBodyItemCache& ItemCache() const override;

 private:
  NetworkStringArray& list_;
};
