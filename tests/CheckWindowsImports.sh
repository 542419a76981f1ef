#!/bin/sh
# The release check's import check on tiny programs: one that calls narrow ODBC functions
# beside wide ones is refused with those named, one with the wide calls alone passes; against a
# list of imports, a program passes while each import is listed with a client up to Windows 7,
# and is refused for an import the list lacks or one that came after Windows 7.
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

# Every import of wide.exe listed as Windows XP's; then one of them as Windows 8's; then one left out.
/usr/bin/python3 - wide.exe > imports.txt <<'PYTHON'
import sys, pefile
pe = pefile.PE(sys.argv[1])
for entry in pe.DIRECTORY_ENTRY_IMPORT:
    for symbol in entry.imports:
        print(entry.dll.decode().lower(), symbol.name.decode(), "Windows XP")
PYTHON
grep -q '^odbc32.dll SQLExecute Windows XP$' imports.txt || { echo "no SQLExecute among the imports"; exit 1; }
"$check" wide.exe imports.txt
sed 's/^odbc32.dll SQLExecute Windows XP$/odbc32.dll SQLExecute Windows 8/' imports.txt > newer.txt
if said=$("$check" wide.exe newer.txt); then echo "an import newer than Windows 7 passed"; exit 1; fi
[ "$said" = "wide.exe imports what Windows 7 SP1 lacks: odbc32.dll SQLExecute (Windows 8)" ] || { echo "unexpected: $said"; exit 1; }
grep -v '^odbc32.dll SQLExecute ' imports.txt > fewer.txt
if said=$("$check" wide.exe fewer.txt); then echo "an unlisted import passed"; exit 1; fi
[ "$said" = "wide.exe imports what fewer.txt does not list (add each with its first Windows client): odbc32.dll SQLExecute" ] ||
  { echo "unexpected: $said"; exit 1; }
