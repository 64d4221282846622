#!/usr/bin/env bash
# A quest that loops on "pause" and "goto" while it offers a button is chosen 100,000 times
# in one walkthrough with the stack limited to 1 MB: choices made during waits must not
# pile up on the stack, and the walk must end cleanly while the quest still runs.
# Usage: many_choices_test.sh TAVRIN_CLI
set -euo pipefail
cli=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-many-XXXXXX")
trap 'rm -rf "$dir"' EXIT
printf ':start\r\npln Frame #n$\r\nbtn go, Go\r\n:loop\r\npause 1000\r\ngoto loop\r\n:go\r\nn = n + 1\r\ngoto start\r\n' >"$dir/loop.qst"
awk 'BEGIN { for (i = 0; i < 100000; i++) print 1 }' >"$dir/walk.txt"
status=0
(ulimit -s 1024 && exec "$cli" play --json --walk "$dir/walk.txt" "$dir/loop.qst") \
  >"$dir/out.json" 2>"$dir/err.txt" || status=$?
if [ "$status" != 0 ]; then
  echo "tavrin-cli exited with $status"; tail -n 5 "$dir/err.txt"; exit 1
fi
stops=$(grep -c '"waiting": "pause"' "$dir/out.json" || true)
if [ "$stops" != 100001 ]; then
  echo "expected 100001 stops in pauses, got $stops"; tail -n 2 "$dir/out.json"; exit 1
fi
if ! tail -n 1 "$dir/out.json" | grep -q '"screen": "Frame 100000\\n"'; then
  echo "the last stop does not show the 100000th frame:"; tail -n 1 "$dir/out.json"; exit 1
fi
[ ! -s "$dir/err.txt" ] || { echo "unexpected complaints:"; head -n 5 "$dir/err.txt"; exit 1; }
echo "100000 choices made"
