#!/bin/sh
# Installs what the browser tests and benchmarks take from npm: puppeteer-core at the version
# the lockfile holds, with no browser download and no install scripts. Skipped when the
# installed tree is newer than the lockfile.
set -eu
cd "$(dirname "$0")"
if [ -f node_modules/.package-lock.json ] && [ node_modules/.package-lock.json -nt package-lock.json ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "tests/web: npm is missing (scripts/install-deps test installs it)" >&2
  exit 1
fi
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
