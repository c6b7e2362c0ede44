# Shared by demo.sh, test.sh and screenshot.sh: package installation and the build.
# shellcheck shell=bash

ZINDLE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

zindle_missing_packages() {
    local pkg missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$ZINDLE_ROOT/scripts/packages.txt"
    echo "${missing[@]:-}"
}

zindle_install_packages() {
    local missing
    missing="$(zindle_missing_packages)"
    [[ -z "$missing" ]] && return 0
    if [[ "$(id -u)" -eq 0 ]]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $missing
    else
        echo "These Debian packages are missing. Install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        exit 1
    fi
}

# zindle_build PRESET: configure (when needed) and build with a CMake preset.
zindle_build() {
    local preset="$1"
    cd "$ZINDLE_ROOT"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
}

# zindle_start_test_audio: a PulseAudio daemon of this run's own with one null sink, for
# the tests that listen to what the client plays. Everything of it (socket, runtime
# folder, home, log) lives in a private temporary folder, so runs side by side on one
# machine, and the user's own sound server, never meet. Exports PULSE_SERVER (every
# client of the run plays there) and ZINDLE_TEST_SINK. When the daemon does not come up
# the tests that need it fail and say why; nothing else stops.
zindle_start_test_audio() {
    ZINDLE_AUDIO_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zindle-audio.XXXXXX")"
    chmod 700 "$ZINDLE_AUDIO_DIR"
    mkdir -p "$ZINDLE_AUDIO_DIR/runtime" "$ZINDLE_AUDIO_DIR/home"
    local socket="$ZINDLE_AUDIO_DIR/native" sink=zindle_test
    if ! command -v pulseaudio >/dev/null; then
        echo "test audio: pulseaudio is missing; the sound tests will fail" >&2
        return 0
    fi
    # -n: no default script, so it looks for no sound card, D-Bus or desktop session. As
    # root the per-user mode still runs (it only warns); its files go to the folder above.
    # norewinds: a sink that rewinds to mix a new sound in at once hands its monitor the
    # sound's first milliseconds late or not at all; without rewinds the monitor hears
    # every sound whole.
    HOME="$ZINDLE_AUDIO_DIR/home" XDG_RUNTIME_DIR="$ZINDLE_AUDIO_DIR/runtime" \
        PULSE_RUNTIME_PATH="$ZINDLE_AUDIO_DIR/runtime" PULSE_STATE_PATH="$ZINDLE_AUDIO_DIR/home" \
        pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --realtime=no \
        --high-priority=no --disable-shm=yes --log-target="file:$ZINDLE_AUDIO_DIR/daemon.log" \
        --load="module-null-sink sink_name=$sink rate=44100 norewinds=1" \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" </dev/null &
    ZINDLE_AUDIO_PID=$!
    local tries
    for tries in $(seq 50); do
        if PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then
            export PULSE_SERVER="unix:$socket" ZINDLE_TEST_SINK="$sink"
            echo "test audio: PulseAudio at $PULSE_SERVER, null sink $sink"
            return 0
        fi
        kill -0 "$ZINDLE_AUDIO_PID" 2>/dev/null || break
        sleep 0.2
    done
    echo "test audio: the PulseAudio daemon did not come up; the sound tests will fail" >&2
    [[ -s "$ZINDLE_AUDIO_DIR/daemon.log" ]] && tail -n 5 "$ZINDLE_AUDIO_DIR/daemon.log" >&2
    return 0
}

# zindle_stop_test_audio: ends the daemon zindle_start_test_audio started and removes its folder.
zindle_stop_test_audio() {
    if [[ -n "${ZINDLE_AUDIO_PID:-}" ]]; then
        kill "$ZINDLE_AUDIO_PID" 2>/dev/null || true
        wait "$ZINDLE_AUDIO_PID" 2>/dev/null || true
        ZINDLE_AUDIO_PID=""
    fi
    [[ -n "${ZINDLE_AUDIO_DIR:-}" ]] && rm -rf "$ZINDLE_AUDIO_DIR"
    ZINDLE_AUDIO_DIR=""
}
