#!/usr/bin/env bash
# The partitioned-run recipes (partition/recipes/) run for real: GNU parallel on
# local cores and over ssh to an sshd started here, a stopped and a failed run resumed,
# the Slurm job script run by hand as each array task, and the whole Slurm
# recipe on a one-node cluster started here. Each merged report must be the
# report folder (and page) of one serial qelhost run over the same inputs.
#
# usage: recipes-test.sh CASE QELHOST SOURCE_DIR WORK_DIR PYTHON
#   CASE: parallel | parallel-ssh | resume-failed | resume-killed | slurm-tasks | slurm-cluster
set -euo pipefail

case=$1 qelhost=$2 source_dir=$3 work=$4 python=$5
recipes=$source_dir/partition/recipes
export QELHOST=$qelhost
skip_status=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf -- "$work"
mkdir -p -- "$work/in dir"
cd -- "$work"
# The example call under a name with a space, the example calls under one
# with GNU parallel's replacement strings, and many tunnels over twelve
# PCF-PDSN pairs, so that every part gets some.
cp -- "$source_dir/examples/ptt-call.pcap" "in dir/ptt call.pcap"
cp -- "$source_dir/examples/calls.pcap" "in dir/calls {} {#}.pcap"
"$python" "$source_dir/bench/make_bench_inputs.py" --calls 3000 40 12 >"in dir/many tunnels.pcap"
inputs=("in dir/ptt call.pcap" "in dir/calls {} {#}.pcap" "in dir/many tunnels.pcap")

# The serial run the recipes must agree with, with the same qelhost options.
serial() {
  "$qelhost" -q -o /dev/null --report serial --html serial.html "$@" "${inputs[@]}" ||
    fail "the serial run failed"
}

# The tunnel records of report folder DIR (a CSV file has a header line too).
tunnels() {
  if [ -f "$1/tunnels.csv" ]; then
    echo $(($(wc -l <"$1/tunnels.csv") - 1))
  else
    wc -l <"$1/tunnels.jsonl"
  fi
}

# The merged report equals the serial one, and the parts really split the tunnels.
same_as_serial() {
  local merged=$1 parts=$2 k total=0 count all
  diff -r serial "$merged" || fail "$merged differs from the serial report"
  cmp serial.html "$merged.html" || fail "$merged.html differs from the serial report page"
  all=$(tunnels serial)
  for ((k = 0; k < parts; k++)); do
    count=$(tunnels "$merged.parts/part-$k")
    [ "$count" -lt "$all" ] || fail "part $k holds all $all tunnels: the run was not split"
    total=$((total + count))
  done
  [ "$total" -eq "$all" ] || fail "the parts hold $total tunnels, the serial run $all"
}

# The job log's rows for job SEQ: "exit-status signal" each.
joblog_rows() {
  awk -F'\t' -v seq="$2" 'NR > 1 && $1 == seq { print $7 " " $8 }' "$1"
}

# A qelhost that, while the file "mark" exists, does ACTION for part 2 of 4
# (fails, as a crashed node would, or hangs), and otherwise is qelhost itself.
flaky_qelhost() {
  local action=$1
  cat >flaky-qelhost <<EOF
#!/usr/bin/env bash
for arg; do
  if [ "\$arg" = 2/4 ] && [ -e "$work/mark" ]; then
    $action
  fi
done
exec "$qelhost" "\$@"
EOF
  chmod +x flaky-qelhost
  touch mark
}

case_parallel() {
  serial --idle-timeout 900
  "$recipes/qelhost-parallel" --parts 4 --jobs 2 --report merged --html merged.html -- \
    --idle-timeout 900 "${inputs[@]}" 2>parallel.log || { cat parallel.log; fail "qelhost-parallel failed"; }
  grep -q "cross-partition-call-id 0" parallel.log || fail "the merge's summary does not name cross-partition-call-id 0"
  same_as_serial merged 4

  # Mistakes are named before anything runs.
  local expected
  while IFS='|' read -r expected arguments; do
    eval "set -- $arguments"
    if "$recipes/qelhost-parallel" "$@" 2>error.log; then
      fail "qelhost-parallel $arguments succeeded"
    fi
    grep -qF -- "$expected" error.log || fail "qelhost-parallel $arguments: no '$expected' in: $(cat error.log)"
  done <<'EOF'
--parts N is required|--report out -- x.pcap
--parts 0: expected a whole number|--parts 0 --report out -- x.pcap
-o: the parts would all write the same file|--parts 2 --report out -- -o out.jsonl x.pcap
-w: the parts would all write the same file|--parts 2 --report out -- -wcut.pcap x.pcap
'-' (standard input)|--parts 2 --report out -- -
no qelhost inputs after '--'|--parts 2 --report out --
unknown option '--frobnicate'|--parts 2 --report out --frobnicate -- x.pcap
--resume: out2.parts/joblog: no job log|--parts 2 --report out2 --resume -- x.pcap
EOF
  if QELHOST=$work/missing "$recipes/qelhost-parallel" --parts 2 --report out -- x.pcap 2>error.log; then
    fail "a missing QELHOST was not noticed"
  fi
  grep -qF "QELHOST=$work/missing: no such command" error.log || fail "a missing QELHOST: $(cat error.log)"
}

case_resume_failed() {
  serial
  flaky_qelhost "exit 9"
  local status=0
  QELHOST=$work/flaky-qelhost "$recipes/qelhost-parallel" --parts 4 --report merged --html merged.html -- \
    "${inputs[@]}" 2>first.log || status=$?
  [ $status -eq 4 ] || { cat first.log; fail "a failed part ended the run with status $status, not 4"; }
  [ ! -e merged ] || fail "a run with a failed part still merged"
  [ "$(joblog_rows merged.parts/joblog 3)" = "9 0" ] || fail "the job log does not show part 2 failed"
  grep -qF -- "--resume" first.log || fail "the failure does not say how to finish the run"

  # The same run with other qelhost options is no resumption of it.
  if QELHOST=$work/flaky-qelhost "$recipes/qelhost-parallel" --parts 4 --report merged --resume -- \
    --idle-timeout 60 "${inputs[@]}" 2>other.log; then
    fail "--resume with other qelhost options ran"
  fi
  grep -qF "the run to resume had other parts, folder or qelhost options" other.log || fail "$(cat other.log)"

  rm mark
  QELHOST=$work/flaky-qelhost "$recipes/qelhost-parallel" --parts 4 --report merged --html merged.html --resume -- \
    "${inputs[@]}" 2>resumed.log || { cat resumed.log; fail "the resumed run failed"; }
  same_as_serial merged 4
  local seq
  for seq in 1 2 4; do
    [ "$(joblog_rows merged.parts/joblog $seq)" = "0 0" ] || fail "job $seq ran again: $(cat merged.parts/joblog)"
  done
  [ "$(joblog_rows merged.parts/joblog 3 | tr '\n' ' ')" = "9 0 0 0 " ] ||
    fail "the failed part was not run again: $(cat merged.parts/joblog)"
}

case_resume_killed() {
  serial
  flaky_qelhost "sleep 120"
  # One part at a time, stopped while part 2 runs, as a Ctrl-C or a lost
  # session would: parallel, its job and the recipe, the whole process group.
  QELHOST=$work/flaky-qelhost setsid "$recipes/qelhost-parallel" --parts 4 --jobs 1 --report merged \
    --html merged.html -- "${inputs[@]}" 2>first.log &
  local pid=$! waited=0
  until [ -f merged.parts/joblog ] && [ "$(awk 'NR > 1' merged.parts/joblog | wc -l)" -ge 2 ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 300 ] || { kill -KILL -- -"$pid"; fail "parts 0 and 1 did not finish within a minute"; }
  done
  sleep 0.5
  kill -TERM -- -"$pid"
  wait "$pid" && fail "the stopped run ended with status 0"
  [ ! -e merged ] || fail "a stopped run still merged"
  rm mark
  QELHOST=$work/flaky-qelhost "$recipes/qelhost-parallel" --parts 4 --jobs 1 --report merged --html merged.html \
    --resume -- "${inputs[@]}" 2>resumed.log || { cat resumed.log; fail "the resumed run failed"; }
  same_as_serial merged 4
  local seq
  for seq in 1 2; do
    [ "$(joblog_rows merged.parts/joblog $seq)" = "0 0" ] || fail "job $seq ran again: $(cat merged.parts/joblog)"
  done
  # The stopped part 2 (whether the log recorded it as killed or not at all) ran to the end once more.
  [ "$(joblog_rows merged.parts/joblog 3 | tail -1)" = "0 0" ] || fail "part 2 was not run again"
  [ "$(joblog_rows merged.parts/joblog 4)" = "0 0" ] || fail "part 3 did not run once"
}

case_slurm_tasks() {
  serial --report-format csv
  "$recipes/qelhost-parts" prepare --parts 3 merged.parts -- --report-format csv "${inputs[@]}"
  local k
  for k in 2 0 1; do
    SLURM_ARRAY_TASK_ID=$k SLURM_ARRAY_TASK_COUNT=3 "$recipes/qelhost-parts" run merged.parts 2>>tasks.log ||
      { cat tasks.log; fail "array task $k failed"; }
  done
  "$recipes/qelhost-parts" merge merged.parts --report merged --html merged.html 2>merge.log ||
    { cat merge.log; fail "the merge job failed"; }
  same_as_serial merged 3
  if SLURM_ARRAY_TASK_ID=3 "$recipes/qelhost-parts" run merged.parts 2>error.log; then
    fail "task 3 of 3 ran"
  fi
  grep -qF "part 3 of 3: K must be 0 to 2" error.log || fail "task 3 of 3: $(cat error.log)"
  rm -r merged.parts/part-1
  if "$recipes/qelhost-parts" merge merged.parts --report again 2>error.log; then
    fail "a merge with a part missing ran"
  fi
  grep -qF "part(s) 1 of 3 not finished" error.log || fail "a missing part: $(cat error.log)"
}

# The daemons a case starts on the loopback address (a one-node Slurm with its
# munge, an sshd), their keys, state and logs in $daemon_dir: all stopped and
# removed on every way out.
daemon_dir=$work/daemons
daemons=()
slurm_up=0
stop_daemons() {
  if [ $slurm_up -eq 1 ]; then
    scancel --quiet --user=root 2>/dev/null || true
    scontrol shutdown 2>/dev/null || true
  fi
  local pid waited
  for pid in "${daemons[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${daemons[@]}"; do
    for ((waited = 0; waited < 50; waited++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  daemons=()
  rm -rf -- "$daemon_dir"
}

skip() {
  echo "SKIPPED: $*" >&2
  exit $skip_status
}

# COUNT ports free on 127.0.0.1 at the moment.
free_ports() {
  "$python" -c 'import socket, sys
s = [socket.socket() for _ in range(int(sys.argv[1]))]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])' "$1"
}

start_cluster() {
  local program
  for program in munged slurmctld slurmd sbatch scontrol sinfo scancel; do
    command -v "$program" >/dev/null ||
      skip "no $program (Debian's slurm-wlm and munge; scripts/setup.sh installs them)"
  done
  [ "$(id -u)" -eq 0 ] || skip "slurmd runs jobs as their users, so it needs root"
  # Inside a job of another Slurm, its settings would reach this one's commands.
  local variable
  for variable in $(compgen -v SLURM_); do unset "$variable"; done
  trap stop_daemons EXIT
  local cluster=$daemon_dir
  mkdir -p "$cluster"/{munge,state,spool,log}
  chmod 755 "$cluster" "$cluster/munge"
  head -c 1024 /dev/urandom >"$cluster/munge/munge.key"
  chmod 400 "$cluster/munge/munge.key"
  local socket=$cluster/munge/munge.sock
  munged --foreground --socket="$socket" --key-file="$cluster/munge/munge.key" \
    --pid-file="$cluster/munge/munged.pid" --log-file="$cluster/log/munged.log" \
    --seed-file="$cluster/munge/munged.seed" >"$cluster/log/munged.out" 2>&1 &
  daemons+=($!)
  local ports ctld_port slurmd_port
  ports=$(free_ports 2) || skip "no free ports on 127.0.0.1"
  read -r ctld_port slurmd_port <<<"$ports"
  # No cgroups: processes tracked through /proc, tasks not confined, no
  # accounting. Two CPUs, so that some array tasks wait for others, as on a
  # busy cluster, and the test takes no more of the machine than that.
  cat >"$cluster/slurm.conf" <<EOF
ClusterName=qeltest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/log/slurmctld.log
SlurmdLogFile=$cluster/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
MinJobAge=600
MailProg=/bin/true
NodeName=qelnode NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=qel Nodes=qelnode Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$cluster/slurm.conf
  local waited
  for ((waited = 0; waited < 50; waited++)); do
    [ -S "$socket" ] && break
    sleep 0.1
  done
  [ -S "$socket" ] || { cat "$cluster/log/munged.out"; skip "munged did not start"; }
  slurmctld -D -c -f "$SLURM_CONF" >"$cluster/log/slurmctld.out" 2>&1 &
  daemons+=($!)
  slurm_up=1
  slurmd -D -f "$SLURM_CONF" -N qelnode >"$cluster/log/slurmd.out" 2>&1 &
  daemons+=($!)
  for ((waited = 0; waited < 300; waited++)); do
    [ "$(sinfo --noheader --nodes=qelnode --format=%T 2>/dev/null)" = idle ] && return
    sleep 0.1
  done
  tail -n 20 "$cluster"/log/*
  skip "the one-node Slurm did not come up within 30 seconds"
}

# An sshd on a free port of 127.0.0.1 that lets this user in with a key of
# its own, and an ssh command, $daemon_dir/ssh/ssh, that logs in there with it.
start_sshd() {
  local program sshd
  for program in ssh ssh-keygen; do
    command -v "$program" >/dev/null || skip "no $program (Debian's openssh-client; scripts/setup.sh installs it)"
  done
  sshd=$(command -v sshd || echo /usr/sbin/sshd)
  [ -x "$sshd" ] || skip "no sshd (Debian's openssh-server; scripts/setup.sh installs it)"
  trap stop_daemons EXIT
  local dir=$daemon_dir/ssh port
  mkdir -p "$dir"
  chmod 755 "$daemon_dir" "$dir"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/user_key"
  cp "$dir/user_key.pub" "$dir/authorized_keys"
  port=$(free_ports 1) || skip "no free port on 127.0.0.1"
  cat >"$dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $dir/sshd.pid
EOF
  # As root sshd wants its privilege separation folder, which the system's ssh service makes.
  [ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
  "$sshd" -D -e -f "$dir/sshd_config" >"$dir/sshd.log" 2>&1 &
  daemons+=($!)
  cat >"$dir/ssh" <<EOF
#!/usr/bin/env bash
exec ssh -p $port -i "$dir/user_key" -o BatchMode=yes -o StrictHostKeyChecking=no \\
  -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR "\$@"
EOF
  chmod +x "$dir/ssh"
  local waited
  for ((waited = 0; waited < 50; waited++)); do
    "$dir/ssh" 127.0.0.1 true 2>/dev/null && return
    sleep 0.1
  done
  cat "$dir/sshd.log"
  skip "sshd on 127.0.0.1:$port did not let this user in within 5 seconds"
}

# --sshlogin for real: the parts run over ssh on two logins of this machine,
# with parallel's remote command line, its environment sent along and a login
# shell's own working folder.
case_parallel_ssh() {
  start_sshd
  serial --idle-timeout 900
  PARALLEL_SSH=$daemon_dir/ssh/ssh "$recipes/qelhost-parallel" --parts 4 --sshlogin 2/127.0.0.1 \
    --sshlogin 2/localhost --report remote --html remote.html -- --idle-timeout 900 "${inputs[@]}" 2>remote.log ||
    { cat remote.log "$daemon_dir/ssh/sshd.log"; fail "qelhost-parallel --sshlogin failed"; }
  same_as_serial remote 4
  [ "$(awk -F'\t' 'NR > 1 { print $2 }' remote.parts/joblog | sort -u | tr '\n' ' ')" = "127.0.0.1 localhost " ] ||
    fail "the parts did not run on both ssh logins: $(cat remote.parts/joblog)"
  [ "$(grep -c "Accepted publickey" "$daemon_dir/ssh/sshd.log")" -ge 4 ] ||
    fail "sshd let fewer than the 4 parts in: $(cat "$daemon_dir/ssh/sshd.log")"
}

# The state of job ID.
job_state() {
  scontrol show job --oneliner "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | head -1
}

case_slurm_cluster() {
  start_cluster
  serial
  local ids parts_job merge_job state waited
  ids=$("$recipes/qelhost-slurm" --parts 4 --report merged --html merged.html -- "${inputs[@]}") ||
    fail "qelhost-slurm failed"
  parts_job=$(sed -n 's/^parts-job //p' <<<"$ids")
  merge_job=$(sed -n 's/^merge-job //p' <<<"$ids")
  [ -n "$parts_job" ] || fail "qelhost-slurm printed no parts job ID: $ids"
  [ -n "$merge_job" ] || fail "qelhost-slurm printed no merge job ID: $ids"
  scontrol show job --oneliner "$merge_job" | grep -q "Dependency=afterok:${parts_job}" ||
    fail "the merge job does not wait for the parts: $(scontrol show job --oneliner "$merge_job")"
  for ((waited = 0; waited < 1200; waited++)); do
    state=$(job_state "$merge_job")
    # A failed part leaves the merge pending for ever.
    if scontrol show job --oneliner "$merge_job" | grep -q "Reason=DependencyNeverSatisfied"; then
      state=DependencyNeverSatisfied
    fi
    case "$state" in
      COMPLETED) break ;;
      PENDING | CONFIGURING | RUNNING | COMPLETING) sleep 0.1 ;;
      *) tail -n 30 merged.parts/slurm-*.out "$daemon_dir"/log/*; fail "the merge job ended $state" ;;
    esac
  done
  [ "$state" = COMPLETED ] || { scontrol show job "$merge_job"; fail "the merge job did not end within 2 minutes"; }
  same_as_serial merged 4
  local k
  for ((k = 0; k < 4; k++)); do
    grep -qF "part $k of 4" "merged.parts/slurm-${parts_job}_$k.out" || fail "array task $k did not run part $k"
  done
}

"case_${case//-/_}"
