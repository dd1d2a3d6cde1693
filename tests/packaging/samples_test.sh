#!/usr/bin/env bash
# samples_test.sh PYTHON SAMPLES_PY BIN_DIR
#
# The sample checker on a small document: a true sample passes, a drifted one and a bare
# varns-roll block fail (each named by its line), a marked block is skipped, and `update`
# rewrites the drifted output so that `check` then passes. On a second one: a block that is
# neither a sample nor marked (prose behind a stray fence), a figure left outside its sample
# and a fence never closed fail, each named by its line.
set -uo pipefail
python=$1 samples=$2 bin=$3

source "$(dirname "$0")/checks.sh"
mkdir -p "$work/root/docs"
expected=$(cd "$work" && "$bin/varns-roll" --list-classes | head -n 2)
cat >"$work/root/README.md" <<DOC
# A document

\`\`\`
\$ varns-roll --list-classes | head -n 2
$expected
\`\`\`

\`\`\`
\$ varns-roll --list-classes | head -n 1
Not the first class
\`\`\`

\`\`\`
varns-roll monster --seed 1
\`\`\`

<!-- unchecked: a random seed -->
\`\`\`
\$ varns-roll monster | head -n 1
Whatever it rolls
\`\`\`
DOC
out=$("$python" "$samples" check --bin "$bin" --root "$work/root" 2>&1)
status=$?
[[ $status -eq 1 ]] || fail "check of a drifted document: status $status, not 1"
[[ "$out" == *"README.md:10: \$ varns-roll --list-classes | head -n 1"* ]] ||
    fail "check does not name the drifted sample:
$out"
[[ "$out" == *"-Not the first class"*"+$(head -n 1 <<<"$expected")"* ]] ||
    fail "check does not show the difference:
$out"
[[ "$out" == *"README.md:14: varns-roll commands that no test runs"* ]] ||
    fail "check does not refuse the bare block:
$out"
[[ "$out" == *"checked 2 commands in 1 documents; 1 blocks marked unchecked; 2 failures"* ]] ||
    fail "check's count: $out"

# Update fixes the drifted output (the bare block stays a failure until it is rewritten or,
# as here, removed with its fences).
sed -i '14,16d' "$work/root/README.md"
"$python" "$samples" update --bin "$bin" --root "$work/root" >"$work/update.log" ||
    fail "update failed"
out=$("$python" "$samples" check --bin "$bin" --root "$work/root" 2>&1) ||
    fail "check after update: $out"
grep -qx "$(head -n 1 <<<"$expected")" <(sed -n '11p' "$work/root/README.md") ||
    fail "update did not write the output: $(cat "$work/root/README.md")"
grep -q "Whatever it rolls" "$work/root/README.md" || fail "update touched the marked block"

line=$(cd "$work" && "$bin/varns-roll" human --seed 1 | sed -n 4p)
cat >"$work/root/docs/drift.md" <<DOC
# Drift

\`\`\`
\$ varns-roll human --seed 1 | sed -n 4p
$line
\`\`\`

A figure that the sample prints, quoted:

$line

A leftover figure:

  Attribute 1              7      11.48         16

\`\`\`
The prose after a stray fence.
\`\`\`

\`\`\`
never closed
DOC
out=$("$python" "$samples" check --bin "$bin" --root "$work/root" "$work/root/docs/drift.md" 2>&1)
status=$?
[[ $status -eq 1 ]] || fail "check of a document with stray fences: status $status, not 1"
[[ "$out" == *"docs/drift.md:16: a block that no test checks"* ]] ||
    fail "check does not refuse the prose behind a stray fence:
$out"
[[ "$out" == *"docs/drift.md:20: a fence that is never closed"* ]] ||
    fail "check does not refuse the fence never closed:
$out"
[[ "$out" == *"docs/drift.md:14: figures outside a sample that no sample of the document prints"* ]] ||
    fail "check does not find the leftover figure:
$out"
[[ "$out" != *"drift.md:10"* ]] || fail "check refuses a figure a sample prints:
$out"
[[ "$out" == *"checked 1 commands in 1 documents; 0 blocks marked unchecked; 4 failures"* ]] ||
    fail "check's count on the stray fences: $out"

[[ $failures -eq 0 ]] && echo "the sample checker finds drift, bare blocks, stray fences and figures, skips marked blocks, and updates"
exit $((failures > 0))
