# bash completion for harmolin-cli                                       -*- shell-script -*-
# The commands and options are the ones "harmolin-cli --help" lists.

_harmolin_cli_files() {
    # Files ending in one of the given extensions, and folders to go through.
    local cur=$1 ext
    shift
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    for ext in "$@"; do
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*.$ext" -- "$cur")
    done
}

_harmolin_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local -a args=("${COMP_WORDS[@]:1:COMP_CWORD-1}")
    [[ ${args[0]} == --debug ]] && args=("${args[@]:1}")
    local n=${#args[@]}
    COMPREPLY=()
    if ((n == 0)); then
        mapfile -t COMPREPLY < <(compgen -W "audio chart chords listen voicing rotator midi practice --help --version --debug" -- "$cur")
        return
    fi
    case ${args[0]} in
    voicing | rotator)
        if [[ $prev == --lang ]]; then
            mapfile -t COMPREPLY < <(compgen -W "en it" -- "$cur")
        elif [[ $cur == -* ]]; then
            local opts="--lang"
            [[ ${args[0]} == voicing ]] && opts="--lang --flats"
            mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
        fi
        ;;
    audio)
        ((n == 1)) && mapfile -t COMPREPLY < <(compgen -W "devices" -- "$cur")
        ;;
    listen)
        case $prev in
        --instrument)
            mapfile -t COMPREPLY < <(compgen -W "1 2 3" -- "$cur")
            return
            ;;
        --lang)
            mapfile -t COMPREPLY < <(compgen -W "en it" -- "$cur")
            return
            ;;
        esac
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--instrument --lang --flats" -- "$cur")
            return
        fi
        local i given=0
        for ((i = 1; i < n; i++)); do
            case ${args[i]} in
            --instrument | --lang) ((i++)) ;;
            -*) ;;
            *) ((given++)) ;;
            esac
        done
        ((given == 0)) && _harmolin_cli_files "$cur" wav flac ogg mp3 WAV FLAC
        ;;
    chart)
        if ((n == 1)); then
            mapfile -t COMPREPLY < <(compgen -W "musicxml voice" -- "$cur")
            return
        fi
        case $prev in
        --start | --sign | --bpm | --title) return ;;
        esac
        if [[ $cur == -* ]]; then
            local opts="--sign --bpm --title"
            [[ ${args[1]} == voice ]] && opts="--start --melody --loop --sign"
            mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
        elif ((n == 2)); then
            [[ ${args[1]} == voice ]] && _harmolin_cli_files "$cur" txt
            [[ ${args[1]} == musicxml ]] && _harmolin_cli_files "$cur" mid midi MID txt
        elif ((n == 3)) && [[ ${args[1]} == musicxml ]]; then
            _harmolin_cli_files "$cur" musicxml xml
        fi
        ;;
    practice)
        if ((n == 1)); then
            mapfile -t COMPREPLY < <(compgen -W "export" -- "$cur")
            return
        fi
        if [[ $prev == --documents ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        elif [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--documents" -- "$cur")
        else
            _harmolin_cli_files "$cur" csv
        fi
        ;;
    midi)
        if ((n == 1)); then
            mapfile -t COMPREPLY < <(compgen -W "dump ports render" -- "$cur")
            return
        fi
        case ${args[1]} in
        dump)
            ((n == 2)) && _harmolin_cli_files "$cur" mid midi MID
            ;;
        render)
            case $prev in
            --instrument)
                mapfile -t COMPREPLY < <(compgen -W "1 2 3" -- "$cur")
                return
                ;;
            --kit | --pattern | --loops) return ;;
            esac
            if [[ $cur == -* ]]; then
                mapfile -t COMPREPLY < <(compgen -W "--kit --pattern --click --no-drums --loops --instrument" -- "$cur")
                return
            fi
            # The words after "render" that are neither options nor their values.
            local i given=0
            for ((i = 2; i < n; i++)); do
                case ${args[i]} in
                --kit | --pattern | --loops | --instrument) ((i++)) ;;
                -*) ;;
                *) ((given++)) ;;
                esac
            done
            if ((given == 0)); then
                _harmolin_cli_files "$cur" mid midi MID
            elif ((given == 1)); then
                _harmolin_cli_files "$cur" wav flac ogg mp3
            fi
            ;;
        esac
        ;;
    esac
}

complete -F _harmolin_cli harmolin-cli
