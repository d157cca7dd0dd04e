#!/bin/sh
# Runs a test program under its own X server (Xvfb, Mesa software rendering). Exit 77 (skipped)
# with a clear message when no X server can be started; otherwise the program's exit code.
prog="$1"
shift
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (make deps installs it); the window tests did not run"
  exit 77
fi
# A free display number, then the server; wait until it answers.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
i=0
while [ ! -e "/tmp/.X11-unix/X$n" ]; do
  if ! kill -0 "$xpid" 2>/dev/null || [ "$i" -ge 100 ]; then
    kill "$xpid" 2>/dev/null
    echo "SKIPPED: the X server (Xvfb :$n) could not be started; the window tests did not run"
    exit 77
  fi
  i=$((i + 1))
  sleep 0.1
done
DISPLAY=":$n" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$prog" "$@"
code=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $code
