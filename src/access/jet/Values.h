#pragma once

#include <cstddef>
#include <string>

#include "access/jet/Header.h"
#include "toolkit/Value.h"

// How the cells of an Access file become values of the record-set layer.
namespace zv::jet {

// The column as the record-set layer knows it; `storedSize` is the definition's length in
// bytes.
ColumnInfo DescribeColumn(const std::string& name, int typeCode, int storedSize, bool unicode, const std::string& table);

// Jet 4 text: UTF-16LE, or after the marker FF FE "compressed": one byte per character,
// with a zero byte switching between one and two bytes per character.
std::string DecodeJet4Text(const unsigned char* p, std::size_t size);
// Jet 3 text, 8-bit in the code page the file's header names. The 2.3 product wrote
// Chinese in code page 936, also into files whose header names no code page known here.
std::string DecodeJet3Text(const unsigned char* p, std::size_t size, unsigned codePage);
// A text or name of the file whose header this is.
std::string DecodeText(const unsigned char* p, std::size_t size, const Header& header);

// A NaN or an infinity has no place in the 3.0 columns; it comes across as a bad value.
Value Real(double value);
// A Single as the decimal it was typed as (0.1, not 0.100000001490116).
Value ShortestDouble(float value);
// A date outside Access's own range comes across as a bad value, its days as stored.
Value OleDate(double days);
// A Jet 4 decimal (a sign byte, then a 96-bit magnitude in four 32-bit words, the most
// significant first) as its digits with `scale` of them after the point.
std::string NumericText(const unsigned char* p, int scale);

}  // namespace zv::jet
