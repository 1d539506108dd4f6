# Shared by the tools/ scripts: the project root, and a configured build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${QV_JOBS:-$(nproc 2>/dev/null || echo 4)}"

# configure <build dir> <build type> [cmake args...]
configure() {
  local dir="$1" type="$2"; shift 2
  local launcher=()
  # ccache lets several work trees of the project share compiled objects.
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" >/dev/null
}
