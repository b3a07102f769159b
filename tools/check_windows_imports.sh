#!/usr/bin/env bash
# Checks what a zolt.exe imports: only DLLs that come with Windows, and from
# them only functions that Windows 7 has (tools/windows_imports.txt lists
# each one, checked against the "Minimum supported client" of Microsoft's
# documentation). A new import fails the check until it has been looked up
# and added to the list: one that Windows 7 lacks would stop zolt.exe from
# starting there at all.
#
# Usage: check_windows_imports.sh ZOLT.EXE OBJDUMP
set -euo pipefail
exe=$1 objdump=$2
allowed=$(dirname "$0")/windows_imports.txt
system_dlls='^(kernel32|user32|advapi32|shell32|msvcrt|ntdll)\.dll$'

# "dll function" for every import, from objdump's import tables.
imports=$("$objdump" -p "$exe" | awk '
  /^[ \t]*DLL Name: / { dll = tolower($3); next }
  /^[ \t]*vma: *Hint/ { listing = 1; next }
  listing && NF == 0 { listing = 0; next }
  listing && dll != "" && NF >= 3 { print dll, $3 }' | sort -u)
[ -n "$imports" ] || { echo "$exe: no import table found" >&2; exit 1; }

extra=$(awk '{print $1}' <<<"$imports" | sort -u | grep -Ev "$system_dlls" || true)
if [ -n "$extra" ]; then
  echo "$exe needs DLLs that Windows does not have: $extra" >&2
  exit 1
fi
unknown=$(grep -v '^#' "$allowed" | sort -u | comm -23 <(echo "$imports") - || true)
if [ -n "$unknown" ]; then
  echo "$exe imports functions not checked for Windows 7 (look each up, then add it to $allowed):" >&2
  echo "$unknown" >&2
  exit 1
fi
