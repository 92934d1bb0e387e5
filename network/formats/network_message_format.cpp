/*
 * Builds and edits the item list of a message format while keeping three things in step: the
 * items, the count of those that take part in the change mask, and the error table. The typed
 * builders go through AddItemWithDefault to AddItem, then write the default into the storage
 * allocated for it. SetItemOffset binds items that already exist, so it must follow the builders.
 * ReplaceItems swaps in a whole list and derives the count anew; the error table lives in the
 * derived class and is reached through virtual calls.
 */
#include "network/formats/network_message_format.h"

#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// Decides whether an item takes part in the change mask. Kind 3 is NetworkErrorKind::Magnitude; a
// nested message stays out under that kind but takes part under any other nonzero one.
bool DiffFlagOf(NetworkDataType type, int32_t errorKind) {
  if (errorKind == 0) return false;
  if (errorKind == 3 &&
      (type == NetworkDataType::Message || type == NetworkDataType::OptionalMessage))
    return false;
  return true;
}

}  // namespace

int NetworkMessageFormatBase::AddItem(const char* name, NetworkDataType type,
                                      NetworkCompression compression, const char* /*description*/,
                                      int32_t errorKind, float errorCoefficient) {
  NetworkMessageFormatItem item;
  item.name = name;
  bool diff = DiffFlagOf(type, errorKind);
  // Tested before counting: with 63 items marked the next still fits and makes 64, and the one
  // after it is refused.
  if (diff && diffCount_ >= kMaxDiffItems) {
    // A change mask holds 64 bits; the item stays (its index is the
    // caller's) but the format is marked broken and must not be registered.
    ErrF("Format item %s: more than %d items take part in differences", name, kMaxDiffItems);
    tooManyDiffItems_ = true;
    diff = false;
  }
  item.value.Set(type, compression, diff);
  if (diff) ++diffCount_;
  // Appended for every item, even one of kind 0 or one refused a place in the mask, because the
  // error table is read by item index.
  AppendError({errorKind, errorCoefficient});
  return items_.Add(std::move(item));
}

// Allocates after the item is in the list, so the storage belongs to the stored item, and the
// returned index leads the caller to it.
int NetworkMessageFormatBase::AddItemWithDefault(const char* name, NetworkDataType type,
                                                 NetworkCompression compression, int32_t errorKind,
                                                 float errorCoefficient) {
  const int index = AddItem(name, type, compression, "", errorKind, errorCoefficient);
  items_[index].value.Allocate();
  return index;
}

int NetworkMessageFormatBase::AddStringItem(const char* name, NetworkDataType type,
                                            NetworkCompression compression,
                                            const char* defaultValue, const char*,
                                            int32_t errorKind, float errorCoefficient) {
  const int index = AddItemWithDefault(name, type, compression, errorKind, errorCoefficient);
  // The caller chooses the data type here, so the storage is tested before the default is written.
  // The builders from AddQuaternionItem on fix the type themselves.
  if (RString* const text = items_[index].value.GetString()) *text = defaultValue;
  return index;
}

int NetworkMessageFormatBase::AddMatrixItem(const char* name, NetworkDataType type,
                                            NetworkCompression compression,
                                            const Matrix3& defaultValue, const char*,
                                            int32_t errorKind, float errorCoefficient) {
  const int index = AddItemWithDefault(name, type, compression, errorKind, errorCoefficient);
  if (auto* const matrix = static_cast<Matrix3*>(items_[index].value.Storage()))
    *matrix = defaultValue;
  return index;
}

int NetworkMessageFormatBase::AddQuaternionItem(const char* name, NetworkCompression compression,
                                                const Quaternion& defaultValue, const char*,
                                                int32_t errorKind, float errorCoefficient) {
  const int index = AddItemWithDefault(name, NetworkDataType::Quaternion, compression, errorKind,
                                       errorCoefficient);
  *items_[index].value.GetQuaternion() = defaultValue;
  return index;
}

int NetworkMessageFormatBase::AddLocalizedStringItem(const char* name,
                                                     NetworkCompression compression,
                                                     const NetworkLocalizedString& defaultValue,
                                                     const char*, int32_t errorKind,
                                                     float errorCoefficient) {
  const int index = AddItemWithDefault(name, NetworkDataType::LocalizedString, compression,
                                       errorKind, errorCoefficient);
  *items_[index].value.GetLocalizedString() = defaultValue;
  return index;
}

int NetworkMessageFormatBase::AddSentenceItem(const char* name, NetworkCompression compression,
                                              const NetworkSentence& defaultValue, const char*,
                                              int32_t errorKind, float errorCoefficient) {
  const int index =
      AddItemWithDefault(name, NetworkDataType::Sentence, compression, errorKind, errorCoefficient);
  *items_[index].value.GetSentence() = defaultValue;
  return index;
}

int NetworkMessageFormatBase::AddVariablesItem(const char* name, NetworkCompression compression,
                                               const NetworkVariables& defaultValue, const char*,
                                               int32_t errorKind, float errorCoefficient) {
  const int index = AddItemWithDefault(name, NetworkDataType::Variables, compression, errorKind,
                                       errorCoefficient);
  *items_[index].value.GetVariables() = defaultValue;
  return index;
}

// Stops at the first match, so of two items with the same name the later one stays unbound. An
// offset of kUnbound undoes a binding.
void NetworkMessageFormatBase::SetItemOffset(const char* name, int32_t offset) {
  if (name == nullptr) return;
  for (NetworkMessageFormatItem& item : items_) {
    if (StrICmp(item.name.CStr(), name) == 0) {
      item.offset = offset;
      return;
    }
  }
}

// Items and error table are emptied together, since a leftover error entry would shift the pairing
// for items added later. The registered mark is left as it was.
void NetworkMessageFormatBase::Clear() {
  items_.Clear();
  diffCount_ = 0;
  tooManyDiffItems_ = false;
  ClearErrors();
}

// Takes over the list and rebuilds the count from the items' own diff flags. Of 70 marked items
// the first 64 keep their flag, the other 6 lose it, and the format is marked as having too many.
void NetworkMessageFormatBase::ReplaceItems(AutoArray<NetworkMessageFormatItem>&& items) {
  items_ = std::move(items);
  diffCount_ = 0;
  tooManyDiffItems_ = false;
  for (NetworkMessageFormatItem& item : items_) {
    if (!item.value.Diff()) continue;
    // A described format may not mark more items than a mask holds either.
    if (diffCount_ >= kMaxDiffItems) {
      // Clearing the flag keeps the number of flagged items equal to diffCount_.
      item.value.SetDiff(false);
      tooManyDiffItems_ = true;
      continue;
    }
    ++diffCount_;
  }
  // The items carry no error settings, so entries already in the table stay with their position,
  // not with a name. Added entries are of kind 0 and weigh nothing.
  ResizeErrors(items_.Size());
}

// The context does the work in both directions; as a friend it can reach ReplaceItems, which is
// private.
int32_t NetworkMessageFormatBase::TransferMsg(NetworkMessageContext& context) {
  return context.TransferFormatItems(*this);
}

void NetworkMessageFormat::ResizeErrors(int count) {
  const int kept = errors_.Size();
  errors_.Resize(count);
  // Sets the added entries explicitly: growing from 2 to 5 writes entries 2, 3 and 4. When the
  // table shrinks or keeps its size the loop does not run.
  for (int i = kept; i < count; ++i) errors_[i] = NetworkFormatError();
}
