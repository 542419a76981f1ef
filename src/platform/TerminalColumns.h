#pragma once

namespace zv {

// The width in columns of the terminal standard output writes to; 0 when it writes to a
// file, a pipe or a console that cannot draw a live line.
int TerminalColumns();

}  // namespace zv
