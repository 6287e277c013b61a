#!/usr/bin/env bash
# Installs the Linux build into a temporary prefix and checks its .deb: what a user's system
# gets is the program, a valid desktop entry and AppStream data, the icon at every size, the
# marker of an installed copy, the copyright file and changelog Debian asks for, and package
# dependencies on the real runtime libraries. Installing needs the program alone, not the
# tests of the tree.
# Usage: check-linux-package.sh <linux build dir> <version> <.deb made from that tree>
set -euo pipefail
build=$1
version=$2
deb=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The install step builds nothing: what it needs is the program, built beforehand.
if [ -f "$build/build.ninja" ]; then
    inputs=$(ninja -C "$build" -t query CMakeFiles/install.util | sed -n '/^  input:/,/^  outputs:/p')
    ! grep -qx ' *all' <<<"$inputs" || fail "installing builds every target first:"$'\n'"$inputs"
fi

cmake --install "$build" --prefix "$work/prefix" >/dev/null
id=org.qingwu.qingwu
expected=(
    bin/qingwu
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/qingwu/installed
    share/doc/qingwu/copyright
    share/doc/qingwu/changelog.gz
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

# Valid with no hint either: one main category, so the entry shows once in the menu.
desktop=$work/prefix/share/applications/$id.desktop
findings=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry: $findings"
[ -z "$findings" ] || fail "desktop entry: $findings"
grep -qx 'Name=松岚键宝' "$desktop" || fail "desktop entry name"
grep -qx 'Categories=Utility;Accessibility;' "$desktop" || fail "categories"
grep -qx 'Icon=qingwu' "$desktop" || fail "icon name"
appstreamcli validate --no-net "$work/prefix/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$version\"" "$work/prefix/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo release is not $version"

# The copyright file in the machine-readable format, with the licence the AppStream data
# names; the changelog compressed without name or time stamp, its newest entry this version.
doc=$work/prefix/share/doc/qingwu
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright file is not in the machine-readable format"
licence=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$work/prefix/share/metainfo/$id.metainfo.xml")
for field in 'Files: \*' 'Copyright: .+' "License: $licence"; do
    grep -Eqx "$field" "$doc/copyright" || fail "copyright file lacks '$field'"
done
gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip data"
# gzip -n: no file name flag (byte 4, bit 3) and a zero time stamp (bytes 5-8).
header=$(od -An -tx1 -N8 "$doc/changelog.gz" | tr -d ' \n')
[ "${header:6:2}" = 00 ] && [ "${header:8:8}" = 00000000 ] ||
    fail "changelog.gz keeps a name or time stamp (header $header)"
zcat "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not $version"
echo "install: ${#expected[@]} files, desktop entry, metainfo, copyright and changelog valid"

[ "$(basename "$deb")" = "qingwu_${version}_amd64.deb" ] || fail "package file $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
depend_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
# The libraries the program links, each by the package that ships it, and Qt's translations.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxtst6 libpulse0 \
    qt6-translations-l10n; do
    grep -qxF "$package" <<<"$depend_names" || fail "Depends lacks $package: $depends"
done
# ...and nothing that only building needs.
! grep -Eq -- '-dev\b|qt6-base|cmake' <<<"$depends" || fail "Depends names a build package: $depends"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
[ "$contents" = "$wanted" ] || fail "package contents differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$contents"))"
# The documentation as Debian's tools read it: readable by all, and no lintian error.
modes=$(dpkg-deb -c "$deb" | awk '$6 ~ /share\/doc\/qingwu\/./ {print $1}' | sort -u)
[ "$modes" = "-rw-r--r--" ] || fail "documentation modes: $modes"
if lint=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1); then :; else
    fail "lintian reports errors:"$'\n'"$lint"
fi
# The packaged program is stripped but whole: it answers --version without a display.
dpkg-deb -x "$deb" "$work/root"
out=$(env -u DISPLAY "$work/root/usr/bin/qingwu" --version)
[ "$out" = "松岚键宝 $version" ] || fail "packaged program --version printed '$out'"
echo "deb: $(basename "$deb"), contents and dependencies as expected"
