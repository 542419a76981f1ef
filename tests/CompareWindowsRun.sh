#!/bin/sh
# Upgrades the generated sample with the Linux build and, under wine, with the Windows
# build, each into a fresh embedded 3.0 database named in Chinese, and compares the two
# databases table by table, row by row, and the balance of the two reports line by line.
# usage: CompareWindowsRun.sh LINUX_MDBGEN LINUX_ZVUPGRADE WINDOWS_ZVUPGRADE EMULATOR...
set -eu
mdbgen=$1 linux=$2 windows=$3
shift 3
rm -rf linux windows && mkdir linux windows
"$mdbgen" --sample linux/样本23.mdb >/dev/null
cp linux/样本23.mdb windows/样本23.mdb

"$linux" init-target sqlite:linux/目标30.db >/dev/null
"$linux" run --source linux/样本23.mdb --target sqlite:linux/目标30.db >linux/run.txt 2>&1 || {
  cat linux/run.txt; exit 1; }
# The Windows program runs from this folder (drive Z:), its paths relative to it.
"$@" "$windows" init-target 'sqlite:windows\目标30.db' >/dev/null
"$@" "$windows" check --source 'windows\样本23.mdb' >windows/check.txt 2>&1 || { cat windows/check.txt; exit 1; }
"$@" "$windows" run --source 'windows\样本23.mdb' --target 'sqlite:windows\目标30.db' >windows/run.txt 2>&1 || {
  cat windows/run.txt; exit 1; }

# The times the runs stamp their rows with (today's) differ; every other value must not.
today=$(date +%Y-%m-%d)
for side in linux windows; do
  sqlite3 "$side/目标30.db" .dump | sed -E "s/'$today [0-9:.]+'/'(run time)'/g" >"$side/dump.sql"
  # The report's balance and totals, without the line ends Notepad needs.
  cat "$side"/升级报告-*.txt | tr -d '\r' | sed -n '/^二、/,/^四、/p' >"$side/balance.txt"
done
grep -q 相符 linux/balance.txt
diff linux/dump.sql windows/dump.sql >/dev/null || { echo "the 3.0 databases differ:"; diff linux/dump.sql windows/dump.sql | head -40; exit 1; }
diff linux/balance.txt windows/balance.txt || { echo "the reports' balances differ"; exit 1; }
echo "the Windows run wrote what the Linux run wrote: $(grep -c '^INSERT' linux/dump.sql) rows"
