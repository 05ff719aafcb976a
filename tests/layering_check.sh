#!/usr/bin/env bash
# Fails when a file includes from a folder above its own. The engine runs
# page -> rules -> output -> job -> standin, with platform/ (files,
# profiles) on page/; none of it includes Qt. desktop/ holds the Qt pieces and knows nothing of
# the wizard. cli/ stands on the engine alone: no Qt, no wizard, no desktop.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

allowed() {
  case $1 in
    page) echo "page" ;;
    rules) echo "page rules" ;;
    output) echo "page rules output" ;;
    platform) echo "page platform" ;;
    job) echo "page rules output platform job" ;;
    standin) echo "page rules output platform job standin" ;;
    cli) echo "page rules output platform job standin cli" ;;
    desktop) echo "desktop" ;;
  esac
}

status=0
for folder in page rules output platform job standin cli desktop; do
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      target=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$line")
      if [[ "$line" == *'"'*/* ]] && ! grep -qw -- "$target" <<<"$(allowed "$folder")"; then
        echo "$file: $line reaches from $folder/ into $target/"
        status=1
      fi
    done < <(grep -E '^#include "' "$file" || true)
    if [ "$folder" != desktop ] && grep -qE '^#include <Q' "$file"; then
      echo "$file: includes the window toolkit, which only desktop/ and the wizard may"
      status=1
    fi
  done
done
exit $status
