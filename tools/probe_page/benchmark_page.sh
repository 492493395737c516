#!/usr/bin/env bash
# Seconds per page for layout plus recognition through the library's exported
# interface (probe_page), beside the tesseract command on the same page.
# Usage: benchmark_page.sh BIN_DIR [RUNS]   (BIN_DIR of a Release build)
set -euo pipefail
bin="${1:?usage: benchmark_page.sh BIN_DIR [RUNS]}"
runs="${2:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A full A4 page: the renderer's sample paragraphs repeated until the page is full.
/usr/bin/python3 "$here/../render_pages/render_pages.py" --out "$work" --name sample --page a4 >/dev/null
for _ in 1 2 3 4 5 6 7 8; do cat "$work/sample.txt"; done >"$work/long.txt"
/usr/bin/python3 "$here/../render_pages/render_pages.py" --out "$work" --name a4 --page a4 --dpi 300 \
    --text "$work/long.txt" >/dev/null 2>&1
export QT_QPA_PLATFORM=offscreen OMP_THREAD_LIMIT=1

seconds() {  # command... -> best wall time of $runs runs
    local best=""
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        best=$(echo "$start $end ${best:-999999}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
    done
    echo "$best"
}

chars=$(tr -d ' \n' <"$work/a4.txt" | wc -m)
ours=$(seconds "$bin/probe_page" "$work/a4.tif")
theirs=$(seconds tesseract "$work/a4.tif" "$work/tess" -l jpn --psm 3)
"$bin/probe_page" "$work/a4.tif" >"$work/a4.hyp" 2>/dev/null
tesseract "$work/a4.tif" "$work/tess" -l jpn --psm 3 >/dev/null 2>&1
cer_ours=$(/usr/bin/python3 "$here/../../../shared/tools/cer.py" cjk "$work/a4.txt" "$work/a4.hyp" | awk '{print $4}')
cer_theirs=$(/usr/bin/python3 "$here/../../../shared/tools/cer.py" cjk "$work/a4.txt" "$work/tess.txt" | awk '{print $4}')
printf 'rendered A4 Japanese page, 300 dpi, %s characters, best of %s runs\n' "$chars" "$runs"
printf '  layout + recognition (probe_page): %6.2f s/page  CER %s\n' "$ours" "$cer_ours"
printf '  tesseract -l jpn --psm 3:          %6.2f s/page  CER %s\n' "$theirs" "$cer_theirs"
