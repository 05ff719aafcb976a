#!/bin/sh
# Stands in for the user's browser ($BROWSER) in the desktop tests: notes
# the address it is given.
printf '%s\n' "$*" >>"${SKELVANE_BROWSER_LOG:?}"
