#!/usr/bin/env bash
# Renders the program's icon from stavo.svg: PNG files in the sizes the desktops ask for, and the
# Windows icon file holding them all (the largest as PNG, as Windows expects). The rendered files are kept in the repository; run this
# after changing the drawing (rsvg-convert and icotool come with scripts/setup).
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 24 32 48 64 128 256)
pngs=()
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" stavo.svg --output "stavo_$size.png"
  [ "$size" -eq 256 ] && pngs+=("--raw=stavo_$size.png") || pngs+=("stavo_$size.png")
done
icotool --create --output stavo.ico "${pngs[@]}"
