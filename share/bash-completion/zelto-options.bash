# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for zelto-tool and zeltra-sim, from the options their --help lists: files for the
# values it names <FILE>, <file>, <dir> or <path>, serial ports for --port.

_zelto_options()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} help value
    help=$("$1" --help 2>/dev/null)
    COMPREPLY=()
    # The word before may be the program's path, or any text.
    [[ $prev =~ ^--[a-z][a-z-]*$ ]] && value=$(sed -n "s/^ *\(-[a-zA-Z], \)\{0,1\}$prev <\([^>]*\)>.*/\2/p" <<<"$help")
    if [[ $prev == --port ]]; then
        # zelto-cli's, which the tool's package installs beside this one.
        declare -F _zelto_cli_ports >/dev/null || source "${BASH_SOURCE[0]%/*}/zelto-cli"
        COMPREPLY=($(compgen -W "$(_zelto_cli_ports)" -- "$cur"))
        ((${#COMPREPLY[@]})) || _zelto_cli_files "$cur"
        return
    fi
    case $value in
    FILE | file | dir | path)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    ?*) return ;;
    esac
    [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)" -- "$cur"))
}

complete -F _zelto_options zelto-tool zeltra-sim
