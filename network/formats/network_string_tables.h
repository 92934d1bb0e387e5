#pragma once
// The two string tables that let a string item travel as a small number:
// the frequent strings (compression Compact) and the melee action names
// (compression ActionNames). An id on the wire is the table index + 1, so
// both ends must hold the same names in the same order; the names are
// generated into network_string_tables.inc.
//
// Lookups are exact, letter case included: "fileName" and "filename" are
// two entries. The tables are built on first use and never change, so
// reading them needs no lock.

#include <cstddef>

#include "core/dyn_enum.h"

inline constexpr int kNetworkFrequentStringCount = 1216;
inline constexpr int kNetworkActionNameCount = 8;

const DynEnum& NetworkFrequentStrings();
const DynEnum& NetworkActionNames();

// False when the frequent strings surely hold no text of that length, first
// and last character: most texts that are not in the table (variable
// names, player texts) are told so without hashing them. True says only
// that the table must be asked.
bool NetworkFrequentStringsMayHold(const char* text, size_t length);
