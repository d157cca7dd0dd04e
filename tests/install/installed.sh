#!/bin/sh
# The installed game, as `cmake --install` lays it out in a fresh temporary prefix:
#   installed.sh BUILD SOURCE files      lists the installed files and checks the layout
#   installed.sh BUILD SOURCE desktop    desktop-file-validate on the desktop entry
#   installed.sh BUILD SOURCE appstream  appstreamcli validate on the AppStream metadata
#   installed.sh BUILD SOURCE manual     man --warnings on the page, and the page says what --help says
#   installed.sh BUILD SOURCE run        check and scenarios from the prefix with the source tree
#                                        out of reach, also after moving the prefix
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
step="$3"
id=org.streetline.Streetline

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"

fail() {
  echo "FAIL: $*"
  exit 1
}
need() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (make deps installs $2)"
}

case "$step" in
files)
  echo "installed into $prefix:"
  (cd "$prefix" && find . -type f | sort | sed 's|^\./|  |')
  for f in bin/streetline share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/man/man6/streetline.6 share/icons/hicolor/scalable/apps/$id.svg \
    share/doc/streetline/README.md share/streetline/scenes.yaml share/streetline/assets.yaml \
    share/streetline/demo/mission_run.yaml; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
  done
  [ -x "$prefix/bin/streetline" ] || fail "bin/streetline is not executable"
  for size in 16 22 24 32 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # The PNG header's width and height (bytes 16 to 23, big-endian).
    dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $2 * 65536 + $3 * 256 + $4 "x" $6 * 65536 + $7 * 256 + $8}')
    [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
  done
  # Every content file, byte for byte, every synthesised clip and every generated model.
  (cd "$source/content" && find . -type f) | while read -r f; do
    cmp -s "$source/content/$f" "$prefix/share/streetline/$f" || fail "content file $f differs or is missing"
  done
  if [ -d "$build/audio" ]; then
    for wav in "$build"/audio/*.wav; do
      cmp -s "$wav" "$prefix/share/streetline/audio/$(basename "$wav")" || fail "clip $(basename "$wav") is not installed"
    done
  fi
  # Every generated model (the headless game reads them too).
  ls "$build"/models/*.glb >/dev/null 2>&1 || fail "no generated models in $build/models"
  for glb in "$build"/models/*.glb; do
    cmp -s "$glb" "$prefix/share/streetline/models/$(basename "$glb")" || fail "model $(basename "$glb") is not installed"
  done
  for shot in "$source"/docs/screenshots/*.png; do
    [ -f "$prefix/share/doc/streetline/screenshots/$(basename "$shot")" ] || fail "screenshot $(basename "$shot") is not installed"
  done
  # Nothing of the build or the source tree besides.
  extra=$(cd "$prefix" && find . -type f | grep -v -e '^\./bin/streetline$' -e '^\./share/streetline/' \
    -e '^\./share/applications/' -e '^\./share/metainfo/' -e '^\./share/man/man6/' \
    -e '^\./share/icons/hicolor/' -e '^\./share/doc/streetline/' || true)
  [ -z "$extra" ] || fail "unexpected files installed: $extra"
  echo "ok: $(cd "$prefix" && find . -type f | wc -l) files"
  ;;
desktop)
  need desktop-file-validate desktop-file-utils
  desktop-file-validate "$prefix/share/applications/$id.desktop"
  # The entry names the installed icon and command.
  grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the entry's icon is not $id"
  grep -qx "Exec=streetline play" "$prefix/share/applications/$id.desktop" || fail "the entry does not run streetline play"
  echo "ok: desktop-file-validate"
  ;;
appstream)
  need appstreamcli appstream
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
  # The metadata, the desktop entry and the icons together, as a software centre reads them.
  appstreamcli validate-tree --no-net "$prefix"
  for shot in "$source"/docs/screenshots/*.png; do
    grep -q "/$(basename "$shot")</image>" "$prefix/share/metainfo/$id.metainfo.xml" ||
      fail "the metadata shows no $(basename "$shot")"
  done
  echo "ok: appstreamcli validate"
  ;;
manual)
  need man man-db
  need python3 python3
  page="$prefix/share/man/man6/streetline.6"
  MANWIDTH=100 man --warnings -E ascii -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings.txt"
  if [ -s "$tmp/warnings.txt" ]; then
    cat "$tmp/warnings.txt"
    fail "man --warnings found faults in the page"
  fi
  "$prefix/bin/streetline" --help >"$tmp/help.txt"
  python3 "$source/tests/install/manual_matches_help.py" "$tmp/help.txt" "$tmp/page.txt"
  ;;
run)
  # Away from the source tree: another folder, no STREETLINE_CONTENT, a home of its own.
  mkdir -p "$tmp/elsewhere" "$tmp/home"
  cd "$tmp/elsewhere"
  unset STREETLINE_CONTENT DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME XDG_PICTURES_DIR
  export HOME="$tmp/home"
  play() { "$1/bin/streetline" play --demo "$1/share/streetline/demo/mission_run.yaml"; }
  "$prefix/bin/streetline" --version
  "$prefix/bin/streetline" check >"$tmp/check.txt" || { cat "$tmp/check.txt"; fail "check failed"; }
  tail -1 "$tmp/check.txt"
  all=$(tail -1 "$tmp/check.txt" | cut -d' ' -f1)
  cp "$source/tests/scenarios/flow/mission_run.yaml" "$tmp/elsewhere/"
  "$prefix/bin/streetline" run mission_run.yaml
  play "$prefix" >"$tmp/demo.txt" || { cat "$tmp/demo.txt"; fail "the demo failed"; }
  tail -1 "$tmp/demo.txt"
  # Moved to another prefix, it still finds its content beside itself.
  mv "$prefix" "$tmp/moved"
  prefix="$tmp/moved"
  play "$prefix" >"$tmp/demo.txt" || { cat "$tmp/demo.txt"; fail "the demo failed after moving the prefix"; }
  echo "ok: moved to another prefix: $(tail -1 "$tmp/demo.txt")"
  # In a window too, when an X server can be started: the installed content and clips in use.
  if command -v Xvfb >/dev/null 2>&1; then
    code=0
    sh "$source/tests/desktop/run_xvfb.sh" "$prefix/bin/streetline" play --seconds 2 --save :memory: \
      >"$tmp/window.txt" 2>&1 || code=$?
    if [ "$code" = 77 ]; then
      cat "$tmp/window.txt"
    else
      [ "$code" = 0 ] || { cat "$tmp/window.txt"; fail "the game did not play in a window"; }
      grep -q "^window " "$tmp/window.txt" || { cat "$tmp/window.txt"; fail "no window was opened"; }
      ! grep -q "has no sound file" "$tmp/window.txt" || fail "clips are missing: $(grep 'has no sound file' "$tmp/window.txt")"
      echo "ok: played in a window"
    fi
  fi
  # The order: --content, then STREETLINE_CONTENT, then the installed content.
  mkdir -p "$tmp/one/scenes"
  printf 'scenes:\n  - name: Only\n' >"$tmp/one/scenes.yaml"
  printf 'objects: []\n' >"$tmp/one/scenes/Only.yaml"
  checked() { "$@" | tail -1 | cut -d' ' -f1; }
  [ "$(checked env STREETLINE_CONTENT="$tmp/one" "$prefix/bin/streetline" check)" = 1 ] ||
    fail "STREETLINE_CONTENT does not come before the installed content"
  [ "$(checked env STREETLINE_CONTENT="$tmp/one" "$prefix/bin/streetline" check --content "$prefix/share/streetline")" = "$all" ] ||
    fail "--content does not come before STREETLINE_CONTENT"
  # Without its content it says so and does not fall back on the source tree it was built from.
  mv "$prefix/share/streetline" "$tmp/content-away"
  if "$prefix/bin/streetline" check >"$tmp/check.txt" 2>&1; then
    cat "$tmp/check.txt"
    fail "check passed without the installed content"
  fi
  grep -q "no content folder" "$tmp/check.txt" || { cat "$tmp/check.txt"; fail "the missing content is not told"; }
  # --content and then STREETLINE_CONTENT still point it anywhere.
  "$prefix/bin/streetline" check --content "$tmp/content-away" | tail -1
  STREETLINE_CONTENT="$tmp/content-away" "$prefix/bin/streetline" check | tail -1
  echo "ok: ran from the installed tree"
  ;;
*)
  fail "unknown step $step"
  ;;
esac
