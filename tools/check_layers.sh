#!/usr/bin/env bash
# Checks that every source file includes only headers of its own folder or of
# a lower layer, and that the model folders include no Qt header.
#   tools/check_layers.sh [ROOT]
# Prints file:line and the rule broken for every offending include and exits
# with 1 when there is one. Files under tests/ are held to the layer their
# folder names in the test table below; app/ (the program's main) is the top
# layer.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# One line per folder below src/ (app/ lies beside src/): folder, rank, and
# whether it belongs to the model (which never uses the user interface or
# Qt). A folder may include its own headers and those of folders of a lower
# rank; folders of the same rank stay out of each other. A subfolder of one
# library names that library's folder instead of a rank and shares its layer;
# a folder that only groups others says "group". Every folder below src/ has a
# line: a new folder is placed here first. `exchange` itself only joins its
# formats (its tests use them all), so it ranks above them. `ui/exchange`
# (the shell's commands over the outside formats) sits between the shell and
# the windows, whose commands may reach it.
# The framework's subfolders are floors of their own: `base` is the ground
# (texts, program state, settings services, the notice hub), the shell's main
# window and start-up are the roof, and each floor between uses only those
# below it. The framework's tests sit above all of them.
layers='
core                  100  model
refdata               200  model
processes             300  model
project               400  model
exchange              550  model
exchange/clipboard    500  model
exchange/html         500  model
exchange/workbook     500  model
exchange/database     500  model
exchange/ecospold     500  model
ui                    group
ui/framework          690  -
ui/framework/base     600  -
ui/framework/controls 610  -
ui/framework/dialogs  620  -
ui/framework/reports  630  -
ui/framework/richtext 640  -
ui/framework/grids    650  -
ui/framework/windows  660  -
ui/framework/help     670  -
ui/framework/shell    680  -
ui/exchange           700  -
ui/editors            800  -
ui/editors/process    ui/editors
ui/editors/product    ui/editors
ui/editors/refdata    ui/editors
ui/editors/scenario   ui/editors
ui/editors/dialogs    ui/editors
ui/editors/models     ui/editors
ui/views              800  -
ui/views/lists        ui/views
ui/views/browser      ui/views
ui/views/results      ui/views
ui/views/chain        ui/views
automation            800  -
app                   900  -
'

# One line per folder below tests/: the folder, and the folder of the table
# above whose layer its tests have (the tests of a library use that library
# and those below it; tests/app joins the top libraries as the program does).
# The shared helpers at the top of tests/ use no project header.
test_layers='
.                     core
core                  core
refdata               refdata
processes             processes
project               project
exchange              exchange
exchange/data         exchange
ui_framework          ui/framework
ui_editors            ui/editors
ui_exchange           ui/exchange
ui_views              ui/views
automation            automation
app                   app
'

# A folder below src/ or tests/ without a line fails the check.
unlisted=0
while IFS= read -r folder; do
  if ! awk -v f="$folder" '$1 == f { found = 1 } END { exit !found }' <<<"$layers"; then
    echo "src/$folder: a folder without a line in the layer table of tools/check_layers.sh" >&2
    unlisted=1
  fi
done < <(cd "$root/src" && find . -mindepth 1 -type d | sed 's#^\./##' | sort)
while IFS= read -r folder; do
  if ! awk -v f="$folder" '$1 == f { found = 1 } END { exit !found }' <<<"$test_layers"; then
    echo "tests/$folder: a folder without a line in the test table of tools/check_layers.sh" >&2
    unlisted=1
  fi
done < <(cd "$root/tests" && find . -type d | sed 's#^\./##' | sort)
[ "$unlisted" -eq 0 ] || exit 1

dirs=("$root/src" "$root/tests")
[ -d "$root/app" ] && dirs+=("$root/app")
find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 |
  sort -z |
  xargs -0 awk -v root="$root" -v layers="$layers" -v test_layers="$test_layers" '
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; ++i) {
        k = split(rows[i], f, " ")
        if (k < 2 || f[2] == "group") continue
        folders[++count] = f[1]
        if (f[2] ~ /^[0-9]+$/) { rank[f[1]] = f[2]; model[f[1]] = (f[3] == "model") }
        else owner[f[1]] = f[2]
      }
      n = split(test_layers, rows, "\n")
      for (i = 1; i <= n; ++i) {
        k = split(rows[i], f, " ")
        if (k == 2) test_layer[f[1]] = f[2]
      }
      bad = 0
    }
    # The folder of the table that holds `path` (relative to src/ or tests/); "" for none.
    function layer_of(path,    i, best) {
      best = ""
      for (i = 1; i <= count; ++i)
        if ((path == folders[i] || index(path, folders[i] "/") == 1) && length(folders[i]) > length(best))
          best = folders[i]
      return (best in owner) ? owner[best] : best
    }
    # `path` with "." and ".." resolved.
    function normalise(path,    parts, out, k, i, m) {
      m = split(path, parts, "/"); k = 0
      for (i = 1; i <= m; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) --k; continue }
        out[++k] = parts[i]
      }
      path = ""
      for (i = 1; i <= k; ++i) path = path (i > 1 ? "/" : "") out[i]
      return path
    }
    function report(rule) {
      printf "%s:%d: %s\n", rel, FNR, rule
      bad = 1
    }
    FNR == 1 {
      rel = substr(FILENAME, length(root) + 2)
      dir = rel; sub(/\/[^\/]*$/, "", dir)
      if (dir == "tests" || index(dir, "tests/") == 1) {
        inner = (dir == "tests") ? "." : substr(dir, 7)
        own = (inner in test_layer) ? layer_of(test_layer[inner]) : ""
      } else {
        inner = dir; sub(/^src\//, "", inner)
        own = layer_of(inner)
      }
    }
    own == "" { next }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      line = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
      quote = substr(line, 1, 1)
      header = substr(line, 2); sub(/[>"].*$/, "", header)
      if (quote == "<" && header ~ /^Q[A-Za-z0-9_]*(\/|$)/) {
        if (model[own]) report("the model (" own ") includes the Qt header <" header ">")
        next
      }
      # A quoted include may name a file beside the including one.
      target = header
      if (quote == "\"" && header ~ /^\.\.?\//) {
        target = normalise(dir "/" header); sub(/^(src|tests)\//, "", target)
      }
      if (model[own] && target ~ /^(ui|automation)\//) {
        report("the model (" own ") includes \"" header "\" of the user interface")
        next
      }
      other = layer_of(target)
      # A helper of another test folder ("ui_views/x.h") has the layer of that folder.
      if (other == "") {
        folder = target; sub(/\/.*$/, "", folder)
        if (folder != target && (folder in test_layer)) other = layer_of(test_layer[folder])
      }
      if (other == "" || other == own) next
      if (rank[other] > rank[own])
        report(own " includes \"" header "\" of the higher layer " other)
      else if (rank[other] == rank[own])
        report(own " includes \"" header "\" of " other ", a folder of the same layer")
    }
    END { exit bad }
  ' || {
    echo "Layering check failed: a folder may include only its own headers and those of lower layers" \
      "(tools/check_layers.sh lists the layers)." >&2
    exit 1
  }
