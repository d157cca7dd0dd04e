#!/bin/sh
# package.sh BUILD: the Debian package, built by CPack from the build folder, installed with dpkg
# into a fresh root of its own (a package database holding only the packages it depends on, taken
# from this machine's), run from there, then removed with every file it brought. Works as root
# and as any other user who owns the build folder: nothing outside it and the temporary root is
# touched (dpkg keeps its log there too).
set -eu
build=$(cd "$1" && pwd)

fail() {
  echo "FAIL: $*"
  exit 1
}
for tool in cpack dpkg dpkg-deb dpkg-query dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (make deps installs dpkg-dev)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/out/*.deb)
echo "built $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Section Installed-Size Depends
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
[ -n "$(dpkg-deb -f "$deb" Installed-Size)" ] || fail "no installed size"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsqlite3-0 libyaml-0-2 fonts-dejavu-core; do
  echo "$depends" | grep -q "\(^\|, \)$lib\( \|,\|$\)" || fail "the package does not depend on $lib"
done

# The fresh root: its database knows only the packages the game depends on.
root="$tmp/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/status"
: >"$admin/available"
for p in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | sort -u); do
  if dpkg-query -s "$p" >"$tmp/stanza" 2>/dev/null; then
    cat "$tmp/stanza" >>"$admin/status"
    echo >>"$admin/status"
    : >"$admin/info/$(dpkg-query -W -f='${binary:Package}' "$p").list"
  fi
done
# dpkg wants ldconfig and friends on the PATH, which an ordinary user's may not have.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
export PATH
dpkg --root="$root" --log="$tmp/dpkg.log" --force-not-root -i "$deb" || fail "dpkg -i failed"

# Every file of the package is in place; the game runs from any folder.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$tmp/files"
while read -r f; do [ -e "$root$f" ] || fail "$f was not installed"; done <"$tmp/files"
echo "installed $(wc -l <"$tmp/files") files"
mkdir -p "$tmp/elsewhere" "$tmp/home"
(
  cd "$tmp/elsewhere"
  unset STREETLINE_CONTENT DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
  export HOME="$tmp/home"
  "$root/usr/bin/streetline" --version
  "$root/usr/bin/streetline" play --demo "$root/usr/share/streetline/demo/mission_run.yaml" >"$tmp/demo.txt" ||
    { cat "$tmp/demo.txt"; fail "the headless mission run failed"; }
  tail -1 "$tmp/demo.txt"
)

dpkg --root="$root" --log="$tmp/dpkg.log" --force-not-root -r streetline || fail "dpkg -r failed"
if dpkg-query --admindir="$admin" -W streetline 2>/dev/null | grep -q .; then
  state=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' streetline)
  [ "$state" = not-installed ] || fail "streetline is still $state"
fi
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after dpkg -r: $left"
[ ! -e "$root/usr" ] || fail "folders left after dpkg -r: $(cd "$root" && find usr)"
echo "ok: dpkg -r removed every file"
