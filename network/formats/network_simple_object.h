#pragma once
// Objects that travel in messages, and the context in which one is copied
// into a message record (sending) or out of one (receiving).

#include <cstdint>

class NetworkComponent;
class NetworkMessage;
class NetworkMessageFormatBase;
struct NetworkMessageFormatItem;
class NetworkMessageMsgFormatItem;

// Results of a transfer: 0 and 1 are success; anything above 1 is an error
// that stops the transfer of an array.
inline constexpr int32_t kNetworkTransferOk = 0;
inline constexpr int32_t kNetworkTransferBadRecord = 2;
inline constexpr int32_t kNetworkTransferRefused = 3;

enum class NetworkTransferDirection : bool { RecordToObject = false, ObjectToRecord = true };

// Whether a transfer into a format may replace one that the registration
// filled. Formats received from a remote peer must never replace the
// server's own formats, so nothing in the codec passes Yes.
enum class ReplaceRegisteredFormat : bool { No = false, Yes = true };

class NetworkMessageContext {
 public:
  NetworkMessageContext(NetworkMessage* record, NetworkComponent* component, int32_t messageClass,
                        NetworkTransferDirection direction,
                        ReplaceRegisteredFormat replace = ReplaceRegisteredFormat::No)
      : record_(record),
        component_(component),
        messageClass_(messageClass),
        direction_(direction),
        replace_(replace) {}

  NetworkMessage* Record() const { return record_; }
  // The network manager's component; null while there is none.
  NetworkComponent* Component() const { return component_; }
  int32_t MessageClass() const { return messageClass_; }
  bool IsSending() const { return direction_ == NetworkTransferDirection::ObjectToRecord; }
  bool MayReplaceRegisteredFormat() const { return replace_ == ReplaceRegisteredFormat::Yes; }
  // Bit 0 of the flags of the update send being filled; nested contexts
  // copy it.
  bool IsGuaranteed() const { return guaranteed_; }
  void SetGuaranteed(bool guaranteed) { guaranteed_ = guaranteed; }

  // A whole format against a type-1 record. Sending fills the record's
  // items (its index is left alone); receiving replaces the format's items
  // with the record's, all or nothing, and recounts the diff flags.
  int32_t TransferFormatItems(NetworkMessageFormatBase& format) const;
  // One format item against a type-0 record.
  int32_t TransferFormatItem(NetworkMessageFormatItem& item,
                             NetworkMessageMsgFormatItem& record) const;

 private:
  NetworkMessage* record_;
  NetworkComponent* component_;
  int32_t messageClass_;
  NetworkTransferDirection direction_;
  ReplaceRegisteredFormat replace_;
  bool guaranteed_ = false;
};

class NetworkSimpleObject {
 public:
  NetworkSimpleObject() = default;
  NetworkSimpleObject(const NetworkSimpleObject&) = delete;
  NetworkSimpleObject& operator=(const NetworkSimpleObject&) = delete;
  virtual ~NetworkSimpleObject() = default;

  // The message type that carries this object for the given update class.
  virtual int32_t GetNMType(int32_t updateClass) const = 0;
  // Copies the object into the context's record or out of it.
  virtual int32_t TransferMsg(NetworkMessageContext& context) = 0;
  // The network time the object was last transferred at; 0 while unknown.
  virtual int32_t GetNetworkTime() const { return 0; }
};
