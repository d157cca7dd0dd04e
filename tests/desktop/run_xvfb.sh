#!/bin/sh
# Runs a test program under its own X server (Xvfb, Mesa software rendering). Exit 77 (skipped)
# with a clear message when no X server can be started; otherwise the program's exit code. The
# server picks a free display number itself (-displayfd), so several runs can start side by side.
prog="$1"
shift
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (make deps installs it); the window tests did not run"
  exit 77
fi
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
xpid=$!
# The server writes its display number once it takes connections.
i=0
while ! grep -q '^[0-9][0-9]*$' "$numberFile" 2>/dev/null; do
  if ! kill -0 "$xpid" 2>/dev/null || [ "$i" -ge 100 ]; then
    kill "$xpid" 2>/dev/null
    rm -f "$numberFile"
    echo "SKIPPED: the X server (Xvfb) could not be started; the window tests did not run"
    exit 77
  fi
  i=$((i + 1))
  sleep 0.1
done
n=$(cat "$numberFile")
rm -f "$numberFile"
DISPLAY=":$n" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$prog" "$@"
code=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $code
