#!/usr/bin/env bash
# The manual pages render without a warning and name every option of
# skelvane-cli --help; the bash completion offers the commands, each
# command's options (every one the help names), option values and files.
#
#   cli_docs_test.sh SOURCE_DIR SKELVANE_CLI
set -uo pipefail
source_dir=$1
cli=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help_options=$("$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ "$(wc -l <<<"$help_options")" -ge 14 ] || fail "too few options in --help: $help_options"

for page in skelvane-cli.1 skelvane.1; do
  file=$source_dir/doc/$page
  said=$(groff -man -ww -z "$file" 2>&1)
  [ -z "$said" ] || fail "groff warns on $page: $said"
  said=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$said" ] || fail "man warns on $page: $said"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^SYNOPSIS" || fail "$page renders no SYNOPSIS"
done
rendered=$(MANWIDTH=200 man -l "$source_dir/doc/skelvane-cli.1" 2>/dev/null | col -b)
for option in $help_options; do
  grep -q -- "$option\b" <<<"$rendered" || fail "skelvane-cli(1) does not name $option"
done

# Completion, in a folder of a page, a text file and a folder.
if [ ! -f /usr/share/bash-completion/bash_completion ]; then
  fail "bash-completion is not installed"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
  touch order.htm index.HTML notes.txt
  mkdir site
  # shellcheck disable=SC1091
  source /usr/share/bash-completion/bash_completion
  # shellcheck disable=SC1090
  source "$source_dir/doc/skelvane-cli.bash-completion"

  # The sorted words offered for the command line $1, whose last word is
  # the one being completed.
  offered() {
    local line=$1
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _skelvane_cli skelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
  }
  expect() {
    local got
    got=$(offered "$1")
    [ "$got" = "$2" ] || fail "completing '$1': got '$got', want '$2'"
  }
  expect "skelvane-cli " "build fields forms rules set-program-folder try"
  expect "skelvane-cli f" "fields forms"
  expect "skelvane-cli -" "--help --version"
  expect "skelvane-cli forms -" "--help --json"
  expect "skelvane-cli rules order.htm --" "--display --help --json --select"
  expect "skelvane-cli forms " "index.HTML order.htm site"
  expect "skelvane-cli fields --select " "1 2 3"
  expect "skelvane-cli fields --select 2 o" "order.htm"
  expect "skelvane-cli build --form-number 1" "1 10"
  expect "skelvane-cli build --account " ""
  expect "skelvane-cli build --rule " ""
  expect "skelvane-cli build order.htm -o " "index.HTML notes.txt order.htm site"
  expect "skelvane-cli build --template n" "notes.txt"
  expect "skelvane-cli build --account 23456 --in" "--in-place"
  expect "skelvane-cli build order.htm --scr" "--script-before-form"
  expect "skelvane-cli set-program-folder " "site"
  expect "skelvane-cli try --" "--help --open --port"
  expect "skelvane-cli try --port " ""
  expect "skelvane-cli try --port 8080 o" "order.htm"
  expect "skelvane-cli try order.htm --o" "--open"
  build_options=$(offered "skelvane-cli build --")
  for option in $help_options; do
    case $option in --version) continue ;; esac
    for command in build rules try; do
      [[ " $(offered "skelvane-cli $command --") " == *" $option "* ]] && continue 2
    done
    fail "no completion offers $option (build offers: $build_options)"
  done
fi

[ "$failures" -eq 0 ] && echo "manual pages and completion: all checks passed"
exit $((failures > 0))
