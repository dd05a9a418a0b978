#!/usr/bin/env bash
# Runs the recipes of README.md as a reader would: each fenced block that
# follows a "<!-- recipe: NAME [needs TOOL...] -->" line is taken from the
# README itself, run with the four programs on PATH in a scratch folder that
# holds the example data as data.txt and labels.idx, and must succeed; a
# block that follows "<!-- recipe output: NAME -->" is what NAME must print,
# byte for byte.  Some recipes get a further check below (Kestrane is run on
# what each data recipe writes, for one).
#
#   tests/readme/run_recipes.sh BUILD_DIR [--all]
#
# Without --all the recipes that need a tool besides sh, awk and xargs (R,
# pandas, GNU parallel, gnuplot) are skipped; with it they must run too.
# The scratch folder, with what each recipe printed, is kept when a recipe
# fails, or always when RECIPES_KEEP is set.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != --all ]; }; then
  echo "usage: $0 BUILD_DIR [--all]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd) || exit 2
all=no
[ "${2:-}" = --all ] && all=yes

export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/readme-recipes.XXXXXX") || exit 2
mkdir "$work/bin" "$work/recipes"
for program in kestrane tolvaric brindlow osmery; do
  if [ ! -x "$build/programs/$program/$program" ]; then
    echo "no $program in $build/programs/$program: build the programs first" >&2
    exit 2
  fi
  ln -s "$build/programs/$program/$program" "$work/bin/$program"
done
export PATH="$work/bin:$PATH"

# Every recipe the README must keep; a missing one fails, and so does a
# marked one that is not in this list (so that it gets its folder and check).
required="from-r from-csv-pandas from-csv-awk observed best-count genes stability
held-out predict split split-parallel table per-count whole picture-data picture-plot"

# Cut the marked blocks out of the README: NAME.body and NAME.lang for a
# recipe, NAME.needs for its tools, NAME.expected for its shown output, and
# the recipes in README order in "order".
awk -v dir="$work/recipes" '
  function begin_block(kind, name) { pending = kind; block = name }
  /^<!-- recipe output: [^ ]+ -->$/ { begin_block("expected", $4); next }
  /^<!-- recipe: / {
    begin_block("body", $3)
    needs = ""
    for (i = 5; i < NF; i++) needs = needs $i " "
    print needs > (dir "/" $3 ".needs"); close(dir "/" $3 ".needs")
    print $3 >> (dir "/order")
    next
  }
  pending != "" && !inside && /^```/ {
    inside = 1; file = dir "/" block "." pending
    if (pending == "body") { print substr($0, 4) > (dir "/" block ".lang"); close(dir "/" block ".lang") }
    printf "" > file
    next
  }
  inside && /^```$/ { inside = 0; pending = ""; close(file); next }
  inside { print > file }
  pending != "" && !inside && !/^$/ { print "a marker not followed by a fenced block: " block > "/dev/stderr"; bad = 1 }
  END { exit bad }
' "$repo/README.md" || { echo "README.md: recipe markers are broken" >&2; exit 1; }

passed=0 failed=0 skipped=0
fail() {
  echo "FAIL $1: $2"
  failed=$((failed + 1))
}

for name in $required; do
  if [ ! -f "$work/recipes/$name.body" ]; then
    fail "$name" "README.md has no recipe of that name"
  fi
done

# The study folder: the example data under the names the recipes use, and a
# file of new samples for the prediction recipe (ten samples, genes in
# reversed order, so that the recipe's reordering is what makes it work).
study="$work/study"
mkdir "$study"
cp "$repo/examples/expression.txt" "$study/data.txt"
cp "$repo/examples/index.txt" "$study/labels.idx"
awk -F'\t' -v OFS='\t' '{ line = $1; for (i = 30; i <= 39; i++) line = line OFS $i; row[NR] = line }
    END { print row[1]; for (i = NR; i > 1; i--) print row[i] }' \
  "$study/data.txt" > "$study/new_samples.txt"
awk 'NR >= 29' "$study/labels.idx" > "$work/new_samples.labels"

folder_of() {
  case $1 in
    from-*) echo "$work/$1" ;;
    split-parallel) echo "$work/parallel" ;;
    *) echo "$study" ;;
  esac
}

prepare() {
  local dir
  dir=$(folder_of "$1")
  mkdir -p "$dir"
  case $1 in
    from-csv-*) cp "$here/expression.csv" "$here/samples.csv" "$dir"/ ;;
    split-parallel) cp "$study/data.txt" "$study/labels.idx" "$dir"/ ;;
  esac
}

run_body() { # name dir
  local body="$work/recipes/$1.body" lang
  lang=$(cat "$work/recipes/$1.lang")
  case $lang in
    sh) (cd "$2" && sh -e "$body") ;;
    r) (cd "$2" && Rscript "$body") ;;
    python) (cd "$2" && python3 "$body") ;;
    *) echo "unknown recipe language '$lang'" >&2; return 1 ;;
  esac
}

lines_of() { awk 'END { print NR }' "$1"; }

# The checks beyond a zero exit status and the shown output.
check() { # name dir
  local name=$1 dir=$2
  case $name in
    from-*)
      [ -s "$dir/data.txt" ] && [ -s "$dir/labels.idx" ] || { echo "no data.txt or labels.idx"; return 1; }
      mkdir "$dir/run" && (cd "$dir/run" && kestrane ../data.txt ../labels.idx > kestrane.log) ||
        { echo "Kestrane on the result ended with $?:"; cat "$dir/run/kestrane.log"; return 1; }
      [ -f "$dir/run/5g.sort" ] || { echo "Kestrane wrote no 5g.sort"; return 1; }
      case $name in
        from-r)
          [ "$(lines_of "$dir/data.txt")" = 501 ] && [ "$(lines_of "$dir/labels.idx")" = 26 ] ||
            { echo "expected 500 genes and 26 labels"; return 1; }
          head -n 1 "$dir/data.txt" | grep -q "^ID	A	B	C" || { echo "header is not ID, A, B, C..."; return 1; } ;;
        from-csv-*)
          [ "$(lines_of "$dir/data.txt")" = 7 ] || { echo "expected 6 genes"; return 1; }
          [ "$(tr '\n' ' ' < "$dir/labels.idx")" = "1 -1 1 -1 1 -1 1 -1 " ] ||
            { echo "labels not in the order of the file's samples"; return 1; }
          # the two gaps of the CSV filled in, no cell left empty or NA
          awk -F'\t' 'NF != 9 || /NA/ { exit 1 }' "$dir/data.txt" || { echo "a gap is left"; return 1; } ;;
      esac ;;
    observed)
      [ "$(lines_of "$dir/observed/stats.txt")" = 11 ] || { echo "stats.txt is not 11 lines"; return 1; } ;;
    split | split-parallel)
      local count
      count=$(cat "$dir"/perm_*/perms.txt | grep -c '^Permutation : ')
      [ "$count" = 300 ] || { echo "$count permutations instead of 300"; return 1; }
      if ls "$dir"/perm_*/Progress.txt "$dir"/perm_*/permute.model >/dev/null 2>&1; then
        echo "a run left Progress.txt or permute.model"; return 1
      fi
      if [ "$name" = split-parallel ]; then
        for f in "$study"/perm_*/perms.txt; do
          cmp -s "$f" "$dir/${f#"$study"/}" || { echo "GNU parallel gave other tables than xargs: $f"; return 1; }
        done
      fi ;;
    table)
      [ "$(lines_of "$dir/permutations.tsv")" = 3000 ] || { echo "permutations.tsv is not 3000 rows"; return 1; } ;;
    per-count)
      # A count missing from Tolvaric's table must be named as such, not
      # come out as "0 of N": the same recipe on a table whose 5-gene row got
      # no vote.
      local missing="$work/missing"
      mkdir -p "$missing/observed"
      cp "$dir/permutations.tsv" "$missing"/
      awk -F'\t' -v OFS='\t' '$1 == "5 genes" { $0 = "0 genes\t-nan\t0.000000\t0.000000\t0" } { print }' \
        "$dir/observed/stats.txt" > "$missing/observed/stats.txt"
      local out
      out=$(run_body per-count "$missing") || { echo "the recipe failed on a table with a missing count"; return 1; }
      grep -q '^5 genes	not in the observed table$' <<<"$out" && ! grep -q '^5 genes	0 of' <<<"$out" ||
        { echo "a count missing from Tolvaric's table printed as:"; grep '^5 genes' <<<"$out"; return 1; } ;;
    held-out)
      [ "$(lines_of "$dir/held_out_5g.tsv")" = 38 ] || { echo "held_out_5g.tsv is not 38 lines"; return 1; }
      [ "$(head -n 1 "$dir/held_out_5g.tsv")" = "Patient 01	1	3.074140" ] ||
        { echo "first line: $(head -n 1 "$dir/held_out_5g.tsv")"; return 1; }
      ! grep -q 'none$' "$dir/held_out_5g.tsv" || { echo "a sample without a value"; return 1; } ;;
    predict)
      [ "$(cut -f2 "$dir/final/predictions.txt" | tr '\n' ' ')" = "$(tr '\n' ' ' < "$work/new_samples.labels")" ] &&
        [ "$(head -n 1 "$dir/final/predictions.txt")" = "Patient 29	-1" ] ||
        { echo "predictions differ from the classes:"; cat "$dir/final/predictions.txt"; return 1; } ;;
    picture-data)
      awk 'NF != 4 { exit 1 } END { exit NR != 10 }' "$dir/cverr.dat" ||
        { echo "cverr.dat is not 10 rows of 4 numbers"; return 1; } ;;
    picture-plot)
      [ "$(head -c 4 "$dir/cverr.png" | od -An -c | tr -d ' ')" = "211PNG" ] || { echo "cverr.png is no PNG"; return 1; } ;;
  esac
  return 0
}

while read -r name; do
  case " $(echo $required) " in
    *" $name "*) ;;
    *) fail "$name" "a recipe the runner does not know: give it a folder and a check"; continue ;;
  esac
  needs=$(cat "$work/recipes/$name.needs")
  if [ -n "$needs" ] && [ $all = no ]; then
    echo "skip $name (needs $needs)"
    skipped=$((skipped + 1))
    continue
  fi
  missing_tool=
  for tool in $needs; do
    command -v "$tool" >/dev/null 2>&1 || missing_tool=$tool
  done
  if [ -n "$missing_tool" ]; then
    fail "$name" "needs $missing_tool, which is not installed"
    continue
  fi
  prepare "$name"
  dir=$(folder_of "$name")
  run_body "$name" "$dir" > "$work/recipes/$name.stdout" 2> "$work/recipes/$name.stderr"
  status=$?
  if [ $status -ne 0 ]; then
    fail "$name" "exit status $status"
    cat "$work/recipes/$name.stdout" "$work/recipes/$name.stderr"
    continue
  fi
  if [ -f "$work/recipes/$name.expected" ] &&
     ! diff "$work/recipes/$name.expected" "$work/recipes/$name.stdout" > "$work/recipes/$name.diff"; then
    fail "$name" "printed other than README.md shows (< shown, > printed):"
    cat "$work/recipes/$name.diff"
    continue
  fi
  if ! reason=$(check "$name" "$dir" 2>&1); then
    fail "$name" "$reason"
    continue
  fi
  echo "ok   $name"
  passed=$((passed + 1))
done < "$work/recipes/order"

echo "recipes: $passed passed, $failed failed, $skipped skipped"
if [ $failed -gt 0 ] || [ -n "${RECIPES_KEEP:-}" ]; then
  echo "the recipes' folders are kept in $work"
fi
[ $failed -gt 0 ] && exit 1
[ -n "${RECIPES_KEEP:-}" ] || rm -rf "$work"
