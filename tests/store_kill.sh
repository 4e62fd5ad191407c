#!/usr/bin/env bash
# Kills the store's driver child 200 times (or [kills] times) at random moments, once on the
# store alone and once with its cloud save uploading to vellisk-services on loopback, then dies
# after each of the first commits of its claims, and prints the figures: kills, integrity
# failures, reads behind a reported commit, unpaid and double-paid claims (and, with the
# cloud, uploads finished and interrupted, starts that read a lowered or broken cloud, and
# starts that found a save choice waiting).
#   tests/store_kill.sh [--cloud | --local] [kills] [build dir]
#   --cloud: only the run with the cloud; --local: only the runs without it.
set -euo pipefail
filter='StoreKill.*'
case "${1:-}" in
    --cloud) filter='StoreKill.KillsWhileTheCloudSaveUploads*'; shift ;;
    --local) filter='StoreKill.*:-StoreKill.KillsWhileTheCloudSaveUploads*'; shift ;;
esac
kills="${1:-200}"
build="${2:-$(dirname "$0")/../build/test}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
VELLISK_STORE_KILLS="$kills" "$build/tests_src" --gtest_filter="$filter" | grep '\[store-kill\]\|FAILED'
