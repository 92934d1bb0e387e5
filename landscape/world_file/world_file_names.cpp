/*
 * Reads names one byte at a time, checking the data left first, and writes them as one block.
 */
#include "landscape/world_file/world_file_names.h"

#include "banks/serialize_bin_stream.h"

bool ReadWorldFileName(SerializeBinStream& stream, bool endsAtFF, int maxLength, std::string& name) {
  name.clear();
  for (;;) {
    if (!stream.CountFits(1, 1)) return false;
    uint8_t byte = 0;
    stream.Transfer(byte);
    if (byte == 0 || (endsAtFF && byte == 0xFF)) return true;
    // Tested after the end byte, so a name of exactly maxLength bytes still passes.
    if (static_cast<int>(name.size()) >= maxLength) return false;
    name.push_back(static_cast<char>(byte));
  }
}

void WriteWorldFileName(SerializeBinStream& stream, const std::string& name) {
  // The extra byte is the zero that ends c_str().
  stream.TransferBinary(const_cast<char*>(name.c_str()), static_cast<int32_t>(name.size() + 1));
}
