#!/usr/bin/env bash
# Sets up, builds and runs the tests under the sanitizers, each configuration
# in its own build folder:
#   ASan+UBSan: the unit, sim and gui labels;
#   TSan: the sim, gui and threads labels, with OpenCV's thread pool at one
#   thread (TSan cannot see the pool's own synchronisation).
# Each test program runs once as a whole there, not once per test case.
# Usage: bash scripts/sanitize.sh [address|thread]   (both when none is given)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup-deps.sh"
export QT_QPA_PLATFORM=offscreen
# Qt keeps its offscreen platform's objects until exit; the suppressions name
# only that Qt function (see the file), and the run says what they matched.
export LSAN_OPTIONS="suppressions=$here/tests/lsan-qt.supp:print_suppressions=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt and the system libraries are not built with TSan: the heap and memory
# calls they make themselves (Qt's image-conversion pool, its thread and
# wait-condition teardown) are left out, every access of the program's own
# code is still checked.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$here/tests/tsan.supp"

# The thread sanitizer of this compiler now and then fails to map its shadow
# memory under address-space randomisation ("failed to allocate ... bytes at
# address"); its tests run with randomisation off where the system allows it.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi

run() {
  local kind="$1" build="$2"; shift 2
  local prefix=()
  [ "$kind" = thread ] && prefix=("${norandom[@]}")
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTARVO_SANITIZE="$kind" -DTARVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build"
  (cd "$build" && "${prefix[@]}" ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@")
}

kinds=("${@:-address thread}")
for kind in ${kinds[*]}; do
  case "$kind" in
    address) run address "${TARVO_ASAN_BUILD_DIR:-$here/build-asan}" -L 'unit|sim|gui' ;;
    thread) OPENCV_FOR_THREADS_NUM=1 run thread "${TARVO_TSAN_BUILD_DIR:-$here/build-tsan}" -L 'sim|gui|threads' ;;
    *) echo "unknown sanitizer: $kind" >&2; exit 2 ;;
  esac
done
