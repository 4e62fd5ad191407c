#!/usr/bin/env bash
# Kills the store's driver child 200 times (or $1 times) at random moments, then dies after
# each of the first commits of its claims, and prints the figures: kills, integrity
# failures, reads behind a reported commit, unpaid and double-paid claims.
#   tests/store_kill.sh [kills] [build dir]
set -euo pipefail
kills="${1:-200}"
build="${2:-$(dirname "$0")/../build/test}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
VELLISK_STORE_KILLS="$kills" "$build/tests_src" --gtest_filter='StoreKill.*' | grep '\[store-kill\]\|FAILED'
