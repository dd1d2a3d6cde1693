#!/bin/sh
# Runs a GoogleTest program of the WebAssembly build under node, leaving out the tests named
# after it ("Suite.Test=why" each): prints each one left out with its reason, and how many.
node=$1
program=$2
shift 2
filter=
for excluded in "$@"; do
    echo "left out under node: ${excluded%%=*}: ${excluded#*=}"
    filter="$filter${filter:+:}${excluded%%=*}"
done
echo "left out under node: $# of $(basename "$program" .js)"
exec "$node" "$program" ${filter:+--gtest_filter=-$filter}
