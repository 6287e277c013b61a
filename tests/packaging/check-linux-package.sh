#!/usr/bin/env bash
# Installs the Linux build into a temporary prefix and builds its .deb, then checks what a
# user's system gets: the program, a valid desktop entry and AppStream data, the icon at
# every size, and package dependencies on the real runtime libraries.
# Usage: check-linux-package.sh <linux build dir> <version>
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
id=org.qingwu.qingwu
expected=(
    bin/qingwu
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
)
for size in 16 24 32 48 64 128; do
    expected+=("share/icons/hicolor/${size}x$size/apps/qingwu.png")
    png="$work/prefix/share/icons/hicolor/${size}x$size/apps/qingwu.png"
    [ -f "$png" ] || fail "missing icon $png"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x$size" ] || fail "icon $png is not ${size}x$size"
done
installed=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"
[ -x "$work/prefix/bin/qingwu" ] || fail "bin/qingwu is not executable"

desktop-file-validate "$work/prefix/share/applications/$id.desktop"
grep -qx 'Name=松岚键宝' "$work/prefix/share/applications/$id.desktop" || fail "desktop entry name"
grep -qx 'Categories=Utility;Game;' "$work/prefix/share/applications/$id.desktop" || fail "categories"
grep -qx 'Icon=qingwu' "$work/prefix/share/applications/$id.desktop" || fail "icon name"
appstreamcli validate --no-net "$work/prefix/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$version\"" "$work/prefix/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo release is not $version"
echo "install: ${#expected[@]} files, desktop entry and metainfo valid"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/*.deb)
[ "$(basename "$deb")" = "qingwu_${version}_amd64.deb" ] || fail "package file $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
depend_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
# The libraries the program links, each by the package that ships it.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxtst6 libpulse0; do
    grep -qxF "$package" <<<"$depend_names" || fail "Depends lacks $package: $depends"
done
# ...and nothing that only building needs.
! grep -Eq -- '-dev\b|qt6-base|cmake' <<<"$depends" || fail "Depends names a build package: $depends"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
[ "$contents" = "$wanted" ] || fail "package contents differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$contents"))"
# The packaged program is stripped but whole: it answers --version without a display.
dpkg-deb -x "$deb" "$work/root"
out=$(env -u DISPLAY "$work/root/usr/bin/qingwu" --version)
[ "$out" = "松岚键宝 $version" ] || fail "packaged program --version printed '$out'"
echo "deb: $(basename "$deb"), contents and dependencies as expected"
