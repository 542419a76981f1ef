#pragma once

#include <cstddef>
#include <string>

#include "JetDatabase.h"

// Texts of `count` characters that do not repeat in short cycles, so that pieces put
// together in the wrong order show.
std::string AsciiText(std::size_t count);
std::string ChineseText(std::size_t count);
// Alternates ASCII and Chinese characters in runs of varying length.
std::string MixedText(std::size_t count);

// A database with one table per interesting case: every type, NULL next to empty text,
// Chinese and mixed text, memos from 10 to 100,000 characters, extreme numbers, currencies
// and dates, numerics, Chinese names, a table without rows, one with 255 columns and one
// with 5,000 rows.
zv::mdbgen::JetDatabase InterestingDatabase();

// Jet 3 databases: in code page 1252, every type but Numeric with German and French texts,
// memos in all three storage forms and rows longer than 256 bytes; in code page 936, Chinese
// table and column names and texts.
zv::mdbgen::JetDatabase Jet3Database();
zv::mdbgen::JetDatabase Jet3ChineseDatabase();
