#!/bin/sh
# What help2man reads as qelhost's help: the program's own, with the footer's
# "Input:", "Output:" and "Exit status:" marked as sections of their own and
# the prose under the first two taken out of the indented-list form.
# $QELHOST names the program.
set -e
"$QELHOST" "$@" | sed -e '/^\(Input\|Output\):$/,/^$/s/^  //' -e 's/^\(Input\|Output\|Exit status\):$/*\1*/'
