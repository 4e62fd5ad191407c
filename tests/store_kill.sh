#!/usr/bin/env bash
# Kills the store's driver child 200 times (or $1 times) at random moments, without and
# with its cloud uploads, and prints the figures: kills, integrity failures, reads behind
# a reported commit, unpaid and double-paid claims.
#   tests/store_kill.sh [kills] [build dir]
set -euo pipefail
kills="${1:-200}"
build="${2:-$(dirname "$0")/../build/test}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
for cloud in 0 1; do
  VELLISK_STORE_KILLS="$kills" VELLISK_STORE_KILL_CLOUD="$cloud" \
    "$build/tests_src" --gtest_filter='StoreKill.KillsAtRandomMoments*' | grep '\[store-kill\]'
done
VELLISK_STORE_KILLS="$kills" "$build/tests_src" --gtest_filter='StoreKill.DyingAfterAnyCommit*' | grep '\[store-kill\]'
