#!/bin/sh
# Binarises phototest.tif under a left-to-right lighting ramp and has
# Tesseract read the results: the block threshold map must read the page
# (character error rate below 5 %) where a fixed threshold of 128 does not
# (above 15 %). Exits 77 (skipped) without tesseract.
# Usage: check_probe.sh <probe executable> <shared folder> <scratch folder>
set -e
probe=$1 shared=$2 out=$3
command -v tesseract >/dev/null 2>&1 || exit 77
page=$shared/data/pages/phototest.tif
truth=$shared/data/pages/phototest.gold.txt
"$probe" "$page" "$out" 0.35 >/dev/null
cer() {
    tesseract "$out/$1.png" "$out/$1" -l eng --dpi 300 >/dev/null 2>&1
    python3 "$shared/tools/cer.py" latin "$truth" "$out/$1.txt" | awk '{print $4}'
}
map=$(cer map)
fixed=$(cer fixed128)
echo "character error rate: map $map, fixed 128 $fixed"
python3 -c "import sys; sys.exit(0 if $map < 0.05 and $fixed > 0.15 else 1)"
