#!/bin/sh
# What help2man reads as qelhost's help: the program's own, with the footer's
# "Input:", "Output:", "Partitioned runs:" and "Exit status:" marked as sections
# of their own and the prose under the first three taken out of the indented-list form.
# $QELHOST names the program.
set -e
"$QELHOST" "$@" | sed -e '/^\(Input\|Output\|Partitioned runs\):$/,/^$/s/^  //' \
  -e 's/^\(Input\|Output\|Partitioned runs\|Exit status\):$/*\1*/'
