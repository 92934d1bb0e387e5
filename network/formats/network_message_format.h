#pragma once
// The format of one message type: its items in wire order, each with a
// name, a data type, a compression method, a default and the index of the
// record field it is bound to; the number of items that take part in the
// change mask; and, per item, the error settings that the server's update
// error computation reads.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/strings/rstring.h"
#include "network/formats/network_format_value.h"
#include "network/formats/network_simple_object.h"

struct NetworkMessageFormatItem {
  RString name;
  // Data type, compression, diff flag and default.
  NetworkFormatValue value;
  // Index of the bound record field; kUnbound while none is.
  int32_t offset = kUnbound;

  static constexpr int32_t kUnbound = -1;
};

struct NetworkFormatError {
  int32_t kind = 0;
  float coefficient = 0.0f;
};

class NetworkMessageFormatBase : public NetworkSimpleObject {
 public:
  NetworkMessageFormatBase() = default;

  // A whole format travels in a type-1 record, whatever the update class.
  int32_t GetNMType(int32_t) const override { return 1; }
  // Copies the format into the context's type-1 record or, receiving,
  // replaces its items with the record's. Receiving refuses a format that
  // the registration filled unless the context explicitly allows it.
  int32_t TransferMsg(NetworkMessageContext& context) override;

  // Appends an item without default storage, unbound; the diff flag is
  // false for error kind 0 and for kind 3 on Message and OptionalMessage,
  // true otherwise. The description is not kept. Returns the item's index.
  int AddItem(const char* name, NetworkDataType type, NetworkCompression compression,
              const char* description, int32_t errorKind, float errorCoefficient);
  // AddItem, then the default allocated and set.
  int AddStringItem(const char* name, NetworkDataType type, NetworkCompression compression,
                    const char* defaultValue, const char* description, int32_t errorKind = 0,
                    float errorCoefficient = 0.0f);
  int AddMatrixItem(const char* name, NetworkDataType type, NetworkCompression compression,
                    const Matrix3& defaultValue, const char* description, int32_t errorKind = 0,
                    float errorCoefficient = 0.0f);
  int AddQuaternionItem(const char* name, NetworkCompression compression,
                        const Quaternion& defaultValue, const char* description,
                        int32_t errorKind = 0, float errorCoefficient = 0.0f);
  int AddLocalizedStringItem(const char* name, NetworkCompression compression,
                             const NetworkLocalizedString& defaultValue, const char* description,
                             int32_t errorKind = 0, float errorCoefficient = 0.0f);
  int AddSentenceItem(const char* name, NetworkCompression compression,
                      const NetworkSentence& defaultValue, const char* description,
                      int32_t errorKind = 0, float errorCoefficient = 0.0f);
  int AddVariablesItem(const char* name, NetworkCompression compression,
                       const NetworkVariables& defaultValue, const char* description,
                       int32_t errorKind = 0, float errorCoefficient = 0.0f);

  // Binds the first item whose name equals this one, ASCII case ignored; an
  // unmatched name changes nothing.
  void SetItemOffset(const char* name, int32_t offset);

  // Empties the items and the error table; the diff count becomes 0.
  void Clear();

  int NItems() const { return items_.Size(); }
  const NetworkMessageFormatItem& Item(int index) const { return items_[index]; }
  NetworkMessageFormatItem& Item(int index) { return items_[index]; }
  int32_t DiffCount() const { return diffCount_; }
  // A change mask holds at most this many bits.
  static constexpr int32_t kMaxDiffItems = 64;
  // Whether a builder marked more items for differences than a mask holds.
  bool HasTooManyDiffItems() const { return tooManyDiffItems_; }

  // Whether the registration filled this format.
  bool IsRegistered() const { return registered_; }
  void MarkRegistered(bool registered = true) { registered_ = registered; }

 protected:
  virtual void AppendError(const NetworkFormatError& error) {}
  virtual void ClearErrors() {}
  // Gives the error table one entry per item; new entries are kind 0,
  // coefficient 0.
  virtual void ResizeErrors(int count) {}

 private:
  friend class NetworkMessageContext;
  // Replaces the items (a received format description), recounts the diff
  // flags and resizes the error table to match.
  void ReplaceItems(AutoArray<NetworkMessageFormatItem>&& items);

  int AddItemWithDefault(const char* name, NetworkDataType type, NetworkCompression compression,
                         int32_t errorKind, float errorCoefficient);

  AutoArray<NetworkMessageFormatItem> items_;
  int32_t diffCount_ = 0;
  bool tooManyDiffItems_ = false;
  bool registered_ = false;
};

class NetworkMessageFormat : public NetworkMessageFormatBase {
 public:
  const AutoArray<NetworkFormatError>& Errors() const { return errors_; }

 protected:
  void AppendError(const NetworkFormatError& error) override { errors_.Add(error); }
  void ClearErrors() override { errors_.Clear(); }
  void ResizeErrors(int count) override;

 private:
  AutoArray<NetworkFormatError> errors_;
};
