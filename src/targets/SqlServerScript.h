#pragma once

#include <string>

namespace zv {

// A T-SQL script that creates the stand-in 3.0 schema with its preset rows (from the same
// description as the embedded database) and a G_GetSysID procedure with the parameters and
// promise of the embedded one, for trying the tool on a SQL Server without a 3.0 installation.
std::string SqlServerSchemaScript();

}  // namespace zv
