# Shared by run.sh and test.sh: installs what is missing, then configures and
# builds. Sourced, not run; a second run finds everything in place and only
# rebuilds what changed.

QUORVEL_PACKAGES=(
  g++ make cmake
  qt6-base-dev
  libgtest-dev libbenchmark-dev librapidcheck-dev
  nlohmann-json3-dev libcli11-dev
  clang-14 libclang-rt-14-dev clang-format-14
  xvfb xauth
  libxcb1-dev
  openbox xdotool x11-utils imagemagick fonts-dejavu-core
  fonts-liberation dpkg-dev
)

quorvel_missing_packages() {
  local pkg
  for pkg in "${QUORVEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      printf '%s\n' "$pkg"
    fi
  done
}

quorvel_install_packages() {
  local missing
  mapfile -t missing < <(quorvel_missing_packages)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These packages are missing and installing them needs root or sudo: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

quorvel_build() {
  local build_dir=$1
  shift
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$build_dir" --parallel "$(nproc)"
}
