#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the examples need, then the
# report page's npm packages (report/page, pinned by its package-lock.json).
# As root it installs what is missing; otherwise it prints the one command to run.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev
  libcli11-dev libsimdjson-dev libpcap-dev zlib1g-dev libxxhash-dev
  tshark python3-scapy valgrind clang-format clang-tidy jq
  help2man man-db groff dpkg-dev lintian
  nodejs chromium
  # The partitioned-run recipes, their tests and lint: GNU parallel, ssh to an sshd of the
  # test's own, a one-node Slurm with munge, shellcheck.
  parallel openssh-client openssh-server slurm-wlm munge shellcheck
)
# Extra sets, asked for by name: bench, captures, fuzz, m32, windows.
for extra in "$@"; do
  case "$extra" in
    bench) packages+=(libbenchmark-dev) ;;
    # Taking the real captures again (tests/captures/make_real_captures.sh): sipp, tcpdump, namespaces.
    captures) packages+=(sip-tester tcpdump iproute2 ethtool) ;;
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    m32) packages+=(g++-multilib libgtest-dev:i386 libsimdjson14:i386 libpcap0.8-dev:i386 zlib1g-dev:i386) ;;
    windows) packages+=(g++-mingw-w64-i686 wine wine32:i386) ;;
    *) echo "setup.sh: unknown extra '$extra' (known: bench captures fuzz m32 windows)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The page's packages, installed again whenever the lock file is newer than them.
page_packages() {
  local page
  page="$(dirname "$0")/../report/page"
  # Debian's npm is a package of its own; some nodejs builds carry npm themselves.
  if ! command -v npm >/dev/null; then
    [ "$(id -u)" -eq 0 ] || { echo "Missing npm. Run:"; echo "  sudo apt-get install -y npm"; exit 1; }
    apt-get install -y -qq --no-install-recommends npm >/dev/null
  fi
  if [ ! -f "$page/node_modules/.package-lock.json" ] || [ "$page/package-lock.json" -nt "$page/node_modules/.package-lock.json" ]; then
    echo "Installing the report page's npm packages"
    (cd "$page" && npm ci --no-audit --no-fund >/dev/null)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  page_packages
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# 32-bit library packages need the i386 architecture.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
page_packages
