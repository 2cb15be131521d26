#!/bin/sh
# Installs the build into a temporary prefix and checks what landed there: the files of a
# desktop program, run paths that stay inside the prefix, the desktop entry under
# desktop-file-validate and the AppStream metadata under appstreamcli (both skipped with a
# message when missing). With "package", also builds the .deb with CPack and compares its
# contents with the install tree under /usr.
#   check_install.sh BUILD_DIR [package]
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/lumelo lib/lumelo/libfolion.so lib/lumelo/libzel_reader.so lib/lumelo/libcommon.so \
         lib/lumelo/qml/orvane/folion/qmlcomponents/libFolionQml.so lib/lumelo/qml/orvane/folion/qmlcomponents/qmldir \
         lib/lumelo/qml/orvane/zelreader/libZelReaderQml.so lib/lumelo/qml/orvane/zelreader/qmldir \
         share/applications/app.lumelo.Lumelo.desktop share/metainfo/app.lumelo.Lumelo.metainfo.xml \
         share/mime/packages/app.lumelo.Lumelo.xml share/icons/hicolor/scalable/apps/app.lumelo.Lumelo.svg \
         share/icons/hicolor/48x48/apps/app.lumelo.Lumelo.png share/icons/hicolor/256x256/apps/app.lumelo.Lumelo.png \
         share/doc/lumelo/copyright share/doc/lumelo/changelog.gz share/man/man1/lumelo.1.gz; do
    [ -f "$prefix/$f" ] || { echo "missing: $f"; fail=1; }
done
# Every library the program and its plug-ins load is found inside the prefix or the system.
for f in "$prefix/bin/lumelo" "$prefix"/lib/lumelo/*.so "$prefix"/lib/lumelo/qml/orvane/*/*.so "$prefix"/lib/lumelo/qml/orvane/*/*/*.so; do
    [ -f "$f" ] || continue
    if (cd / && ldd "$f") | grep -q "not found"; then echo "unresolved libraries in $f"; fail=1; fi
    if readelf -d "$f" | grep -E "R(UN)?PATH" | grep -v '\$ORIGIN' | grep -q .; then echo "run path outside the prefix in $f"; fail=1; fi
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/app.lumelo.Lumelo.desktop" || fail=1
    echo "desktop-file-validate: checked"
else
    echo "SKIP: desktop-file-validate is missing (scripts/setup installs desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$prefix/share/metainfo/app.lumelo.Lumelo.metainfo.xml" || fail=1
else
    echo "SKIP: appstreamcli is missing (scripts/setup installs appstream)"
fi
if command -v update-mime-database >/dev/null; then
    # The container's type, compiled as the system does it: known by its magic and its name.
    update-mime-database "$prefix/share/mime" || fail=1
    [ -f "$prefix/share/mime/application/x-zel.xml" ] || { echo "mime: no application/x-zel"; fail=1; }
    grep -q "ZELABOOK" "$prefix/share/mime/magic" || { echo "mime: no magic for the container"; fail=1; }
    grep -q "application/x-zel:\*\.zel" "$prefix/share/mime/globs" || { echo "mime: no *.zel"; fail=1; }
    echo "update-mime-database: application/x-zel by magic and name"
    # What it wrote is the system's to make, not part of the install.
    find "$prefix/share/mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +
else
    echo "SKIP: update-mime-database is missing (shared-mime-info)"
fi

if [ "${2:-}" = package ]; then
    if ! command -v dpkg-shlibdeps >/dev/null; then
        echo "SKIP: dpkg-shlibdeps is missing (dpkg-dev)"
    else
        cpack --config "$build/CPackConfig.cmake" -B "$tmp/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$tmp/deb" >"$tmp/cpack.log" 2>&1 \
            || { cat "$tmp/cpack.log"; exit 1; }
        deb=$(ls "$tmp"/deb/lumelo_*.deb)
        dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "/", $6); print $6 }' | sort > "$tmp/package.txt"
        (cd "$tmp" && find usr -type f -o -type l) | sed 's|^|/|' | sort > "$tmp/tree.txt"
        if diff -u "$tmp/tree.txt" "$tmp/package.txt"; then
            echo "package: $(wc -l < "$tmp/package.txt") files, as installed"
        else
            echo "package contents differ from the install tree (- tree, + package)"; fail=1
        fi
        dpkg-deb -f "$deb" Depends | grep -q "qml-module-qtquick2" || { echo "package: no QML module in Depends"; fail=1; }
    fi
fi
[ "$fail" = 0 ] && echo "install: all well"
exit "$fail"
