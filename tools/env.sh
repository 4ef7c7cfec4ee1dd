# Sourced by the developer scripts: one Wine prefix for the project, quiet Wine.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-vaultkit}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompts: the program needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
VK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VK_ROOT
