#!/bin/bash
# A tool explains itself: --help prints its usage on stdout and exits 0; a wrong option prints
# the usage on stderr and exits 2.
#   help_test.sh NAME TOOL
set -u
name=$1
tool=$2
fail() { echo "FAIL: $name: $*"; exit 1; }
out=$("$tool" --help 2>/dev/null)
code=$?
[ "$code" = 0 ] || fail "--help exited $code"
[[ "$out" == "usage: $name"* ]] || fail "--help printed: $out"
err=$("$tool" --no-such-option 2>&1 >/dev/null)
code=$?
[ "$code" = 2 ] || fail "a wrong option exited $code"
grep -q "^usage: $name" <<<"$err" || fail "a wrong option printed: $err"
echo ok
