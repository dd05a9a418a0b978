#!/usr/bin/env bash
# Runs the four programs under valgrind's memcheck on small inputs, along
# their success paths and every error exit that the command line and the
# input files can reach.  A case fails when memcheck finds an invalid access,
# a use of uninitialised memory or a definitely lost block, or when the
# program does not end with the exit status the case expects.
#
#   tests/memcheck/run_memcheck.sh BUILD_DIR
#
# BUILD_DIR is a build of the programs (debug information makes the reports
# readable, but any build type works).
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
root=$(cd "$(dirname "$0")/../.." && pwd)
data=$root/tests/data/memcheck
models=$root/tests/data/engine/models
expr=$data/expression.txt
index=$data/index.txt

command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
for program in kestrane tolvaric brindlow osmery; do
  [ -x "$build/programs/$program/$program" ] || { echo "no $program in $build" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/memcheck-XXXXXX")
trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

# A status of its own, so that a memcheck finding cannot pass for one of the
# programs' error codes (they stay within 0..36).
readonly memcheck_status=99
jobs=$(nproc 2>/dev/null || echo 4)
cases=0
case_dir=

# begin NAME: a fresh working folder for the next case.
begin() {
  cases=$((cases + 1))
  case_name=$1
  case_dir=$scratch/cases/$(printf '%03d' "$cases")
  mkdir -p "$case_dir"
  cd "$case_dir" || exit 2
}

# run_case STATUS PROGRAM ARGS...: runs PROGRAM under memcheck in the case
# folder and leaves its verdict in the folder's "verdict" file.
run_case() {
  local want=$1 program=$2
  shift 2
  valgrind --quiet --error-exitcode=$memcheck_status --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --log-file="$case_dir/memcheck.log" \
    "$build/programs/$program/$program" "$@" >"$case_dir/stdout.txt" 2>"$case_dir/stderr.txt" </dev/null
  local got=$?
  if [ "$got" -eq "$want" ] && [ ! -s "$case_dir/memcheck.log" ]; then
    printf '  ok    %-9s %s\n' "$program" "$case_name" >"$case_dir/verdict"
    return
  fi
  {
    printf '  FAIL  %-9s %s: exit status %d, expected %d\n' "$program" "$case_name" "$got" "$want"
    sed 's/^/        /' "$case_dir/memcheck.log"
    tail -n 5 "$case_dir/stdout.txt" | sed 's/^/        | /'
  } >"$case_dir/verdict"
}

# expect STATUS PROGRAM ARGS...: the case in the background, a few at a time;
# the verdicts are printed in order at the end.
expect() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run_case "$@" &
}

# Inputs shared by several cases.
inputs=$scratch/inputs
mkdir -p "$inputs"
head -n 1 "$expr" >"$inputs/header_only.txt"
{ head -n 3 "$expr"; printf 'ShortRow\t1.0\t2.0\n'; } >"$inputs/short_row.txt"
head -n 11 "$expr" >"$inputs/ten_genes.txt"
sed '1s|Patient 04|Patient/04|' "$expr" >"$inputs/slash_name.txt"
head -n 9 "$index" >"$inputs/nine_labels.txt"
{ head -n 9 "$index"; echo 2; } >"$inputs/label_two.txt"
yes 1 | head -n 10 >"$inputs/all_positive.txt"
printf '20\n5\n' >"$inputs/selection.txt"
printf '5\n100\n' >"$inputs/selection_too_large.txt"
mkdir -p "$inputs/folder"
# Models that Kestrane writes for the example set, for Osmery.
(cd "$inputs" && "$build/programs/kestrane/kestrane" "$expr" "$index" >/dev/null) ||
  { echo "kestrane failed to make the models" >&2; exit 1; }

begin "fixed schedule";            expect 0 kestrane "$expr" "$index"
begin "ratio schedule";            expect 0 kestrane "$expr" "$index" -ratio 0.5
begin "divide-by-n schedule";      expect 0 kestrane "$expr" "$index" -divbyn 3
begin "selection file";            expect 0 kestrane "$expr" "$index" -user "$inputs/selection.txt"
begin "progress file not created"; mkdir Progress.txt; expect 0 kestrane "$expr" "$index" -divbyn 4
begin "no arguments";              expect 13 kestrane
begin "input file only";           expect 13 kestrane "$expr"
begin "ratio without parameter";   expect 5 kestrane "$expr" "$index" -ratio
begin "non-numeric ratio";         expect 6 kestrane "$expr" "$index" -ratio 0.5x
begin "ratio out of range";        expect 36 kestrane "$expr" "$index" -ratio 1.5
begin "selection above genes";     expect 31 kestrane "$expr" "$index" -user "$inputs/selection_too_large.txt"
begin "selection file missing";    expect 18 kestrane "$expr" "$index" -user "$inputs/none.txt"
begin "input file missing";        expect 18 kestrane "$inputs/none.txt" "$index"
begin "index file missing";        expect 18 kestrane "$expr" "$inputs/none.txt"
begin "input is a folder";         expect 15 kestrane "$inputs/folder" "$index"
begin "header only";               expect 20 kestrane "$inputs/header_only.txt" "$index"
begin "short gene row";            expect 20 kestrane "$inputs/short_row.txt" "$index"
begin "label count differs";       expect 21 kestrane "$expr" "$inputs/nine_labels.txt"
begin "label other than 1 or -1";  expect 21 kestrane "$expr" "$inputs/label_two.txt"
begin "one class only";            expect 22 kestrane "$expr" "$inputs/all_positive.txt"
begin "model file not created";    mkdir 40g.model; expect 19 kestrane "$expr" "$index"
begin "gene table on a full disk"; ln -s /dev/full 40g.genes; expect 16 kestrane "$expr" "$index"
begin "ranking table on a full disk"; ln -s /dev/full 20g.sort; expect 16 kestrane "$expr" "$index" -user "$inputs/selection.txt"


begin "selection file";            expect 0 tolvaric "$expr" "$index" stats.txt -user "$inputs/selection.txt"
begin "divide-by-n schedule";      expect 0 tolvaric "$expr" "$index" stats.txt -divbyn 4
begin "one class only";            expect 0 tolvaric "$expr" "$inputs/all_positive.txt" stats.txt -divbyn 4
begin "too few arguments";         expect 13 tolvaric "$expr" "$index"
begin "ratio refused";             expect 33 tolvaric "$expr" "$index" stats.txt -ratio 0.5
begin "selection without file";    expect 32 tolvaric "$expr" "$index" stats.txt -user
begin "non-numeric divisor";       expect 32 tolvaric "$expr" "$index" stats.txt -divbyn 4x
begin "input file missing";        expect 18 tolvaric "$inputs/none.txt" "$index" stats.txt
begin "header only";               expect 20 tolvaric "$inputs/header_only.txt" "$index" stats.txt
begin "label count differs";       expect 21 tolvaric "$expr" "$inputs/nine_labels.txt" stats.txt
begin "selection above genes";     expect 31 tolvaric "$expr" "$index" stats.txt -user "$inputs/selection_too_large.txt"
begin "statistics not created";    expect 19 tolvaric "$expr" "$index" "$inputs/none/stats.txt" -divbyn 4
begin "statistics on a full disk"; expect 16 tolvaric "$expr" "$index" /dev/full -divbyn 4
begin "sample name with a slash";  expect 25 tolvaric "$inputs/slash_name.txt" "$index" stats.txt -divbyn 4
begin "case folder exists";        mkdir LeaveOut_Patient_03; expect 25 tolvaric "$expr" "$index" stats.txt -divbyn 4


begin "selection file";            expect 0 brindlow "$expr" "$index" perms.txt 2 -seed 7 -user "$inputs/selection.txt"
begin "divide-by-n schedule";      expect 0 brindlow "$expr" "$index" perms.txt 1 -seed 7 -divbyn 4
begin "one class only";            expect 0 brindlow "$expr" "$inputs/all_positive.txt" perms.txt 1 -divbyn 4
begin "too few arguments";         expect 13 brindlow "$expr" "$index" perms.txt
begin "non-digit count";           expect 13 brindlow "$expr" "$index" perms.txt 2x
begin "lost token";                expect 12 brindlow "$expr" "$index" perms.txt 1 -seeds 4
begin "non-digit seed";            expect 29 brindlow "$expr" "$index" perms.txt 1 -seed 4x
begin "ratio refused";             expect 33 brindlow "$expr" "$index" perms.txt 1 -ratio
begin "selection without file";    expect 5 brindlow "$expr" "$index" perms.txt 1 -user
begin "non-numeric divisor";       expect 6 brindlow "$expr" "$index" perms.txt 1 -divbyn 4x
begin "input file missing";        expect 18 brindlow "$inputs/none.txt" "$index" perms.txt 1
begin "label count differs";       expect 21 brindlow "$expr" "$inputs/nine_labels.txt" perms.txt 1
begin "selection above genes";     expect 31 brindlow "$expr" "$index" perms.txt 1 -user "$inputs/selection_too_large.txt"
begin "statistics not created";    expect 19 brindlow "$expr" "$index" "$inputs/none/perms.txt" 1
begin "statistics on a full disk"; expect 16 brindlow "$expr" "$index" /dev/full 1 -divbyn 4
begin "model file not created";    mkdir permute.model; expect 19 brindlow "$expr" "$index" perms.txt 1 -divbyn 4


begin "all-gene model";            expect 0 osmery "$inputs/40g.model" "$expr" result.txt
begin "five-gene model";           expect 0 osmery "$inputs/5g.model" "$expr" result.txt
begin "wrong word count";          expect 13 osmery "$inputs/40g.model" "$expr"
begin "input file missing";        expect 18 osmery "$inputs/40g.model" "$inputs/none.txt" result.txt
begin "header only";               expect 20 osmery "$inputs/40g.model" "$inputs/header_only.txt" result.txt
begin "result not created";        expect 19 osmery "$inputs/40g.model" "$expr" "$inputs/none/result.txt"
begin "result on a full disk";     expect 16 osmery "$inputs/40g.model" "$expr" /dev/full
begin "model file missing";        expect 18 osmery "$inputs/none.model" "$expr" result.txt
begin "model wider than the data"; expect 20 osmery "$inputs/40g.model" "$inputs/ten_genes.txt" result.txt
for model in kernel_type_5 kernel_type_negative; do
  begin "model $model";            expect 24 osmery "$models/$model.model" "$expr" result.txt
done
for model in empty header_only header_line_without_end long_header_line truncated_body \
             huge_input_dim huge_support_count negative_input_dim negative_support_count \
             sparse_entry_count_too_large sparse_indices_descending sparse_negative_entry_count \
             sparse_negative_index sparse_record_cut user_text_too_long user_text_without_line_feed; do
  begin "model $model";            expect 20 osmery "$models/$model.model" "$expr" result.txt
done

wait
cat "$scratch"/cases/*/verdict
failures=$(cat "$scratch"/cases/*/verdict | grep -c '^  FAIL' || true)
echo "== memcheck: $cases cases, $failures failed"
[ "$failures" -eq 0 ]
