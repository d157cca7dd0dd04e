#!/bin/sh
# The sources keep the repository's layout (.clang-format): every C++ file under src, apps, tests
# and bench must come out of clang-format unchanged. `make format` puts them right.
set -eu
cd "$1"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "SKIPPED: clang-format is not installed (make deps installs it)"
  exit 77
fi
files=$(find src apps tests bench \( -name '*.h' -o -name '*.cpp' \) | sort)
# --dry-run reports each change as a warning; -Werror turns them into a failure.
if ! clang-format --dry-run -Werror $files; then
  echo "FAIL: the files above are not laid out as .clang-format says; run make format"
  exit 1
fi
echo "format: $(echo "$files" | wc -l) files laid out as .clang-format says"
