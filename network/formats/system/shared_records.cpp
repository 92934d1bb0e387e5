/*
 * Gives the shared text-list record its format of one empty string array, bound to position 0;
 * types using the record differ only in their number.
 */
#include "network/formats/system/shared_records.h"

#include "network/formats/system/system_format_builder.h"

NetworkMessageFormat& NetworkTextListRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Empty("list", NetworkDataType::StringArray).Format();
}

void NetworkTextListRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"list"});
}

void* NetworkTextListRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&list});
  return kFields.At(this, index);
}
