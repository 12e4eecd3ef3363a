#!/usr/bin/env bash
# Takes real SIP traffic with tcpdump: two network namespaces joined by a veth pair, the "mobile"
# (10.64.12.34) in one and the far push-to-talk server (10.200.0.15) in the other, sipp in each,
# tcpdump on the mobile's end of the veth. The server calls (sipp's UAC) and the mobile answers
# (sipp's UAS), as a push-to-talk server sets up a call towards a mobile. Each capture holds the few
# calls of one scenario (see README.md).
#
#   tests/captures/make_real_captures.sh [--many N] [OUTDIR]
#
# OUTDIR defaults to tests/captures/real. --many N also writes sip-many.pcap, N answered calls at 20
# calls a second, for benchmarks (not committed). Runs as root; needs sip-tester (sipp), tcpdump,
# iproute2 and ethtool (scripts/setup.sh captures installs them).
#
# Real traffic is not reproducible: sipp's process ID is in every Call-ID, tag and branch, and the
# times are the machine's. The committed files are the record of one run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
scenarios="$here/sipp"
many=0
if [ "${1:-}" = "--many" ]; then
  many=$2
  shift 2
fi
out=$(mkdir -p "${1:-$here/real}" && cd "${1:-$here/real}" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "make_real_captures.sh: network namespaces need root" >&2
  exit 1
fi
for tool in sipp tcpdump ip ethtool; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_real_captures.sh: $tool is missing (scripts/setup.sh captures)" >&2
    exit 1
  fi
done

mobile_ip=10.64.12.34
server_ip=10.200.0.15
mobile_mac=02:00:0a:40:0c:22
server_mac=02:00:0a:c8:00:0f
sip_port=5060
# Names unique to this run, so that two runs (or other users of namespaces) never meet.
ns_mobile="qelcap-mobile-$$"
ns_server="qelcap-server-$$"
dev_mobile="qelm$$"
dev_server="qels$$"
work=$(mktemp -d)

cleanup() {
  # Whatever is still running inside the namespaces was started here: end it before removing them.
  for ns in "$ns_mobile" "$ns_server"; do
    if ip netns pids "$ns" >/dev/null 2>&1; then
      for pid in $(ip netns pids "$ns"); do kill "$pid" 2>/dev/null || true; done
      ip netns del "$ns" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

in_mobile() { ip netns exec "$ns_mobile" "$@"; }
in_server() { ip netns exec "$ns_server" "$@"; }

setup_link() {
  local mtu=$1
  ip netns add "$ns_mobile"
  ip netns add "$ns_server"
  ip link add "$dev_mobile" netns "$ns_mobile" address "$mobile_mac" mtu "$mtu" type veth \
    peer "$dev_server" netns "$ns_server" address "$server_mac" mtu "$mtu"
  local ns dev ip peer_ip peer_mac
  for side in mobile server; do
    if [ "$side" = mobile ]; then
      ns=$ns_mobile dev=$dev_mobile ip=$mobile_ip peer_ip=$server_ip peer_mac=$server_mac
    else
      ns=$ns_server dev=$dev_server ip=$server_ip peer_ip=$mobile_ip peer_mac=$mobile_mac
    fi
    # No IPv6 (router solicitations, MLD), no ARP (static neighbours): the capture holds only the calls.
    # (A link MTU below IPv6's minimum of 1280 has no IPv6 settings at all.)
    ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
    if ip netns exec "$ns" test -e "/proc/sys/net/ipv6/conf/$dev"; then
      ip netns exec "$ns" sysctl -qw "net.ipv6.conf.$dev.disable_ipv6=1"
    fi
    # Checksums and segmentation in software, so the capture shows the packets as sent on a wire:
    # right checksums, TCP segments no larger than the MTU.
    ip netns exec "$ns" ethtool -K "$dev" tx off tso off gso off gro off >/dev/null 2>&1 || true
    ip -n "$ns" addr add "$ip/8" dev "$dev"
    ip -n "$ns" link set lo up
    ip -n "$ns" link set "$dev" up
    ip -n "$ns" neigh replace "$peer_ip" lladdr "$peer_mac" dev "$dev" nud permanent
  done
}

teardown_link() {
  ip netns del "$ns_mobile"
  ip netns del "$ns_server"
}

# capture FILE MTU IFACE UAS-ARGS -- UAC-ARGS: one tcpdump run around one sipp server and one sipp
# client. IFACE is "veth" (the mobile's end: Ethernet frames) or "any" (every interface of the mobile's
# namespace: Linux cooked frames). Each side's arguments are a scenario (-sn NAME or -sf FILE) and its
# options.
capture() {
  local file=$1 mtu=$2 iface=$3
  shift 3
  [ "$iface" = veth ] && iface=$dev_mobile
  local uas_args=() uac_args=()
  while [ "$1" != -- ]; do uas_args+=("$1"); shift; done
  shift
  uac_args=("$@")

  setup_link "$mtu"
  # Started without a shell function between, so that $! is tcpdump itself (ip netns exec execs it)
  # and the interrupt below reaches it.
  ip netns exec "$ns_mobile" tcpdump -i "$iface" -s 0 -U --immediate-mode -Z root -w "$work/$file" \
    >"$work/tcpdump.log" 2>&1 &
  local tcpdump_pid=$!
  # tcpdump says "listening on" once its filter is in place.
  for _ in $(seq 50); do grep -q 'listening on' "$work/tcpdump.log" && break; sleep 0.1; done

  (cd "$work" && in_mobile sipp -i "$mobile_ip" -p "$sip_port" -m 1 -nostdin -timeout 60s -timeout_error \
    "${uas_args[@]}" >"$work/uas.log" 2>&1) &
  local uas_pid=$!
  sleep 0.5
  local status=0
  (cd "$work" && in_server sipp -i "$server_ip" -p "$sip_port" -m 1 -nostdin -timeout 60s -timeout_error \
    "${uac_args[@]}" "$mobile_ip:$sip_port" >"$work/uac.log" 2>&1) || status=$?
  wait "$uas_pid" || status=$?
  sleep 1
  kill -INT "$tcpdump_pid"
  wait "$tcpdump_pid" || true
  teardown_link
  if [ "$status" -ne 0 ]; then
    echo "make_real_captures.sh: $file: sipp failed (status $status)" >&2
    tail -n 20 "$work/uac.log" "$work/uas.log" >&2
    exit 1
  fi
  cp "$work/$file" "$out/$file"
  echo "$out/$file: $(grep -o '[0-9]* packets captured' "$work/tcpdump.log")"
}

# -m 1 on both sides unless a scenario says otherwise; each line is one file.
capture sip-answered.pcap 1500 veth -sn uas -m 3 -- -sn uac -m 3 -d 300
capture sip-rejected-486.pcap 1500 veth -sf "$scenarios/uas_busy.xml" -- -sf "$scenarios/uac_busy.xml"
capture sip-cancelled.pcap 1500 veth -sf "$scenarios/uas_cancel.xml" -- -sf "$scenarios/uac_cancel.xml"
capture sip-unanswered.pcap 1500 veth -sf "$scenarios/uas_no_answer.xml" -- -sf "$scenarios/uac_no_answer.xml"
capture sip-reinvite.pcap 1500 veth -sf "$scenarios/uas_reinvite.xml" -- -sf "$scenarios/uac_reinvite.xml"
capture sip-tcp.pcap 1500 veth -sf "$scenarios/uas_tcp.xml" -t t1 -- -sf "$scenarios/uac_large_invite.xml" -t t1 -d 500
# A link MTU of 480, below the sizes of the messages that carry SDP (INVITE 553 bytes of IPv4, 200 OK
# 510) and above the others (at most 399): the kernel sends exactly those as IPv4 fragments.
capture sip-fragmented.pcap 480 veth -sn uas -m 2 -- -sn uac -m 2 -d 300
# The same kind of call taken on every interface of the mobile's namespace: Linux cooked frames.
capture sip-any.pcap 1500 any -sn uas -- -sn uac -d 300
if [ "$many" -gt 0 ]; then
  capture sip-many.pcap 1500 veth -sn uas -m "$many" -- -sn uac -r 20 -m "$many" -d 200
fi
