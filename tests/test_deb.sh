#!/usr/bin/env bash
# Builds the Debian package from the build and checks it with dpkg-deb: its name and version are
# the project's, it holds exactly the program (stripped), the compressed manual page, the
# examples, the copyright file, the changelog and the web page (kviro.html among it, which needs
# no other file), owned by root with the usual modes; it depends on the runtime libraries the
# binary links and on nothing else; the packaged program runs from an extracted copy; lintian
# finds no errors. A package without the web page is refused, and make deb builds the page.
# Usage: test_deb.sh BUILD_DIR SOURCE_DIR [WEB_DIR]   (WEB_DIR: the page make web built,
# SOURCE_DIR/build/web by default)
set -u
build=${1:?usage: $0 BUILD_DIR SOURCE_DIR [WEB_DIR]}
source=${2:?usage: $0 BUILD_DIR SOURCE_DIR [WEB_DIR]}
built_web=${3:-$source/build/web}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kviro-deb.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The version is kept in one place, the project() line of CMakeLists.txt.
version=$(grep -oE 'project\(kviro VERSION [0-9]+(\.[0-9]+)*' "$source/CMakeLists.txt")
version=${version##* }
[ -n "$version" ] || {
  echo "FAIL: no project(kviro VERSION ...) in CMakeLists.txt" >&2
  exit 1
}
arch=$(dpkg --print-architecture)

# The web page as make web built it, with a folder of its own and a file only its owner may read,
# to be taken in.
[ -f "$built_web/kviro.html" ] || {
  echo "FAIL: no web page at $built_web (make web builds it)" >&2
  exit 1
}
cp -R "$built_web" "$tmp/web"
mkdir -p "$tmp/web/assets"
printf '\0asm\1\0\0\0' >"$tmp/web/assets/extra.wasm"
chmod 0600 "$tmp/web/index.html"

# make deb builds the page before the package.
make -n -C "$source" deb DEPS=no 2>/dev/null | grep -q -- '--preset web' ||
  fail "make deb does not build the web page"

# Builds a package into the folder NAME with the web page WEB; its path on stdout.
make_deb() {
  "$source/scripts/make-deb" --work "$tmp/work" --web "$2" "$build" "$tmp/$1" 2>"$tmp/make-deb.err"
}
# Without the page, or with a folder that lacks kviro.html, there is no package.
mkdir -p "$tmp/half-web"
cp "$tmp/web/index.html" "$tmp/half-web/"
for missing in "$tmp/no-such-web" "$tmp/half-web"; do
  if make_deb refused "$missing" >/dev/null; then
    fail "make-deb made a package without the web page ($missing)"
  fi
  grep -q "no web page at $missing" "$tmp/make-deb.err" ||
    fail "make-deb without the web page says: $(cat "$tmp/make-deb.err")"
  ! ls "$tmp/refused"/*.deb >/dev/null 2>&1 || fail "make-deb without the web page left a package"
done
if ! deb=$(make_deb full "$tmp/web"); then
  cat "$tmp/make-deb.err" >&2
  echo "FAIL: make-deb with a web page" >&2
  exit 1
fi

[ "$(basename "$deb")" = "kviro_${version}_${arch}.deb" ] ||
  fail "the package is named $(basename "$deb"), not kviro_${version}_${arch}.deb"
[ -f "$deb" ] || {
  echo "FAIL: no package at $deb" >&2
  exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kviro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Installed-Size)" ] || fail "no Installed-Size"

# Dependencies: the runtime libraries the program links, each with a version, and no other.
depends=$(field Depends)
names=$(echo "$depends" | tr ',' '\n' | sed -E 's/^ *([^ ]+).*/\1/')
for needed in libc6 libncursesw6 libtinfo6 libstdc++6; do
  echo "$names" | grep -qx "$needed" || fail "Depends lacks $needed: $depends"
done
for name in $names; do
  case $name in
    libc6 | libgcc-s1 | libncursesw6 | libtinfo6 | libstdc++6) ;;
    *) fail "Depends names $name, which the program does not need: $depends" ;;
  esac
done
echo "$depends" | tr ',' '\n' | grep -vqE '\(>= [^)]+\)' &&
  fail "a dependency without a least version: $depends"

# Contents: exactly these files, owned by root, directories 0755, files 0644, the program 0755.
{
  echo ./usr/bin/kviro
  echo ./usr/share/doc/kviro/changelog.gz
  echo ./usr/share/doc/kviro/copyright
  echo ./usr/share/man/man1/kviro.1.gz
  (cd "$source/examples" && find . -type f | sed 's|^\.|./usr/share/kviro/examples|')
  (cd "$tmp/web" && find . -type f | sed 's|^\.|./usr/share/kviro/web|')
} | LC_ALL=C sort >"$tmp/expected"
grep -qx './usr/share/kviro/web/kviro.html' "$tmp/expected" || fail "the web page has no kviro.html"
dpkg-deb -c "$deb" >"$tmp/listing"
awk '$1 !~ /^d/ { print $6 }' "$tmp/listing" | LC_ALL=C sort >"$tmp/files"
cmp -s "$tmp/expected" "$tmp/files" ||
  fail "the package's files differ from those expected:$(diff "$tmp/expected" "$tmp/files" | grep '^[<>]')"
while read -r mode owner _ _ _ path _; do
  [ "$owner" = root/root ] || fail "$path is owned by $owner"
  case $mode:$path in
    d*:*) want=drwxr-xr-x ;;
    *:./usr/bin/kviro) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
done <"$tmp/listing"

# The extracted package: every file as its md5sums says, and the program runs.
root=$tmp/root
if ! dpkg-deb -x "$deb" "$root" || ! dpkg-deb -e "$deb" "$tmp/control"; then
  echo "FAIL: dpkg-deb cannot extract $deb" >&2
  exit 1
fi
(cd "$root" && md5sum --quiet -c "$tmp/control/md5sums" >/dev/null 2>&1) ||
  fail "md5sums does not match the files"
[ "$(wc -l <"$tmp/control/md5sums")" = "$(wc -l <"$tmp/expected")" ] ||
  fail "md5sums does not list every file"
shown=$("$root/usr/bin/kviro" --version </dev/null 2>&1)
# The first line names the version; the languages follow.
[ "${shown%%$'\n'*}" = "kviro $version" ] || fail "the packaged kviro --version printed: $shown"
if command -v readelf >/dev/null; then
  readelf -S "$root/usr/bin/kviro" | grep -qE '\.symtab|\.debug_' &&
    fail "the packaged program is not stripped"
fi
for example in "$source"/examples/*.KVR; do
  [ -e "$example" ] || continue
  cmp -s "$example" "$root/usr/share/kviro/examples/$(basename "$example")" ||
    fail "usr/share/kviro/examples/$(basename "$example") differs from examples/"
done
for page in index.html kviro.html; do
  cmp -s "$tmp/web/$page" "$root/usr/share/kviro/web/$page" ||
    fail "usr/share/kviro/web/$page differs from the page given"
done
# kviro.html opens from there as a file: it loads no script or style sheet of its own.
grep -Eq '<script[^>]* src=|<link[^>]* rel="stylesheet"' "$root/usr/share/kviro/web/kviro.html" &&
  fail "usr/share/kviro/web/kviro.html needs other files: $(grep -Eo '<script[^>]* src=[^>]*>|<link[^>]* rel="stylesheet"[^>]*>' "$root/usr/share/kviro/web/kviro.html" | head -3)"

# Compressed files: intact, and made with gzip -n (no name, no time in the header).
for gz in usr/share/man/man1/kviro.1.gz usr/share/doc/kviro/changelog.gz; do
  gzip -t "$root/$gz" 2>/dev/null || fail "$gz is not gzip"
  header=$(od -An -tx1 -N8 "$root/$gz" | tr -d ' \n')
  [ "${header:6:10}" = 0000000000 ] || fail "$gz keeps a name or a time: $header"
done
gzip -dc "$root/usr/share/man/man1/kviro.1.gz" 2>/dev/null | head -n 1 |
  grep -q "^\.TH KVIRO 1 .*\"kviro $version\"" || fail "the packaged manual page is not that of $version"
gzip -dc "$root/usr/share/doc/kviro/changelog.gz" 2>/dev/null | head -n 1 |
  grep -q "^kviro ($version) " || fail "the changelog's last entry is not for $version"
copyright=$root/usr/share/doc/kviro/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^Files: \*$' "$copyright" || fail "the copyright file has no Files: * paragraph"
grep -q '^License: ' "$copyright" || fail "the copyright file names no License"

if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian finds errors: $report"
else
  echo "lintian is not installed: the package is not checked with it" >&2
fi

[ "$failures" = 0 ] || exit 1
echo "PASS"
