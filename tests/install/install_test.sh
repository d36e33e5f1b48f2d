#!/usr/bin/env bash
# The program as a user gets it. `install_test.sh destdir BUILD`: `cmake --install` into a DESTDIR, the
# installed files checked by the desktop's own validators, both programs run from there.
# `install_test.sh deb BUILD`: the .deb made by CPack, checked by lintian and, as root, installed for real
# with apt-get, then the installed orvista-map run as `nobody` and the installed orvista started.
# `install_test.sh readme BUILD SOURCE`: the README's path on a clean clone of SOURCE: ./run.sh alone, then
# the README's install and uninstall commands as written.
# Exit 0 passed, 1 failed, 77 skipped (the reason is printed).
set -uo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
failures=0
skipped=""
installed_here=0
cleanup() {
  if [ "$installed_here" -eq 1 ]; then
    apt-get remove -y -o DPkg::Lock::Timeout=600 orvista >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; skipped+="$*; "; }
have() { command -v "$1" >/dev/null 2>&1; }

# Runs "$@" as nobody when running as root (CI), as the current user otherwise.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent "$@"
  else
    "$@"
  fi
}

# A small catalogue the user running the programs owns, in a folder everyone may enter.
make_fixture() {
  local folder=$work/catalogue
  mkdir -p "$folder/Папка/sub" "$folder/photos"
  printf x >"$folder/a.txt"
  printf x >"$folder/Фото.jpg"
  printf x >"$folder/photos/b.jpg"
  [ "$(id -u)" -eq 0 ] && chown -R nobody "$folder"
  echo "$folder"
}

# bin: the folder holding both executables.
check_programs() {
  local bin=$1 folder out err rc road
  [ "$("$bin/orvista-map" --version)" = "orvista-map 2.11" ] || fail "orvista-map --version"
  [ "$("$bin/orvista" --version)" = "orvista 2.11" ] || fail "orvista --version"
  folder=$(make_fixture)
  mkdir -m 1777 "$work/tmp"
  for road in files folders tree tree-files; do
    out=$work/page-$road.htm
    err=$(cd / && as_user "$bin/orvista-map" -q -l "$road" -o - "$folder" 2>&1 >"$out")
    rc=$?
    if [ $rc -ne 0 ]; then
      fail "orvista-map -l $road as $(as_user id -un) exited $rc: $err"
      continue
    fi
    grep -q "<h1>" "$out" || fail "orvista-map -l $road wrote no page"
  done
  # Saved into FOLDER, and nothing left anywhere else.
  err=$(cd / && as_user env TMPDIR="$work/tmp" "$bin/orvista-map" -q "$folder" 2>&1) || fail "orvista-map $folder: $err"
  [ -s "$folder/index_QZ5.htm" ] || fail "orvista-map saved no page in $folder"
  [ -z "$(ls -A "$work/tmp")" ] || fail "orvista-map left working files: $(ls -A "$work/tmp")"
  for f in filetree.txt system; do
    [ ! -e "$bin/$f" ] || fail "$bin/$f made beside the installed programs"
  done
  # The windows come up and are still running when stopped.
  # Stopped by timeout's SIGTERM, they close as their user would close them: a working folder of their own
  # (made in the temporary folder where they cannot have the user's) goes with them.
  # A runtime folder of the user's own, or Qt makes one in the temporary folder.
  mkdir -m 700 "$work/runtime"
  [ "$(id -u)" -eq 0 ] && chown nobody "$work/runtime"
  (cd "$work" && as_user env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
     timeout 5 "$bin/orvista" >"$work/orvista.log" 2>&1)
  rc=$?
  [ $rc -eq 124 ] || { fail "the installed orvista did not stay up (exit $rc)"; cat "$work/orvista.log"; }
  [ -z "$(ls -A "$work/tmp")" ] || fail "the installed orvista, stopped, left $(ls -A "$work/tmp")"
}

check_tree() {
  local root=$1
  for f in bin/orvista bin/orvista-map share/orvista/help.htm \
           share/applications/io.github.orvista.Orvista.desktop \
           share/metainfo/io.github.orvista.Orvista.metainfo.xml \
           share/icons/hicolor/scalable/apps/orvista.svg share/icons/hicolor/48x48/apps/orvista.png \
           share/icons/hicolor/256x256/apps/orvista.png share/man/man1/orvista-map.1.gz share/man/man1/orvista.1.gz \
           share/bash-completion/completions/orvista-map; do
    [ -f "$root/$f" ] || fail "not installed: $f"
  done
  echo "--- desktop-file-validate"
  desktop-file-validate "$root/share/applications/io.github.orvista.Orvista.desktop" || fail "desktop-file-validate"
  echo "--- appstreamcli validate"
  appstreamcli validate --no-net "$root/share/metainfo/io.github.orvista.Orvista.metainfo.xml" ||
    fail "appstreamcli validate"
  # The man pages read.
  for page in orvista-map orvista; do
    zcat "$root/share/man/man1/$page.1.gz" | groff -man -Tutf8 2>&1 >/dev/null | grep . &&
      fail "the man page $page.1 has groff warnings"
  done
  # The completion offers the options and the --list values.
  if [ -f /usr/share/bash-completion/bash_completion ]; then
    local words
    words=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
                     COMP_WORDS=(orvista-map --list t); COMP_CWORD=2; COMP_LINE="orvista-map --list t"
                     COMP_POINT=${#COMP_LINE}; _orvista_map; echo "${COMPREPLY[*]}"' sh \
                    "$root/share/bash-completion/completions/orvista-map")
    [ "$words" = "tree tree-files" ] || fail "completion of --list t gave '$words'"
    words=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
                     COMP_WORDS=(orvista-map --ou); COMP_CWORD=1; COMP_LINE="orvista-map --ou"
                     COMP_POINT=${#COMP_LINE}; _orvista_map; echo "${COMPREPLY[*]}"' sh \
                    "$root/share/bash-completion/completions/orvista-map")
    [ "$words" = "--output" ] || fail "completion of --ou gave '$words'"
  else
    echo "bash-completion is not installed: the completion is not tried"
  fi
}

case $mode in
destdir)
  DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
  chmod -R a+rX "$work/root"
  check_tree "$work/root/usr"
  check_programs "$work/root/usr/bin"
  ;;
deb)
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
  deb=$(ls "$work"/pkg/orvista_*.deb 2>/dev/null | head -n1)
  [ -n "$deb" ] || { fail "no .deb"; exit 1; }
  echo "--- dpkg-deb -f $(basename "$deb") Depends"
  dpkg-deb -f "$deb" Depends
  echo "--- lintian"
  lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" | tee "$work/lintian.txt"
  grep -q "^E:" "$work/lintian.txt" && fail "lintian reports errors"
  if [ "$(id -u)" -ne 0 ]; then
    skip "not root: the .deb is not installed for real"
  else
    chmod -R a+rX "$work/pkg"
    dpkg-query -W -f='${Status}' orvista 2>/dev/null | grep -q "install ok installed" || installed_here=1
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.log" 2>&1; then
      check_tree /usr
      check_programs /usr/bin
      have man && { man -w orvista-map >/dev/null || fail "man orvista-map finds no page"; }
    else
      cat "$work/apt.log"
      fail "apt-get install $(basename "$deb")"
    fi
  fi
  ;;
readme)
  # The README's own path on a clean clone: ./run.sh alone (on a machine without a display it builds, then
  # the program says it needs one), then the README's install and uninstall lines, word for word, into a
  # home of the test's own.
  source=$(cd "$3" && pwd)
  have git || { echo "SKIP: git is not installed (scripts/deps.sh test installs it)"; exit 77; }
  git -c safe.directory='*' -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "SKIP: $source is no git checkout"; exit 77; }
  git -c safe.directory='*' clone -q "$source" "$work/clone" || { fail "git clone"; exit 1; }
  cd "$work/clone"
  install_line=$(grep -m1 '^cmake --install build --prefix ~/.local' README.md | sed 's/ *#.*$//')
  uninstall_line=$(grep -m1 '^xargs .*build/install_manifest.txt' README.md | sed 's/ *#.*$//')
  [ -n "$install_line" ] || fail "the README has no 'cmake --install build --prefix ~/.local' line"
  [ -n "$uninstall_line" ] || fail "the README has no 'xargs ... build/install_manifest.txt' line"
  mkdir -p "$work/home"
  # A compiler cache shared with other builds, where there is one: the clone's compiles are the same.
  launcher=()
  have ccache && launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$work/clone")
  echo "--- ./run.sh"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" "${launcher[@]}" ./run.sh \
    >"$work/run.log" 2>&1
  rc=$?
  tail -n 3 "$work/run.log"
  [ $rc -eq 1 ] && tail -n 1 "$work/run.log" | grep -q "needs a display" ||
    fail "./run.sh without a display exited $rc, not with the program's own word that it needs one"
  for f in build/bin/orvista build/bin/orvista-map; do [ -x "$f" ] || fail "./run.sh built no $f"; done
  [ ! -e build/tests ] || fail "./run.sh built the tests"
  echo "--- $install_line"
  (export HOME="$work/home"; eval "$install_line") >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "$install_line"; }
  [ -s build/install_manifest.txt ] || fail "no build/install_manifest.txt"
  check_tree "$work/home/.local"
  [ "$("$work/home/.local/bin/orvista-map" --version)" = "orvista-map 2.11" ] || fail "the installed orvista-map"
  echo "--- $uninstall_line"
  (export HOME="$work/home"; eval "$uninstall_line") || fail "$uninstall_line"
  while IFS= read -r f; do
    [ ! -e "$f" ] || fail "left after the uninstall: $f"
  done <build/install_manifest.txt
  left=$(find "$work/home/.local" -type f 2>/dev/null | head -n 5)
  [ -z "$left" ] || fail "files left under ~/.local: $left"
  ;;
*)
  echo "usage: $0 destdir|deb|readme BUILD [SOURCE]"; exit 2 ;;
esac

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
if [ -n "$skipped" ]; then
  echo "passed, but skipped: $skipped"
  exit 77
fi
echo "passed"
