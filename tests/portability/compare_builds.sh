#!/usr/bin/env bash
# Runs the four programs of two builds (say the 64-bit and the 32-bit x86
# build) on the same inputs and compares, byte for byte, every file they
# write and everything they print.  The programs compute in doubles with sums
# in a fixed order and no fused multiply-adds, so any difference is a fault.
#
#   tests/portability/compare_builds.sh BUILD_A BUILD_B
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_A BUILD_B" >&2
  exit 2
fi
build_a=$(cd "$1" && pwd) || exit 2
build_b=$(cd "$2" && pwd) || exit 2
root=$(cd "$(dirname "$0")/../.." && pwd)
examples=$root/examples

scratch=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A second, larger set than the committed one, made by the generator of the
# first build: more samples and genes give the solver longer runs.
generator=$build_a/examples/generate_expression_data
inputs=$scratch/inputs
mkdir -p "$inputs"
if [ -x "$generator" ]; then
  "$generator" --samples 60 --genes 3000 --controls 12 --informative 20 --seed 7 \
    "$inputs/wide.txt" "$inputs/wide.idx" >/dev/null || { echo "generator failed" >&2; exit 1; }
fi
printf '700\n250\n40\n7\n3\n' >"$inputs/selection.txt"
printf '300\n20\n' >"$inputs/short_selection.txt"

# run LABEL BUILD NAME PROGRAM ARGS...: runs PROGRAM of BUILD in a folder of
# its own, keeping its standard output and exit status beside its files.
run() {
  local label=$1 build=$2 name=$3 program=$4
  shift 4
  local dir=$scratch/$label/$name
  mkdir -p "$dir"
  (cd "$dir" && "$build/programs/$program/$program" "$@" >stdout.txt 2>stderr.txt </dev/null
   echo $? >status.txt)
}

for label in a b; do
  if [ $label = a ]; then build=$build_a; else build=$build_b; fi
  expr=$examples/expression.txt
  index=$examples/index.txt
  run $label "$build" kestrane-fixed   kestrane "$expr" "$index"
  run $label "$build" kestrane-ratio   kestrane "$expr" "$index" -ratio 0.3
  run $label "$build" kestrane-divbyn  kestrane "$expr" "$index" -divbyn 2
  run $label "$build" kestrane-user    kestrane "$expr" "$index" -user "$inputs/selection.txt"
  run $label "$build" tolvaric-fixed   tolvaric "$expr" "$index" stats.txt
  run $label "$build" tolvaric-user    tolvaric "$expr" "$index" stats.txt -user "$inputs/selection.txt"
  run $label "$build" brindlow-fixed   brindlow "$expr" "$index" perms.txt 3 -seed 20240
  for model in "$scratch/a/kestrane-fixed/"*g.model; do
    step=$(basename "$model" .model)
    run $label "$build" "osmery-$step" osmery "$model" "$expr" result.txt
  done
  if [ -f "$inputs/wide.txt" ]; then
    run $label "$build" wide-kestrane-fixed kestrane "$inputs/wide.txt" "$inputs/wide.idx"
    run $label "$build" wide-kestrane-ratio kestrane "$inputs/wide.txt" "$inputs/wide.idx" -ratio 0.5
    run $label "$build" wide-tolvaric-divbyn tolvaric "$inputs/wide.txt" "$inputs/wide.idx" stats.txt -divbyn 3
    run $label "$build" wide-brindlow-user  brindlow "$inputs/wide.txt" "$inputs/wide.idx" perms.txt 1 \
      -seed 99 -user "$inputs/short_selection.txt"
  fi
  if [ -x "$build/examples/generate_expression_data" ]; then
    mkdir -p "$scratch/$label/generator"
    "$build/examples/generate_expression_data" "$scratch/$label/generator/expression.txt" \
      "$scratch/$label/generator/index.txt" >"$scratch/$label/generator/stdout.txt"
  fi
done

# Every run must have succeeded, else equal outputs would prove little.
failed=0
for status in "$scratch"/a/*/status.txt "$scratch"/b/*/status.txt; do
  if [ "$(cat "$status")" != 0 ]; then
    echo "run ${status#"$scratch"/} ended with status $(cat "$status")"
    failed=1
  fi
done

files=$(cd "$scratch/a" && find . -type f | wc -l)
if ! diff -r -q "$scratch/a" "$scratch/b" >"$scratch/differences.txt"; then
  echo "the two builds write different outputs:"
  sed 's/^/  /' "$scratch/differences.txt"
  grep '^Files ' "$scratch/differences.txt" | head -n 3 | while read -r _ left _ right _; do
    echo "first difference of ${left#"$scratch"/}:"
    cmp "$left" "$right" 2>&1 | sed 's/^/  /'
    diff "$left" "$right" 2>/dev/null | head -n 6 | sed 's/^/  /'
  done
  failed=1
fi
[ "$failed" -eq 0 ] && echo "== builds compared: $files files, all identical"
exit "$failed"
