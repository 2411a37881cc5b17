#!/bin/sh
# Runs a command with a small file system of its own: a tmpfs of SIZE (as mount spells it, 8m) at a
# fresh folder whose path is in STAVO_SMALL_DISK. It is mounted in a private mount namespace, so it
# goes with the command and nothing stays mounted; inside, the command may remount it (to grow it).
# Where no such namespace can be had, the command runs without one and STAVO_SMALL_DISK_UNAVAILABLE
# says why, for the test to skip.
# Usage: with_small_disk.sh SIZE COMMAND [ARGUMENT...]
size=$1
shift
folder=$(mktemp -d) || exit 1
mounting='mount -t tmpfs -o "size=$1" tmpfs "$2"'
if reason=$(unshare -rm sh -c "$mounting" sh "$size" "$folder" 2>&1); then
  unshare -rm sh -c "$mounting"' && shift 2 && exec "$@"' sh "$size" "$folder" env STAVO_SMALL_DISK="$folder" "$@"
else
  STAVO_SMALL_DISK_UNAVAILABLE="no tmpfs of its own (unshare -rm, mount): ${reason:-unshare failed}" "$@"
fi
status=$?
rmdir "$folder"
exit $status
