# Shared by run.sh and test.sh: installs what is missing, then configures and
# builds. Sourced, not run; a second run finds everything in place and only
# rebuilds what changed.

QUORVEL_PACKAGES=(
  g++ make cmake
  qt6-base-dev
  libgtest-dev libbenchmark-dev librapidcheck-dev
  nlohmann-json3-dev libcli11-dev
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
  xvfb xauth
  libxcb1-dev
  openbox xdotool x11-utils imagemagick fonts-dejavu-core
  fonts-liberation dpkg-dev
  help2man librsvg2-bin
  lintian appstream desktop-file-utils
  locales
)

# A locale with a decimal comma, so that the test of the conversions' locale
# independence has something to prove itself against.
QUORVEL_TEST_LOCALE=de_DE.UTF-8

quorvel_missing_packages() {
  local pkg
  for pkg in "${QUORVEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      printf '%s\n' "$pkg"
    fi
  done
}

# Sets the array `sudo` to what runs a command as root, or fails saying why.
quorvel_as_root() {
  sudo=()
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
    return 0
  fi
  echo "$1 needs root or sudo" >&2
  return 1
}

quorvel_locale_missing() {
  # locale -a writes de_DE.utf8 for de_DE.UTF-8.
  local want=${QUORVEL_TEST_LOCALE%%.*}.utf8
  ! locale -a 2>/dev/null | grep -qixF "$want"
}

quorvel_install_locale() {
  quorvel_locale_missing || return 0
  local sudo
  quorvel_as_root "Generating the locale $QUORVEL_TEST_LOCALE" || return 1
  echo "Generating the locale $QUORVEL_TEST_LOCALE"
  local line="$QUORVEL_TEST_LOCALE UTF-8"
  if grep -qE "^# *$line\$" /etc/locale.gen; then
    "${sudo[@]}" sed -i -E "s/^# *($line)\$/\1/" /etc/locale.gen
  elif ! grep -qxF "$line" /etc/locale.gen; then
    echo "$line" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
}

quorvel_install_packages() {
  local missing
  mapfile -t missing < <(quorvel_missing_packages)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo
    quorvel_as_root "Installing ${missing[*]}" || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
}

quorvel_build() {
  local build_dir=$1
  shift
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  elif [ $# -gt 0 ]; then
    cmake -S . -B "$build_dir" "$@" >/dev/null
  fi
  cmake --build "$build_dir" --parallel "$(nproc)"
}
