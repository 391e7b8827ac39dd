# Sourced by the tools/ scripts for what they share: where the lab is and whether we are in it, the
# lab's Dear ImGui tree, build folders, and configure-then-build with each step's output in a log.

orvik_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The lab's root on the host; tools/lab sets ORVIK_IN_LAB=1 for everything it runs there.
ORVIK_LAB=${ORVIK_LAB:-/var/lib/orvik-lab}
# Where tools/lab-setup puts Dear ImGui's source inside the lab; a build uses it unless told otherwise.
# Set but empty, ORVIK_IMGUI_DIR keeps CMake's meaning: fetch the pinned release (1.90.4), as for
# `ORVIK_IMGUI_DIR= tools/release`.
orvik_lab_imgui=/opt/imgui
export ORVIK_IMGUI_DIR=${ORVIK_IMGUI_DIR-$orvik_lab_imgui}
# Where tools/lab-setup installs the browser tests' Node packages inside the lab (tests/browser's
# package-lock.json); the browser stage resolves them from there.
orvik_lab_node_modules=/opt/orvik-browser

orvik_in_lab() { [ "${ORVIK_IN_LAB:-}" = 1 ]; }

# Re-runs the calling script inside the lab with the same arguments, unless it already runs there.
orvik_enter_lab() {
  orvik_in_lab && return 0
  exec "$orvik_repo/tools/lab" "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$@"
}

# A build folder under build/, prefixed with ORVIK_BUILD_TAG so that several trees can share a lab.
# The functions below take it relative to the repository (or absolute).
orvik_build_dir() { echo "build/${ORVIK_BUILD_TAG:-}$1"; }

# orvik_configure WHO PRESET BUILD [CMAKE ARGS...]: configures BUILD from PRESET, its output in
# BUILD.configure.log; on failure shows the log's end.
orvik_configure() {
  local who=$1 preset=$2 build=$3
  shift 3
  (
    cd "$orvik_repo" || exit 1
    mkdir -p "$(dirname "$build")"
    cmake --preset "$preset" -B "$build" "$@" >"$build.configure.log" 2>&1 && exit 0
    tail -n 30 "$build.configure.log"
    echo "$who: configure failed"
    exit 1
  )
}

# orvik_build WHO BUILD [TARGET...]: builds BUILD (all of it, or the targets), its output in
# BUILD.build.log, and shows what the build said besides its progress lines: warnings, or the error.
# ORVIK_BUILD_NICENESS lowers the build's priority (tools/test-in-lab, for builds beside the tests);
# ORVIK_BUILD_JOBS is how many compilers it runs at once (default: one a core).
orvik_build() {
  local who=$1 build=$2
  shift 2
  local targets=()
  [ $# = 0 ] || targets=(--target "$@")
  (
    cd "$orvik_repo" || exit 1
    rc=0
    nice -n "${ORVIK_BUILD_NICENESS:-0}" cmake --build "$build" -j "${ORVIK_BUILD_JOBS:-$(nproc)}" "${targets[@]}" >"$build.build.log" 2>&1 || rc=$?
    grep -v -e '^\[' -e '^ninja: ' "$build.build.log" || true
    [ $rc = 0 ] && exit 0
    echo "$who: build failed"
    exit 1
  )
}

# How many of a task that needs about MB megabytes of memory fit beside what already runs: at most
# CAP, at least 1.
orvik_fit() {
  local mb=$1 cap=$2 free
  free=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null)
  local n=$(( ${free:-0} / mb ))
  [ "$n" -le "$cap" ] || n=$cap
  [ "$n" -ge 1 ] || n=1
  echo "$n"
}
