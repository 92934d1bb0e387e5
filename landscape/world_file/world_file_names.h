#pragma once
// The zero-terminated names of the world file.

#include <string>

class SerializeBinStream;

// Reads a name of at most maxLength bytes; texture names also end at 0xFF.
// False when the data ends first or the name is longer.
bool ReadWorldFileName(SerializeBinStream& stream, bool endsAtFF, int maxLength, std::string& name);
void WriteWorldFileName(SerializeBinStream& stream, const std::string& name);
