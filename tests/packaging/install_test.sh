#!/usr/bin/env bash
# install_test.sh BUILD_DIR FIXTURES_DIR CMAKE
# Installs BUILD_DIR under /usr inside a scratch DESTDIR and checks what the
# package will hold: the exact file list, the desktop entry (valid, its Exec
# and Icon resolving inside the installation), the icon sizes, the MIME glob
# for *.db, the manual page (clean roff that names every subcommand and option
# the installed torvik-db's help names), and the installed torvik-db at work.
set -uo pipefail
build=$1
fixtures=$2
cmake=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (Debian package $2; scripts/lib/deps.sh installs it)" >&2; exit 1; }
}
need desktop-file-validate desktop-file-utils
need update-mime-database shared-mime-info
need man man-db

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
if ! DESTDIR="$root/dest" "$cmake" --install "$build" --prefix /usr >"$root/install.log" 2>&1; then
  cat "$root/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi
dest=$root/dest
usr=$dest/usr

# --- The file list, exactly: a missing file and a stray one both fail.
expected="usr/bin/torvik-db
usr/bin/torvik-editor
usr/share/applications/torvik-editor.desktop
usr/share/doc/torvik-editor/changelog.gz
usr/share/doc/torvik-editor/copyright
usr/share/icons/hicolor/128x128/apps/torvik-editor.png
usr/share/icons/hicolor/256x256/apps/torvik-editor.png
usr/share/icons/hicolor/48x48/apps/torvik-editor.png
usr/share/icons/hicolor/scalable/apps/torvik-editor.svg
usr/share/man/man1/torvik-db.1.gz
usr/share/mime/packages/torvik-editor.xml"
actual=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  fail "installed files differ from the expected list:"
  diff <(echo "$expected") <(echo "$actual") >&2
fi
for program in torvik-db torvik-editor; do
  [ -x "$usr/bin/$program" ] || fail "$program is not executable"
  missing=$(ldd "$usr/bin/$program" 2>&1 | grep 'not found')
  [ -z "$missing" ] || fail "$program lacks shared libraries: $missing"
done

# --- PNG icons: each as large as the folder it lies in says (IHDR width and
# height, big-endian, at bytes 16..23).
for size in 48 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/torvik-editor.png
  [ -f "$png" ] || continue
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
xmllint --noout "$usr/share/icons/hicolor/scalable/apps/torvik-editor.svg" 2>&1 || fail "the SVG icon is not well-formed"

# --- The desktop entry.
entry=$usr/share/applications/torvik-editor.desktop
if [ -f "$entry" ]; then
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate warns: $report"
  key() { sed -n "s/^$1=//p" "$entry"; }
  while IFS='|' read -r name value; do
    [ "$(key "$name")" = "$value" ] || fail "$name is '$(key "$name")', expected '$value'"
  done <<'KEYS'
Type|Application
Exec|torvik-editor %F
Icon|torvik-editor
MimeType|application/vnd.sqlite3;application/x-sqlite3;
Categories|Development;Database;
KEYS
  for localised in 'Name\[zh_CN\]' 'Comment\[zh_CN\]' Name Comment; do
    [ -n "$(key "$localised")" ] || fail "the entry has no $localised"
  done
  # Exec and Icon resolve on the installed system: the program on PATH
  # (/usr/bin), the icon in the hicolor theme.
  exec_program=$(key Exec | cut -d' ' -f1)
  [ -x "$usr/bin/$exec_program" ] || fail "Exec names $exec_program, which /usr/bin lacks"
  icon=$(key Icon)
  for file in hicolor/scalable/apps/$icon.svg hicolor/48x48/apps/$icon.png; do
    [ -f "$usr/share/icons/$file" ] || fail "Icon $icon has no $file"
  done
fi

# --- The MIME glob: a MIME database built from the system's definitions and
# ours takes *.db (any letter case) for SQLite, which the entry accepts.
mime=$root/mime
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/torvik-editor.xml" "$mime/packages/"
if update-mime-database "$mime" >"$root/mime.log" 2>&1; then
  grep -q '^[0-9]*:application/vnd.sqlite3:\*\.db$' "$mime/globs2" \
    || fail "the MIME database has no *.db glob for application/vnd.sqlite3"
  grep -q ':application/vnd.sqlite3:\*\.db:cs' "$mime/globs2" && fail "the *.db glob is case-sensitive"
else
  fail "update-mime-database refuses the MIME glob: $(cat "$root/mime.log")"
fi

# --- The manual page: renders without a roff warning, and names every
# subcommand and option that the installed torvik-db's help names.
page=$usr/share/man/man1/torvik-db.1.gz
db=$usr/bin/torvik-db
help=$("$db" --help) || fail "the installed torvik-db --help exits $?"
grep -q '^Usage:' <<<"$help" || fail "torvik-db --help prints no usage: $help"
if [ -f "$page" ]; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has roff warnings: $warnings"
  text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS 'EXIT STATUS' ENCRYPTION; do
    grep -q "^$section\$" <<<"$text" || fail "the manual page has no $section section"
  done
  commands=$(sed -n 's/^  torvik-db \([a-z][a-z-]*\) .*/\1/p' <<<"$help" | grep -vx COMMAND)
  [ -n "$commands" ] || fail "found no subcommand in torvik-db --help"
  for command in $commands; do
    grep -q "^  *$command\( \|\$\)" <<<"$text" || fail "the manual page does not describe the command $command"
    grep -q "torvik-db $command " <<<"$text" || fail "the manual page's synopsis lacks $command"
    options=$("$db" "$command" --help | sed -n 's/^ *\(--[a-z][a-z-]*\).*/\1/p')
    for option in $options; do
      grep -q -- "^ *$option\( \|,\|\$\)\|^ *-h, $option\$" <<<"$text" \
        || fail "the manual page does not describe $option (of $command)"
    done
  done
  for status in 0 1 2; do
    grep -q "^ *$status  " <<<"$text" || fail "the manual page does not describe exit status $status"
  done
fi

# --- The installed torvik-db works on an encrypted database.
copy=$root/game.db
cp "$fixtures/game-encrypted-123456.db" "$copy"
count=$("$db" sql "$copy" --password 123456 "select count(*) from StdItems" 2>&1)
[[ "$count" =~ ^[1-9][0-9]*$ ]] || fail "the installed torvik-db sql answers '$count'"
"$db" sql "$copy" --password 654321 "select count(*) from StdItems" >/dev/null 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a wrong password exits $status, expected 1"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed layout, desktop entry, icons, MIME glob, manual page and torvik-db: all checks passed"
