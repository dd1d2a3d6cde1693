#!/usr/bin/env bash
# samples_test.sh PYTHON SAMPLES_PY BIN_DIR
#
# The sample checker on a small document: a true sample passes, a drifted one and a bare
# varns-roll block fail (each named by its line), a marked block is skipped, and `update`
# rewrites the drifted output so that `check` then passes.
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

# Update fixes the drifted output (the bare block stays a failure until it is rewritten).
sed -i '/^varns-roll monster --seed 1$/d' "$work/root/README.md"
"$python" "$samples" update --bin "$bin" --root "$work/root" >"$work/update.log" ||
    fail "update failed"
out=$("$python" "$samples" check --bin "$bin" --root "$work/root" 2>&1) ||
    fail "check after update: $out"
grep -qx "$(head -n 1 <<<"$expected")" <(sed -n '11p' "$work/root/README.md") ||
    fail "update did not write the output: $(cat "$work/root/README.md")"
grep -q "Whatever it rolls" "$work/root/README.md" || fail "update touched the marked block"

[[ $failures -eq 0 ]] && echo "the sample checker finds drift and bare blocks, skips marked ones, and updates"
exit $((failures > 0))
