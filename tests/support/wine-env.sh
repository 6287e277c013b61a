#!/usr/bin/env bash
# Source this to run the Windows build's programs under Wine: a private, cached prefix with
# code page 936 and Wine's virtual desktop (needed for keyboard focus and fast window
# teardown without a window manager). Sets WINEPREFIX and friends; call qw_wine_prepare once.
QW_WINE_PREFIX=${QW_WINE_PREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wine-prefix}
export WINEPREFIX=$QW_WINE_PREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Code page 936 comes from the locale Wine starts in. Code page 936 alone works without a
# generated locale, but Wine then cannot map Chinese file names to UNIX ones: generate the
# zh_CN.UTF-8 locale privately (LOCPATH) once.
QW_WINE_LOCALES=${QW_WINE_LOCALES:-$QW_WINE_PREFIX-locales}
qw_wine() { LOCPATH=$QW_WINE_LOCALES LC_ALL=zh_CN.UTF-8 wine "$@"; }

qw_wine_prepare() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Parallel tests may prepare at the same time: one builds, the others wait.
    (
        flock 9
        if [ ! -d "$QW_WINE_LOCALES/zh_CN.UTF-8" ]; then
            mkdir -p "$QW_WINE_LOCALES"
            localedef -c -i zh_CN -f UTF-8 "$QW_WINE_LOCALES/zh_CN.UTF-8" >/dev/null 2>&1 || true
        fi
        if [ ! -f "$WINEPREFIX/.qw-ready" ]; then
            rm -rf "$WINEPREFIX"
            LOCPATH=$QW_WINE_LOCALES LC_ALL=zh_CN.UTF-8 wineboot -i >/dev/null 2>&1 || true
            # Debian's Wine does not find its own Marlett font, and the caption buttons then
            # show as the letters "0", "1" and "r".
            cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
            local reg
            reg=$(mktemp --suffix=.reg)
            printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1024x768"\r\n' >"$reg"
            qw_wine regedit "$reg" >/dev/null 2>&1
            rm -f "$reg"
            wineserver -w
            touch "$WINEPREFIX/.qw-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}
