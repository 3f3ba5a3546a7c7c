#!/usr/bin/env bash
# The layer check itself: a copy of the tree passes it, and each include
# planted against the order in a test folder, and a test folder without a
# line in the check's table, fail it with the rule named.
#   tests/check_layers_test.sh ROOT
set -uo pipefail
root=${1:?usage: check_layers_test.sh ROOT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/tree"
mkdir -p "$copy/tools"
cp -r "$root/src" "$root/tests" "$copy/"
[ -d "$root/app" ] && cp -r "$root/app" "$copy/"
cp "$root/tools/check_layers.sh" "$copy/tools/"

failed=0
if ! out=$("$copy/tools/check_layers.sh" "$copy" 2>&1); then
  echo "FAILED: the unchanged tree does not pass:"; echo "$out"; exit 1
fi

# plant FILE INCLUDE EXPECTED: FILE (below the copy) holding INCLUDE must fail
# the check with a report that contains EXPECTED.
plant() {
  local file=$1 include=$2 expected=$3
  mkdir -p "$(dirname "$copy/$file")"
  printf '#include %s\n' "$include" >"$copy/$file"
  if out=$("$copy/tools/check_layers.sh" "$copy" 2>&1); then
    echo "FAILED: $file with $include passes the check"
    failed=1
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAILED: $file with $include: expected \"$expected\" in:"; echo "$out"
    failed=1
  fi
  rm -f "$copy/$file"
}

plant tests/ui_framework/planted_test.cpp '"ui/views/list_window.h"' \
  'tests/ui_framework/planted_test.cpp:1: ui/framework includes "ui/views/list_window.h" of the higher layer ui/views'
plant tests/ui_framework/planted_test.cpp '"ui_editors/process_dialog_test_support.h"' \
  'of the higher layer ui/editors'
plant tests/ui_editors/planted_test.cpp '"ui/views/list_window.h"' \
  'ui/editors includes "ui/views/list_window.h" of ui/views, a folder of the same layer'
plant tests/ui_views/planted_test.cpp '"ui/editors/editor_windows.h"' \
  'ui/views includes "ui/editors/editor_windows.h" of ui/editors, a folder of the same layer'
plant tests/ui_views/planted_test.cpp '"automation/lirvo_server.h"' 'of automation, a folder of the same layer'
plant src/ui/framework/base/planted.cpp '"ui/framework/windows/child_window.h"' \
  'src/ui/framework/base/planted.cpp:1: ui/framework/base includes "ui/framework/windows/child_window.h" of the higher layer ui/framework/windows'
plant src/ui/framework/controls/planted.cpp '"ui/framework/shell/main_form.h"' \
  'ui/framework/controls includes "ui/framework/shell/main_form.h" of the higher layer ui/framework/shell'
plant src/ui/framework/grids/planted.cpp '"ui/framework/windows/child_window.h"' 'of the higher layer ui/framework/windows'
plant tests/core/planted_test.cpp '<QString>' 'the model (core) includes the Qt header <QString>'
plant tests/exchange/planted_test.cpp '"ui/framework/main_form.h"' 'of the user interface'

mkdir -p "$copy/tests/newfolder"
if out=$("$copy/tools/check_layers.sh" "$copy" 2>&1) || ! grep -qF "tests/newfolder: a folder without a line" <<<"$out"; then
  echo "FAILED: a test folder without a line passes the check:"; echo "$out"
  failed=1
fi
exit $failed
