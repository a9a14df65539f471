#!/usr/bin/env bash
# Memory figures of the HTML view, in the build ./run tamsel makes: the peak resident memory of a
# process showing pages, and how busy it keeps the processor while a page with animations is on
# show and nothing else happens.
#     bench/memory.sh [DOCS]
# DOCS (or the environment's TW_DOCS_HTML) is a folder of real HTML pages, such as the manuals
# of a documentation package (default: /usr/share/doc/python3/html, from python3-doc); its
# figure is skipped when the folder is absent. Each figure comes from a process of its own:
#   textarea-page   six TEXTAREAs of 2,000,000,000 rows and columns (330 bytes)
#   gif-page        an 85-byte animated GIF of 32,000 x 2,000 declared pixels, placed ten times
#   gif-in-limit    the same with a logical screen of 4,000 x 4,000, which the view accepts
#   docs            every page of DOCS in turn, in one view
# Pages are shown in an 800 x 600 view and scrolled through; the two small pages also go
# through render_html (the whole page at once, up to 16,000 pixels high).
set -euo pipefail
cd "$(dirname "$0")/.."
docs="${1:-${TW_DOCS_HTML:-/usr/share/doc/python3/html}}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTW_TESTS=ON -DTW_BENCH=OFF -DTW_FUZZ=OFF -DTW_SANITIZE=OFF >/dev/null
cmake --build build/release --target memory_pages render_html -- -j"${JOBS:-4}" >/dev/null
bin="$PWD/build/release/bin"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
def gif(width, height):
    # Two 1 x 1 frames, a tenth of a second each, looping for ever.
    def frame(index):
        code = 4 | (index << 3) | (5 << 6)  # clear, the pixel, end: 3-bit codes
        return (b'\x21\xf9\x04\x00\x0a\x00\x00\x00' + b'\x2c' + struct.pack('<HHHH', 0, 0, 1, 1) + b'\x00'
                + b'\x02\x02' + bytes([code & 0xFF, code >> 8]) + b'\x00')
    return (b'GIF89a' + struct.pack('<HH', width, height) + b'\x80\x00\x00' + b'\x00\x00\x00\xff\xff\xff'
            + b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00' + frame(0) + frame(1) + b'\x3b')
open(f'{work}/big.gif', 'wb').write(gif(32000, 2000))
open(f'{work}/mid.gif', 'wb').write(gif(4000, 4000))
open(f'{work}/textarea-page.html', 'w').write(
    '<html><body>\n' + '<textarea rows=2000000000 cols=2000000000>x</textarea>\n' * 6 + '</body></html>\n')
for name, picture in (('gif-page', 'big.gif'), ('gif-in-limit', 'mid.gif')):
    open(f'{work}/{name}.html', 'w').write('<html><body>\n' + f'<img src="{picture}">\n' * 10 + '</body></html>\n')
PY

printf '%-14s %s\n' "figure" "view 800 x 600, scrolled through (peak resident MiB, seconds, CPU while idle)"
for page in textarea-page gif-page gif-in-limit; do
    printf '%-14s %s\n' "$page" "$("$bin/memory_pages" --idle 5 "$work/$page.html" 2>"$work/stderr")"
done
if [ -d "$docs" ]; then
    printf '%-14s %s\n' "docs" "$("$bin/memory_pages" "$docs" 2>"$work/stderr") ($docs)"
else
    printf '%-14s %s\n' "docs" "skipped: no folder $docs (apt-get install python3-doc, or give a folder)"
fi
if [ -x /usr/bin/time ]; then
    printf '\n%-14s %s\n' "figure" "render_html, whole page (peak resident MiB, seconds)"
    for page in textarea-page gif-page gif-in-limit; do
        /usr/bin/time -f "%M %e" -o "$work/time" "$bin/render_html" "$work/$page.html" "$work/out.png" >/dev/null 2>&1
        read -r kib seconds <"$work/time"
        printf '%-14s peak_mib=%d seconds=%s\n' "$page" $((kib / 1024)) "$seconds"
    done
fi
