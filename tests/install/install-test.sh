#!/usr/bin/env bash
# What a user of an installed tree or of the Debian package meets, one case per
# ctest test (label "install"):
#   install-test.sh tree|plugin|deb|man BUILD_DIR SOURCE_DIR WORK_DIR CXX_COMPILER
# Each case works in a WORK_DIR of its own, emptied first, and runs qelhost from
# a folder other than the build's.
set -euo pipefail
mode=$1 build=$2 source=$3 work=$4 cxx=$5
golden=$source/tests/golden/cdma/ptt-call-pcap.out
capture=$source/examples/ptt-call.pcap
here=$source/tests/install

rm -rf "$work"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"

fail() {
  echo "install-test $mode: $*" >&2
  exit 1
}

# Runs qelhost with ARGS... and compares its standard output with EXPECTED.
expect_output() {
  local expected=$1 qelhost=$2
  shift 2
  "$qelhost" -q "$@" >"$work/out" || fail "$qelhost $* exited with status $?"
  diff -u "$expected" "$work/out" || fail "$qelhost $* differs from $expected"
}

install_into() {
  cmake --install "$build" --prefix "$1" >/dev/null
}

# A page that renders without a warning at the width of a terminal.
check_man_page() {
  local warnings
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $1 warns: $warnings"
}

case "$mode" in
tree)
  # Installed, then moved: qelhost finds its runtime and its module relative to itself.
  install_into "$work/prefix"
  mv "$work/prefix" "$work/moved"
  expect_output "$golden" "$work/moved/bin/qelhost" "$capture"
  version=$("$work/moved/bin/qelhost" --version)
  [[ $version == "qelhost $(sed -n 's/^project(cdma_listeners VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"* ]] ||
    fail "--version says: $version"
  check_man_page "$work/moved/share/man/man1/qelhost.1.gz"
  for doc in README.md copyright examples/ptt-call.pcap examples/plugin/CMakeLists.txt; do
    [ -f "$work/moved/share/doc/cdma-listeners/$doc" ] || fail "share/doc/cdma-listeners/$doc not installed"
  done
  # The GNU parallel recipe as installed: its job script beside it, qelhost found on PATH.
  PATH=$work/moved/bin:$PATH qelhost-parallel --parts 2 --report "$work/parts" -- "$capture" 2>"$work/recipe.log" ||
    fail "qelhost-parallel: $(cat "$work/recipe.log")"
  "$work/moved/bin/qelhost" -q -o /dev/null --report "$work/serial" "$capture"
  diff -r "$work/serial" "$work/parts" || fail "qelhost-parallel's report differs from a serial run's"
  ;;
plugin)
  # The example plug-in as shipped, built out of tree by CMake and by pkg-config
  # against the installed kit alone, and run by the installed qelhost.
  install_into "$work/prefix"
  example=$work/prefix/share/doc/cdma-listeners/examples/plugin
  cmake -S "$example" -B "$work/plugin-cmake" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null
  cmake --build "$work/plugin-cmake" >/dev/null
  mkdir "$work/plugin-pkgconfig"
  # shellcheck disable=SC2046 # pkg-config's flags are separate words
  "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror -shared -fPIC -o "$work/plugin-pkgconfig/libsip_method_count.so" \
    "$example/SipMethodCount.cpp" $(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs qelhost)
  for plugin in "$work/plugin-cmake/libsip_method_count.so" "$work/plugin-pkgconfig/libsip_method_count.so"; do
    expect_output "$here/sip-methods.out" "$work/prefix/bin/qelhost" --module "$plugin" "$here/sip-methods.jsonl"
    expect_output "$here/ptt-call-sip-methods.out" "$work/prefix/bin/qelhost" --module "$plugin" "$capture"
  done
  ;;
deb)
  # The package, unpacked where no package manager put it; its dependencies are
  # the ones dpkg-shlibdeps found, and lintian finds no error.
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  deb=("$work"/cdma-listeners_*.deb)
  dpkg-deb -x "${deb[0]}" "$work/root"
  expect_output "$golden" "$work/root/usr/bin/qelhost" "$capture"
  depends=$(dpkg-deb -f "${deb[0]}" Depends)
  [[ $depends == *libpcap0.8* && $depends == *libstdc++6* ]] || fail "Depends: $depends"
  lintian --fail-on error "${deb[0]}" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
  ;;
man)
  check_man_page "$build/man/qelhost.1"
  ;;
*)
  fail "unknown case (tree, plugin, deb, man)"
  ;;
esac
