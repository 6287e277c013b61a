#!/usr/bin/env bash
# Builds the Linux and Windows programs and regenerates the pictures of their main windows (a
# first start and a session), about windows and usage notes in docs/, taken by the end-to-end
# harness on a private virtual display (Wine for Windows), cropped to the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

for preset in linux windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j2 --target qingwu
done

status=0
shoot() {
    local build=$1 program=$2
    echo "== $build: $program"
    bash tests/support/with-xvfb.sh python3 tests/e2e/main_window.py --build "$build" \
        --program "$program" --screenshot "docs/main-window-$build.png" || status=1
}
shoot linux "$(pwd)/build/linux/qingwu"
shoot windows "$(pwd)/build/windows/qingwu.exe"
# A real session: a library clicked, a slot row clicked and a code typed, on both builds and
# the Windows build at 150 %.
for build in linux windows; do
    case $build in
        linux) program="$(pwd)/build/linux/qingwu" ;;
        windows) program="$(pwd)/build/windows/qingwu.exe" ;;
    esac
    echo "== $build: a session"
    bash tests/support/with-xvfb.sh python3 scripts/session_screenshot.py --build "$build" \
        --program "$program" --out "docs/session-$build.png" || status=1
done
echo "== windows at 144 DPI: a session"
QW_WINE_LOGPIXELS=144 bash tests/support/with-xvfb.sh python3 scripts/session_screenshot.py \
    --build windows --program "$(pwd)/build/windows/qingwu.exe" --dpi 144 \
    --out docs/session-windows-150.png || status=1

# The about window and the usage notes, taken by their end-to-end run.
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for build in linux windows; do
    case $build in
        linux) program="$(pwd)/build/linux/qingwu" ;;
        windows) program="$(pwd)/build/windows/qingwu.exe" ;;
    esac
    echo "== $build: about window and usage notes"
    if bash tests/support/with-xvfb.sh python3 tests/e2e/about_window.py --build "$build" \
        --program "$program" --screenshot-dir "$shots"; then
        cp "$shots/about-window-$build.png" "$shots/usage-notes-$build.png" docs/
    else
        status=1
    fi
done

if [ "$status" -ne 0 ]; then
    echo "Some window checks failed; look at the output above." >&2
fi
ls -l docs/main-window-linux.png docs/main-window-windows.png docs/session-*.png ||
    status=1
exit "$status"
