#!/usr/bin/env bash
# Starts scripts/run as a user would, from a copy whose set-up is a stand-in
# that says it was reached and fails, so no case installs or builds anything.
# A desktop that does not answer must end in a plain word that names it, before
# set-up; a desktop that answers, or a CDPATH in the environment, must get as
# far as set-up.
# Usage: run_startup_test.sh path/to/scripts/run
set -euo pipefail

work="$(mktemp -d)"
holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/clone/scripts" "$work/decoy/clone/scripts" "$work/runtime"
chmod 700 "$work/runtime"
cp "$1" "$work/clone/scripts/run"
cat >"$work/clone/scripts/setup" <<'SETUP'
#!/usr/bin/env bash
echo "stand-in set-up reached with: $*"
exit 3
SETUP
chmod +x "$work/clone/scripts/run" "$work/clone/scripts/setup"

# Two X display numbers nothing uses, held for the test's length: at the first
# nobody answers (its names are bound but not listened on, locally and on TCP),
# at the second something does. Wayland sockets beside them: one listened on,
# one a stopped compositor left behind. Prints the two numbers and the pid of
# the process that holds them.
read -r dead live holder < <(perl - "$work/runtime" <<'PERL'
use strict;
use warnings;
use Socket qw(:all);
my $runtime = shift;
sub unix_socket {
  my ($name, $listen) = @_;
  socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die "socket: $!\n";
  bind($s, pack_sockaddr_un($name)) or return undef;
  if ($listen) { listen($s, 5) or die "listen: $!\n" }
  return $s;
}
# A loopback port bound but not listened on; where the host has no such address
# there is nothing to hold, and that is fine.
sub tcp_socket {
  my ($family, $address, $port) = @_;
  socket(my $s, $family, SOCK_STREAM, 0) or return (undef, 1);
  my $packed = inet_pton($family, $address);
  my $sa = $family == AF_INET ? pack_sockaddr_in($port, $packed) : pack_sockaddr_in6($port, $packed);
  return ($s, 1) if bind($s, $sa);
  return (undef, $!{EADDRNOTAVAIL} ? 1 : 0);
}
my (@held, @numbers);
for my $n (150 .. 400) {
  last if @numbers == 2;
  next if -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock";
  my $answers = @numbers == 1;
  my $abstract = unix_socket("\0/tmp/.X11-unix/X$n", $answers) or next;
  my @tcp;
  unless ($answers) {
    my ($v4, $free4) = tcp_socket(AF_INET, "127.0.0.1", 6000 + $n);
    my ($v6, $free6) = tcp_socket(AF_INET6, "::1", 6000 + $n);
    next unless $v4 && $free6;
    @tcp = grep { defined } ($v4, $v6);
  }
  push @held, $abstract, @tcp;
  push @numbers, $n;
}
die "no two free X display numbers between 150 and 400\n" unless @numbers == 2;
push @held, unix_socket("$runtime/wayland-live", 1) || die "wayland-live: $!\n";
close(unix_socket("$runtime/wayland-stale", 0) || die "wayland-stale: $!\n");
my $pid = fork() // die "fork: $!\n";
if ($pid) { print "@numbers $pid\n"; exit 0 }
open(STDIN, '<', '/dev/null');
open(STDOUT, '>', '/dev/null');
open(STDERR, '>', '/dev/null');
# Ended by the test; the bound is for a test that was killed before it could.
sleep 300;
PERL
)
if [ -z "${holder:-}" ]; then
  echo "FAILED: could not set up the displays the cases use" >&2
  exit 1
fi

runtime="XDG_RUNTIME_DIR=$work/runtime"
reached="stand-in set-up reached with:"
# name | environment (nothing else is passed) | what the output must name;
# empty when set-up must be reached | the set-up's arguments then
cases=(
  "no desktop||neither DISPLAY nor WAYLAND_DISPLAY|"
  "X server not running|DISPLAY=:$dead|DISPLAY=:$dead|"
  "X forwarding over SSH lost|DISPLAY=localhost:$dead.0|DISPLAY=localhost:$dead.0|"
  "Wayland socket missing|$runtime WAYLAND_DISPLAY=wayland-gone|WAYLAND_DISPLAY=wayland-gone|"
  "Wayland socket left behind|$runtime WAYLAND_DISPLAY=wayland-stale|WAYLAND_DISPLAY=wayland-stale|"
  "X server running|DISPLAY=:$live||"
  "Wayland compositor running|$runtime WAYLAND_DISPLAY=wayland-live||qt6-wayland"
  "X not running, Wayland running|DISPLAY=:$dead $runtime WAYLAND_DISPLAY=wayland-live||qt6-wayland"
  "CDPATH exported|CDPATH=$work/decoy QT_QPA_PLATFORM=offscreen||"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name environment names arguments <<<"$row"
  read -ra assignments <<<"$environment"
  status=0
  # From the folder above the clone by a relative path, which a CDPATH holding
  # a folder of the same name would send elsewhere.
  (cd "$work" && env -i PATH="$PATH" HOME="$work" "${assignments[@]}" \
    timeout 20 clone/scripts/run) >"$work/out" 2>&1 || status=$?
  problem=""
  if [ "$status" -eq 124 ]; then
    problem="did not end within 20 s"
  elif [ "$status" -ne 1 ]; then
    problem="ended with exit $status, not 1"
  elif grep -q Reinstall "$work/out"; then
    problem="passed on Qt's reinstall hint"
  elif [ -n "$names" ]; then
    if ! grep -qF -- "$names" "$work/out"; then
      problem="does not name $names"
    elif ! grep -qF "from a terminal on the desktop" "$work/out"; then
      problem="does not say to start it from a terminal on the desktop"
    elif grep -qF "$reached" "$work/out"; then
      problem="went on to set-up"
    fi
  elif ! grep -qxF "$reached $arguments" "$work/out"; then
    problem="did not reach set-up with \"$arguments\""
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name: $problem. Its output:"
    sed 's/^/    /' "$work/out"
    failed=1
  else
    echo "ok: $name"
  fi
done
exit "$failed"
