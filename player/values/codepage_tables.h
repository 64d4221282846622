/*
 * Declares byte lookup tables, the first indexed from 0x80 upward.
 */
#pragma once

namespace tavrin::tables {

extern const unsigned char kCp866ToCp1251[128];
extern const unsigned char kLower1251[256];
extern const unsigned char kUpper1251[256];

}  // namespace tavrin::tables
