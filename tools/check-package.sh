#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package as Debian would, and runs the programs it holds:
#   bash tools/check-package.sh [PACKAGE.deb]
# (default: dist/tarelog_<version>_<arch>.deb, as tools/package.sh writes it).
# Prints one line per check and "package: N passed, N failed"; exits 1 when one failed.
set -uo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Tarelog VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
release_date=$(sed -n "s/^## ${version//./\\.} (\([0-9-]*\))\$/\1/p" CHANGELOG.md | head -n 1)
deb=${1:-dist/tarelog_${version}_$(dpkg --print-architecture).deb}
passed=0
failed=0
check() { # NAME OUTCOME DETAIL
    if [ "$2" = ok ]; then
        passed=$((passed + 1))
        echo "ok   $1"
    else
        failed=$((failed + 1))
        echo "FAIL $1"
        [ -n "${3:-}" ] && sed 's/^/     /' <<<"$3"
    fi
}
outcome() { if "$@"; then echo ok; else echo fail; fi; }

if [ -z "$version" ] || [ ! -f "$deb" ]; then
    echo "check-package.sh: no package ${deb} (version \"${version}\" from CMakeLists.txt); run bash tools/package.sh" >&2
    exit 1
fi
echo "Checking ${deb} ($(stat -c %s "$deb") bytes)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"

# Lintian: no errors; a warning only when docs/packaging.md gives its reason.
lintian_out=$(lintian --fail-on none --pedantic --display-info "$deb" 2>&1)
lintian_rc=$?
echo "$lintian_out" | grep -v '^running with root privileges' | sed 's/^/     lintian: /'
check "lintian runs" "$([ $lintian_rc -eq 0 ] && echo ok)" "exit status $lintian_rc"
errors=$(grep '^E: ' <<<"$lintian_out")
check "lintian reports no error" "$([ -z "$errors" ] && echo ok)" "$errors"
undocumented=""
while read -r tag; do
    [ -n "$tag" ] && ! grep -qF -- "$tag" docs/packaging.md && undocumented+="$tag "
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' <<<"$lintian_out" | sort -u)
check "every lintian warning has its reason in docs/packaging.md" \
    "$([ -z "$undocumented" ] && echo ok)" "without a reason: $undocumented"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
check "Package tarelog, Version ${version}, Section science" \
    "$([ "$(field Package)/$(field Version)/$(field Section)" = "tarelog/${version}/science" ] && echo ok)" \
    "$(dpkg-deb -f "$deb" Package Version Section)"
check "Maintainer is a name and an address" "$(outcome grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)")" \
    "Maintainer: $(field Maintainer)"
depends=$(field Depends)
check "Depends names the Qt and database libraries" \
    "$([[ $depends == *libqt6core6* && $depends == *libqt6widgets6* && $depends == *libsqlite3-0* ]] && echo ok)" \
    "Depends: $depends"
check "Depends has the SVG icon engine, which Qt loads as a plugin" \
    "$([[ $depends == *libqt6svg6* ]] && echo ok)" "Depends: $depends"
check "README's install command names version ${version}" \
    "$(outcome grep -qF "sudo apt install ./dist/tarelog_${version}_" README.md)"
description=$(field Description)
check "the description says how to get the serial ports (dialout), without the source's comments" \
    "$([[ $description == *dialout* && $description != *SPDX* && $description != *'# '* ]] && echo ok)" \
    "$description"
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
check "no maintainer scripts (control holds control and md5sums only)" \
    "$([ "$control_files" = "control md5sums " ] && echo ok)" "control archive: $control_files"

# The files: exactly the list, in directories of their own only.
listing=$(dpkg-deb -c "$deb")
actual=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$listing" | sort)
expected=$(grep -v '^#' packaging/files.txt | sort)
check "the files are those of packaging/files.txt" "$([ "$actual" = "$expected" ] && echo ok)" \
    "$(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | sed 's/^</missing:/; s/^>/extra:  /')"
dirs=$(awk '$1 ~ /^d/ { sub(/^\./, "", $6); sub(/\/$/, "", $6); if ($6 != "") print $6 }' <<<"$listing" | sort)
parents=$(while read -r f; do d=$(dirname "$f"); while [ "$d" != / ]; do echo "$d"; d=$(dirname "$d"); done; done \
    <<<"$expected" | sort -u)
check "no directory but those holding the files" "$([ "$dirs" = "$parents" ] && echo ok)" \
    "$(diff <(echo "$parents") <(echo "$dirs") | grep '^>' | sed 's/^>/extra:/')"

dpkg-deb -x "$deb" "$root"
desktop_out=$(desktop-file-validate "$root/usr/share/applications/tarelog.desktop" 2>&1)
desktop_rc=$?
check "desktop-file-validate: no error, warning or hint" \
    "$([ $desktop_rc -eq 0 ] && [ -z "$desktop_out" ] && echo ok)" "$desktop_out"
metainfo="$root/usr/share/metainfo/example.tarelog.tarelog.metainfo.xml"
appstream_out=$(appstreamcli validate --no-net "$metainfo" 2>&1 && appstreamcli validate-tree --no-net "$root" 2>&1)
appstream_rc=$?
check "appstreamcli validate and validate-tree --no-net" "$([ $appstream_rc -eq 0 ] && echo ok)" "$appstream_out"
check "the AppStream release is ${version} of ${release_date}" \
    "$(outcome grep -q "<release version=\"${version}\" date=\"${release_date}\">" "$metainfo")" \
    "$(grep '<release ' "$metainfo")"
check "the Debian changelog starts with ${version}" \
    "$(outcome grep -q "^tarelog (${version}) " <<<"$(zcat "$root/usr/share/doc/tarelog/changelog.gz" | head -n 1)")"
sizes_ok=ok
sizes=""
for png in "$root"/usr/share/icons/hicolor/*x*/apps/tarelog.png; do
    want=$(basename "$(dirname "$(dirname "$png")")")
    got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")
    sizes+="$want: $got  "
    [ "$want" = "$got" ] || sizes_ok=fail
done
check "each icon is a PNG of its folder's size" "$sizes_ok" "$sizes"
manpages=""
for page in tarelog tarelog-sim; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"Tarelog ${version}\"" || manpages+="$page "
done
check "the manual pages carry the version" "$([ -z "$manpages" ] && echo ok)" "without it: $manpages"

# The programs, run from the unpacked tree.
check "tarelog --version from the package says ${version}" \
    "$([ "$("$root/usr/bin/tarelog" --version 2>&1)" = "tarelog ${version}" ] && echo ok)" \
    "$("$root/usr/bin/tarelog" --version 2>&1)"
check "tarelog-sim --version from the package says ${version}" \
    "$([ "$("$root/usr/bin/tarelog-sim" --version 2>&1)" = "tarelog-sim ${version}" ] && echo ok)" \
    "$("$root/usr/bin/tarelog-sim" --version 2>&1)"
decoded=$("$root/usr/bin/tarelog" decode --skip 1 samples/ticket.txt 2>&1)
check "tarelog decode from the package reads the sample ticket" \
    "$([ "$decoded" = '{"names":["Date","Time","G","T","N","","","",""],"values":[" 05/06/2024"," 10:20:30"," 12.50","  0.50"," 12.00","","","",""]}' ] && echo ok)" \
    "$decoded"

echo "Installed-Size: $(field Installed-Size) KiB; Depends: $depends"
echo "package: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
