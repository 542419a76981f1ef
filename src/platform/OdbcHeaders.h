#pragma once

// The ODBC API. Windows' headers need <windows.h> first; unixODBC's stand alone.
#ifdef _WIN32
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>
