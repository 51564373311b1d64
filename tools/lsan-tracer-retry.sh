#!/usr/bin/env bash
# Runs a test executable and runs it once more only when LeakSanitizer's own tracer crashed at
# exit after every test had passed ("LeakSanitizer has encountered a fatal error"): that crash is
# the sanitizer's, not the code's. A failing test or a reported leak is never run again.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
   grep -q "^\[  PASSED  \]" "$log" && ! grep -q "^\[  FAILED  \]" "$log"; then
  echo "(LeakSanitizer's tracer crashed after the tests passed: running them once more)"
  "$@"
  exit $?
fi
exit "$status"
