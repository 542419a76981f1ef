#!/bin/sh
# Upgrades one 2.3 file twice, into a fresh embedded 3.0 database (sqlite:) and into another
# through the SQLite ODBC driver (odbc:), and compares the two databases' dumps and the two
# reports: what travels in parameter arrays and batches must arrive as the embedded run
# writes it.
# usage: CompareOdbcRun.sh MDBGEN ZVUPGRADE COLLATION_MODULE --sample | --synthetic ORDERS
set -eu
mdbgen=$1 zvupgrade=$2 collation=$3
shift 3
rm -rf embedded odbc && mkdir embedded odbc
"$mdbgen" "$@" source.mdb >/dev/null
for side in embedded odbc; do
  cp source.mdb "$side/source.mdb"
  "$zvupgrade" init-target "sqlite:$side/target.db" >/dev/null
done
"$zvupgrade" run --source embedded/source.mdb --target sqlite:embedded/target.db >embedded/run.txt 2>&1 || {
  cat embedded/run.txt; exit 1; }
"$zvupgrade" run --source odbc/source.mdb \
  --target "odbc:Driver=SQLite3;Database=$PWD/odbc/target.db;LoadExt=$collation" >odbc/run.txt 2>&1 || {
  cat odbc/run.txt; exit 1; }

# The times the runs stamp their rows with (today's) differ, and so do the reports' times,
# paths and the target's name; every other value and figure must not.
today=$(date +%Y-%m-%d)
for side in embedded odbc; do
  sqlite3 "$side/target.db" .dump | sed -E "s/'$today [0-9:.]+'/'(run time)'/g" >"$side/dump.sql"
  cat "$side"/升级报告-*.txt | tr -d '\r' | grep -v -e '^时间：' -e '^2.3数据文件：' -e '^3.0数据库：' -e '^升级报告' |
    sed -E 's/(完毕|已停止)，[0-9]+秒/\1/' >"$side/report.txt"
done
grep -q 相符 embedded/report.txt
diff embedded/dump.sql odbc/dump.sql >/dev/null || {
  echo "the two 3.0 databases differ:"; diff embedded/dump.sql odbc/dump.sql | head -40; exit 1; }
diff embedded/report.txt odbc/report.txt || { echo "the two reports differ"; exit 1; }
echo "the ODBC run wrote what the embedded run wrote: $(grep -c '^INSERT' embedded/dump.sql) rows"
