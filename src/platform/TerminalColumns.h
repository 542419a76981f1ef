#pragma once

namespace zv {

// The width in columns of the terminal standard output writes to; 0 when it writes to a
// file or a pipe.
int TerminalColumns();

}  // namespace zv
