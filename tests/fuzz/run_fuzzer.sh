#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEEDS RUNS: the fuzzer over its seed corpus, then RUNS
# mutated inputs (at most 20 seconds: headers claiming big pictures make some
# inputs slow); new inputs go to a scratch folder, never to the seeds.
set -euo pipefail
fuzzer="$1" seeds="$2" runs="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" -seed=1 -runs="$runs" -max_total_time=20 -max_len=8192 -rss_limit_mb=3072 \
  -print_final_stats=1 "$scratch" "$seeds"
