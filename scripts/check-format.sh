#!/usr/bin/env bash
# Checks that C++ follows .clang-format and TypeScript follows the front end's Prettier settings.
# Usage: scripts/check-format.sh [--fix]   (--fix rewrites the files instead of listing them)
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
if [ "${1:-}" = "--fix" ]; then fix=true; fi

# Generated tables keep the generator's layout.
mapfile -t cxx < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c' |
  grep -v -e 'unicode_alnum_table\.cpp$' -e 'invisible_table\.cpp$')

ui=src/tallora-app/ui
ts_globs=('src/**/*.ts' 'tests/**/*.ts' 'page-tests/**/*.ts' 'vite/**/*.ts' '*.ts' '../../../bench/pages/*.ts')

if $fix; then
  clang-format -i "${cxx[@]}"
  (cd "$ui" && npx --no-install prettier --log-level warn --write "${ts_globs[@]}")
  exit 0
fi

status=0
if ! clang-format --dry-run --Werror "${cxx[@]}" 2>/tmp/tallora-clang-format.$$; then
  echo "C++ files not in .clang-format's layout (scripts/check-format.sh --fix rewrites them):" >&2
  grep -o '^[^:]*:' /tmp/tallora-clang-format.$$ | sort -u | tr -d ':' >&2
  status=1
fi
rm -f /tmp/tallora-clang-format.$$
if ! (cd "$ui" && npx --no-install prettier --check --log-level warn "${ts_globs[@]}"); then
  echo "TypeScript files not in Prettier's layout (scripts/check-format.sh --fix rewrites them)." >&2
  status=1
fi
exit $status
