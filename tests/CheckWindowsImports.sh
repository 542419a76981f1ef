#!/bin/sh
# The release check's import check on two tiny programs: one that calls narrow ODBC
# functions beside wide ones is refused with those named, one with the wide calls alone passes.
# usage: CheckWindowsImports.sh MINGW_GCC CHECK_WINDOWS_IMPORTS
set -eu
cc=$1 check=$2
cat > narrow.c <<'C'
#include <windows.h>
#include <sql.h>
#include <sqlext.h>
int main(void) {
  SQLPrepareW(0, 0, 0);
  SQLExecute(0);
  SQLPrepare(0, 0, 0);
  SQLColAttribute(0, 1, SQL_DESC_BASE_TABLE_NAME, 0, 0, 0, 0);
  return 0;
}
C
sed -e 's/SQLPrepare(/SQLPrepareW(/' -e 's/SQLColAttribute(/SQLColAttributeW(/' narrow.c > wide.c
"$cc" narrow.c -o narrow.exe -lodbc32
"$cc" wide.c -o wide.exe -lodbc32
if said=$("$check" narrow.exe); then echo "narrow.exe passed"; exit 1; fi
[ "$said" = "narrow.exe calls narrow ODBC functions, whose texts Windows reads in the PC's code page: SQLColAttribute SQLPrepare " ] ||
  { echo "unexpected: $said"; exit 1; }
"$check" wide.exe
