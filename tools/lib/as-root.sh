# Sourced by the scripts that need root (they install, mount and chroot): re-runs the calling script
# through sudo when it is not root and sudo exists, else says plainly that it needs root.
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    # sudo resets the environment; the project's own settings and the X display go along.
    as_root_keep=()
    for as_root_var in $(compgen -e | grep -E '^(ORVIK_[A-Za-z0-9_]*|DISPLAY|XAUTHORITY|CI)$'); do
      as_root_keep+=("$as_root_var=${!as_root_var}")
    done
    exec sudo -- env "${as_root_keep[@]}" "$0" "$@"
  fi
  echo "$(basename "$0"): needs root: run it in a root shell (sudo is not installed)" >&2
  exit 1
fi
