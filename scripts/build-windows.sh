#!/usr/bin/env bash
# Usage: scripts/build-windows.sh — cross-builds Quillpost for 64-bit Windows with Debian's
# mingw-w64. Installs the cross compilers, wine64 and the autotools; builds c-ares, OpenSSL,
# libidn2 and qtbase from Debian's own source packages into a prefix cached outside the
# clone (${XDG_CACHE_HOME:-~/.cache}/quillpost-windows, keyed by the source versions, so a second
# run reuses it), then cross-builds both programs into build-windows/ and writes
# build-windows/quillpost-windows-x86_64.zip. QUILLPOST_WINDOWS_DEPS_ONLY=1 stops after the
# dependencies.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
host=x86_64-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillpost-windows

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The host build's packages: the host Qt's tools build the Windows qtbase, and the installed
# development packages name the source versions to fetch.
"$top/scripts/install-deps.sh" run
packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64
    autoconf automake libtool make dpkg-dev ninja-build zip
    # Sources of the test framework, built for Windows by scripts/test-windows.sh.
    googletest
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

deps=(c-ares openssl libidn2 qt6-base)
sources=$cache/sources
mkdir -p "$sources"

# A temporary deb-src entry for every deb entry of the machine's apt sources (same URIs, suites,
# components and keyring), in an apt state of its own: the machine's sources and lists are never
# touched, and the entry goes with the folder.
apt=$(mktemp -d)
trap 'rm -rf "$apt"' EXIT
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = "" }
         /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ && !/(^|\n)Enabled: *no/ {
             n = split($0, line, "\n")
             for (i = 1; i <= n; i++) {
                 if (line[i] ~ /^#/) continue
                 if (line[i] ~ /^Types:/) line[i] = "Types: deb-src"
                 print line[i]
             }
             print ""
         }' "$f" >>"$apt/parts/quillpost-src.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$f" >>"$apt/parts/quillpost-src.list"
done
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")

# The versions apt-get source fetches today; offline, the ones fetched last time.
declare -A version
if apt-get "${apt_opts[@]}" update -qq; then
    for n in "${deps[@]}"; do
        dsc=$(apt-get "${apt_opts[@]}" source --print-uris -qq "$n" | awk '$2 ~ /\.dsc$/ { print $2; exit }')
        version[$n]=${dsc#"${n}_"}
        version[$n]=${version[$n]%.dsc}
    done
    for n in "${deps[@]}"; do echo "$n ${version[$n]}"; done >"$cache/versions"
elif [ -f "$cache/versions" ]; then
    echo "apt sources unreachable: using the source versions fetched last time" >&2
    while read -r n v; do version[$n]=$v; done <"$cache/versions"
else
    echo "apt sources unreachable and nothing fetched before" >&2
    exit 1
fi
key=$(for n in "${deps[@]}"; do echo "$n=${version[$n]}"; done | sha256sum | cut -c1-12)
prefix=$cache/deps-$key
mkdir -p "$prefix"
export QUILLPOST_WINDOWS_PREFIX=$prefix
toolchain=$top/cmake/mingw-w64-x86_64.cmake

# Fetches (unpacked, Debian's patches applied) the source packages not yet in the cache.
fetch_sources() {
    for n in "$@"; do
        local dest="$sources/$n-${version[$n]}" work="$sources/.fetch-$n"
        [ -d "$dest" ] && continue
        rm -rf "$work" && mkdir -p "$work"
        (cd "$work" && apt-get "${apt_opts[@]}" source -qq "$n=${version[$n]}")
        mv "$(find "$work" -mindepth 1 -maxdepth 1 -type d)" "$dest"
        rm -rf "$work"
    done
}

# Builds one dependency once per prefix: the stamp marks it done.
build_dep() {
    local name=$1
    local stamp="$prefix/.built-$name"
    [ -f "$stamp" ] && return
    local src="$sources/$name-${version[$name]:-}"
    local out="$cache/build/$key/$name"
    # A build that failed part-way resumes in its folder.
    mkdir -p "$out"
    echo "Building $name ${version[$name]:-} for Windows"
    local start=$SECONDS
    "build_$name" "$src" "$out" >"$out.log" 2>&1 || {
        tail -40 "$out.log" >&2
        echo "building $name failed: $out.log" >&2
        exit 1
    }
    echo "  $name took $((SECONDS - start)) s"
    touch "$stamp"
}

cmake_dep() {
    local src=$1 out=$2
    shift 2
    # Chained: errexit does not hold inside a function called from an || list.
    cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
        cmake --build "$out" -j "$jobs" &&
        cmake --install "$out"
}

autotools_dep() {
    local src=$1 out=$2
    shift 2
    # Some of Debian's sources ship without a generated configure: Debian regenerates it too.
    { [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi); } &&
        (cd "$out" && "$src/configure" --host=$host --prefix="$prefix" --enable-shared \
        --disable-static "$@" && make -j "$jobs" && make install)
}

# Debian's fix for CVE-2023-31130 uses INADDRSZ, which mingw's headers lack.
build_c-ares() {
    cmake_dep "$1" "$2" -DCARES_SHARED=ON -DCARES_STATIC=OFF -DCARES_BUILD_TOOLS=OFF \
        -DCMAKE_C_FLAGS=-DINADDRSZ=4
}
build_libidn2() { autotools_dep "$1" "$2" --disable-doc --disable-nls --without-libiconv-prefix; }
build_openssl() {
    (cd "$2" && "$1/Configure" mingw64 --cross-compile-prefix=$host- --prefix="$prefix" \
        --libdir=lib shared no-tests &&
        make -j "$jobs" build_sw && make install_sw)
}
# The test framework, from the sources Debian installs (the googletest package).
build_googletest() { cmake_dep /usr/src/googletest "$2" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON; }
# Debian's qtbase source lacks wintab, which tablet events need.
build_qt6-base() {
    cmake_dep "$1" "$2" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
}

start=$SECONDS
fetch_sources "${deps[@]}"
for name in "${deps[@]}" googletest; do
    build_dep "$name"
done
echo "Dependencies ready in $((SECONDS - start)) s: $prefix"
[ "${QUILLPOST_WINDOWS_DEPS_ONLY:-0}" = 1 ] && exit 0

# Quillpost itself, both programs.
build=$top/build-windows
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQUILLPOST_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQUILLPOST_TESTS=OFF -DQUILLPOST_BENCHMARKS=OFF >/dev/null
echo "Building $build"
cmake --build "$build" -j "$jobs" --target quillpost quillpost-send

# The zip: the programs and the window's demo attachment, every DLL they load that Windows does
# not bring (found by their imports, recursively), Qt's platform plugin and its native style, Qt's
# Russian texts, and a qt.conf that makes Qt look for them beside the programs.
stage=$build/zip/quillpost
rm -rf "$build/zip"
mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations"
cp "$build/app/quillpost.exe" "$build/cli/quillpost-send.exe" "$top/app/resources/demo_file.jpg" \
    "$stage/"
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
printf '[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n' >"$stage/qt.conf"
dll_folders=("$prefix/bin" /usr/lib/gcc/$host/*-posix /usr/$host/lib)
pending=("$stage"/*.exe "$stage/plugins"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $($host-objdump -p "$file" | awk '/DLL Name:/ { print $3 }'); do
        [ -f "$stage/$dll" ] && continue
        for folder in "${dll_folders[@]}"; do
            if [ -f "$folder/$dll" ]; then
                cp "$folder/$dll" "$stage/"
                pending+=("$stage/$dll")
                break
            fi
        done
    done
done
# The compiler's runtime DLLs come with their debugging sections.
$host-strip --strip-unneeded "$stage"/*.dll "$stage"/*.exe "$stage/plugins"/*/*.dll
zip_file=$build/quillpost-windows-x86_64.zip
rm -f "$zip_file"
(cd "$build/zip" && zip -qr "$zip_file" quillpost)
echo "Windows build ready in $((SECONDS - start)) s: $zip_file"
