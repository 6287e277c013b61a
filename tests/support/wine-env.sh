#!/usr/bin/env bash
# Source this to run the Windows build's programs under Wine: a private, cached prefix with
# code page 936 and Wine's virtual desktop (needed for keyboard focus and fast window
# teardown without a window manager). Sets WINEPREFIX and friends; call qw_wine_prepare once.
# With QW_WINE_LOGPIXELS set (e.g. 144 for 150 %), the screen has that DPI, in a prefix of its
# own beside the shared one (Wine reads LogPixels at start-up, so prefixes cannot share it).
qw_build_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build
if [ -n "${QW_WINE_LOGPIXELS:-}" ]; then
    QW_WINE_PREFIX=${QW_WINE_PREFIX:-$qw_build_dir/wine-prefix-${QW_WINE_LOGPIXELS}dpi}
    # The locale does not depend on the DPI: the shared prefix's copy serves.
    QW_WINE_LOCALES=${QW_WINE_LOCALES:-$qw_build_dir/wine-prefix-locales}
fi
QW_WINE_PREFIX=${QW_WINE_PREFIX:-$qw_build_dir/wine-prefix}
export WINEPREFIX=$QW_WINE_PREFIX
export WINEDEBUG=${QW_WINEDEBUG:--all}  # QW_WINEDEBUG=err+all shows Wine's errors
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Code page 936 comes from the locale Wine starts in. Code page 936 alone works without a
# generated locale, but Wine then cannot map Chinese file names to UNIX ones: generate the
# zh_CN.UTF-8 locale privately (LOCPATH) once.
QW_WINE_LOCALES=${QW_WINE_LOCALES:-$QW_WINE_PREFIX-locales}
# QW_WINE_LC_ALL starts it in another locale (one without Chinese, to try the failures).
qw_wine() { LOCPATH=$QW_WINE_LOCALES LC_ALL=${QW_WINE_LC_ALL:-zh_CN.UTF-8} wine "$@"; }

qw_wine_prepare() {
    mkdir -p "$(dirname "$WINEPREFIX")" "$(dirname "$QW_WINE_LOCALES")"
    # Parallel tests may prepare at the same time: one builds, the others wait. Prefixes of
    # other DPIs share the locale, which has a lock of its own.
    (
        flock 8
        if [ ! -d "$QW_WINE_LOCALES/zh_CN.UTF-8" ]; then
            mkdir -p "$QW_WINE_LOCALES"
            localedef -c -i zh_CN -f UTF-8 "$QW_WINE_LOCALES/zh_CN.UTF-8" >/dev/null 2>&1 || true
        fi
    ) 8>"$QW_WINE_LOCALES.lock"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.qw-ready" ]; then
            rm -rf "$WINEPREFIX"
            LOCPATH=$QW_WINE_LOCALES LC_ALL=zh_CN.UTF-8 wineboot -i >/dev/null 2>&1 || true
            # Debian's Wine does not find its own Marlett font, and the caption buttons then
            # show as the letters "0", "1" and "r".
            cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
            local reg
            reg=$(mktemp --suffix=.reg)
            printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1024x768"\r\n' >"$reg"
            if [ -n "${QW_WINE_LOGPIXELS:-}" ]; then
                printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n' \
                    "$QW_WINE_LOGPIXELS" >>"$reg"
            fi
            qw_wine regedit "$reg" >/dev/null 2>&1
            rm -f "$reg"
            wineserver -w
            touch "$WINEPREFIX/.qw-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}
