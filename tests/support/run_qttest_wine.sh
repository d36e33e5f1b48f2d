#!/bin/sh
# Runs a Qt Test program under Wine: run_qttest_wine.sh PROGRAM.exe [ARGUMENTS...]
# A Qt Test program without a console (as under Wine) logs to the debugger, not to standard output: its log
# goes to a file beside it, shown when it ends; the status is the program's.
exe=$1
shift
log="$(basename "$exe" .exe).log"
rm -f "$log"
wine "$exe" -o "$log,txt" "$@"
status=$?
[ -f "$log" ] && cat "$log"
exit $status
