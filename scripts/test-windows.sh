#!/usr/bin/env bash
# Cross-builds the Windows module and its test programs (scripts/build-windows.sh --tests)
# and runs each program once under Wine, in a fresh Wine prefix, on a virtual display: Wine
# draws its windows on X, and the editor and view tests open windows. Exits non-zero when
# any test fails or a program does not finish.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --on-display ]; then
    scripts/build-windows.sh --tests
    # One display for the prefix's whole life: Wine's own processes stay on it.
    exec xvfb-run -a "$PWD/scripts/test-windows.sh" --on-display
fi

export WINEPREFIX="$PWD/build/windows-wine"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: the programs need neither, and Wine would offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
wineboot --init
wineserver --wait

programs=(build/windows/tests/vk_engine_tests.exe
          build/windows/tests/plugin/vk_plugin_tests.exe
          build/windows/tests/host/vk_host_test_artefacts/Release/vk_host_test.exe
          build/windows/tests/editor/vk_editor_tests.exe)
passed=0
failed=0
for program in "${programs[@]}"; do
    echo "== $program under Wine"
    log="$(mktemp)"
    status=0
    # One Wine process per program: far faster than one per test case.
    timeout 1800 wine "$program" 2>&1 | tee "$log" || status=$?
    ok="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)"
    bad="$(sed -n 's/^ *\([0-9]*\) FAILED TESTS\?$/\1/p' "$log" | tail -n 1)"
    passed=$((passed + ${ok:-0}))
    failed=$((failed + ${bad:-0}))
    # A program that crashed or hung counts as one more failure.
    if [ "$status" -ne 0 ] && [ -z "$bad" ]; then failed=$((failed + 1)); fi
    rm -f "$log"
done
wineserver --kill || true
echo "Windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
