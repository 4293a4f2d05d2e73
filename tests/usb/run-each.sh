#!/bin/sh
# Inside the USB test machine: runs each program given in turn, whatever the one
# before did; exits 1 when any failed.
status=0
for program in "$@"; do
  echo "==> $program"
  "$program" || status=1
done
exit $status
