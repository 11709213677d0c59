#!/usr/bin/env bash
# The Windows build is a 32-bit GUI program that imports the platform's DLLs and carries the
# application manifest (run as the invoking user) as its only resource.
set -euo pipefail
exe=${1:?usage: check_exe.sh tessarok.exe}
fail() { echo "check_exe: $*" >&2; exit 1; }

file "$exe" | grep -q "PE32 executable (GUI) Intel 80386" || fail "not a PE32 i386 GUI program: $(file "$exe")"
imports=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
for dll in d3d9.dll d3dx9_43.dll dinput8.dll user32.dll ole32.dll; do
  grep -qx "$dll" <<<"$imports" || fail "does not import $dll (imports: $(echo $imports))"
done
python3 "$(dirname "$0")/resources.py" "$exe" || fail "resources"
echo "check_exe: ok: $(file -b "$exe"); imports: $(echo $imports)"
