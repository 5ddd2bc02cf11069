#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what arrives there: the program runs
# and knows its version, the manual page lies where man looks, belongs to this version, has no
# formatting faults and names every option the program has, and the example programs follow.
# Usage: test_install.sh BUILD_DIR SOURCE_DIR
set -u
build=${1:?usage: $0 BUILD_DIR SOURCE_DIR}
source=${2:?usage: $0 BUILD_DIR SOURCE_DIR}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kviro-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! out=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
  echo "$out" >&2
  echo "FAIL: cmake --install into $prefix" >&2
  exit 1
fi

bin="$prefix/bin/kviro"
man="$prefix/share/man/man1/kviro.1"

[ -x "$bin" ] || fail "no program at bin/kviro"
version=$("$bin" --version </dev/null 2>&1)
status=$?
[ "$status" = 0 ] || fail "installed kviro --version: exit code $status"
# The first line names the version, as GNU programs do; the next the languages there are.
languages=$(printf '%s\n' "$version" | sed -n 2p)
version=$(printf '%s\n' "$version" | head -n 1)
[[ "$version" =~ ^kviro\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "installed kviro --version printed: $version"
[[ "$languages" =~ ^Sprog:\ da\ \(Dansk\),\ en\ \(English\) ]] ||
  fail "installed kviro --version does not name the languages: $languages"

if [ -f "$man" ]; then
  # The page's header carries the program's version ("kviro X.Y.Z" in the .TH line).
  grep -q "^\.TH KVIRO 1 .*\"$version\"" "$man" ||
    fail "the manual page is not that of $version: $(grep '^\.TH' "$man")"
  # Every option of the usage text is described ("\-\-name" in the page's source).
  for option in $("$bin" --help </dev/null | grep -oE -- '--[a-z]+' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$man" || fail "the manual page does not describe $option"
  done
  if command -v groff >/dev/null; then
    warnings=$(groff -ww -man -z "$man" 2>&1)
    [ -z "$warnings" ] || fail "groff -ww finds faults in the manual page: $warnings"
  fi
  if command -v mandoc >/dev/null; then
    warnings=$(mandoc -T lint "$man" 2>&1)
    [ -z "$warnings" ] || fail "mandoc -T lint finds faults in the manual page: $warnings"
  fi
else
  fail "no manual page at share/man/man1/kviro.1"
fi

if [ -d "$source/examples" ]; then
  (cd "$source/examples" && find . -type f) | while read -r file; do
    cmp -s "$source/examples/$file" "$prefix/share/kviro/examples/$file" ||
      echo "share/kviro/examples/${file#./} is missing or differs"
  done >"$prefix/examples.txt"
  [ -s "$prefix/examples.txt" ] && fail "example programs: $(cat "$prefix/examples.txt")"
fi

[ "$failures" = 0 ] || exit 1
echo "PASS"
