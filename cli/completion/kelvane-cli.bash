# bash completion for kelvane-cli                                   -*- shell-script -*-
#
# The subcommands, their options and the kinds of their operands come from the synopsis
# lines of `kelvane-cli --help`, read once per shell: a subcommand that --help lists is
# completed without a change here. The kinds go by the operand's name in the synopsis
# (_kelvane_cli_files below).

# The synopsis lines of --help, one per line: "info [--json] FILE...", "--jobs N", ...
_kelvane_cli_synopses()
{
    [[ -n ${_kelvane_cli_usage-} ]] && return 0
    local line head=""
    while IFS= read -r line; do
        if [[ $line == "  "[!\ ]* ]]; then
            [[ -n $head ]] && _kelvane_cli_usage+=$head$'\n'
            head=${line#  }
        elif [[ -n $head && $line =~ ^\ +\[ ]]; then
            # A synopsis goes on in brackets on the next line.
            head+=" ${line##+( )}"
            head=${head//+( )/ }
        elif [[ -n $head ]]; then
            _kelvane_cli_usage+=$head$'\n'
            head=""
        fi
    done < <(LC_ALL=C "$1" --help 2>/dev/null)
    [[ -n $head ]] && _kelvane_cli_usage+=$head$'\n'
    [[ -n ${_kelvane_cli_usage-} ]]
}

# The words an option with fixed values takes, on one line; false for any other option.
_kelvane_cli_values()
{
    case $1 in
        --tags) echo "v1 v2-fallback v2-first" ;;
        --paths) echo "relative absolute below" ;;
        --player) echo "audacious mpv vlc strawberry mpris" ;;
        --write) echo "v1 v2 both existing" ;;
        --total) echo "keep count none" ;;
        --id3v1-encoding) echo "WINDOWS-1252 ISO-8859-1 WINDOWS-1250 WINDOWS-1251 ISO-8859-2 KOI8-R" ;;
        *) return 1 ;;
    esac
}

# An option's value at the cursor: its fixed words, a file for --files-from, and
# nothing for a text or a number.
_kelvane_cli_value()
{
    local option=$1 cur=$2 values
    if values=$(_kelvane_cli_values "$option"); then
        COMPREPLY=($(compgen -W "$values" -- "$cur"))
    elif [[ $option == --files-from ]]; then
        _kelvane_cli_files LIST "$cur"
    fi
}

# Files of the kind an operand's name stands for, and folders to go on in.
_kelvane_cli_files()
{
    local kind=$1 cur=$2 pattern folders=0
    case $kind in
        PLAYLIST* | *.m3u*) pattern='m3u|m3u8|pls|xspf' ;;
        *.html) pattern='html|htm' ;;
        *.xlsx) pattern='xlsx' ;;
        FILE*) pattern='mp3' ;;
        FOLDER* | DIR*) pattern='' folders=1 ;;
        TEMPLATE* | PATTERN* | TEXT*) return 0 ;;  # a text: nothing to offer
        *) pattern='*' ;;                        # a file of any kind
    esac
    if declare -F _filedir >/dev/null; then
        if ((folders)); then _filedir -d; elif [[ $pattern == '*' ]]; then _filedir; else _filedir "@($pattern)"; fi
        return 0
    fi
    # Without bash-completion's helpers: folders, and the names whose extension fits.
    local name
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
        elif [[ $pattern == '*' ]]; then
            COMPREPLY+=("$name")
        elif ((!folders)); then
            local lower=${name,,}
            [[ ${lower##*.} == @($pattern) ]] && COMPREPLY+=("$name")
        fi
    done < <(compgen -f -- "$cur")
}

_kelvane_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    local restore_extglob
    restore_extglob=$(shopt -p extglob)
    shopt -s extglob
    _kelvane_cli_synopses "${COMP_WORDS[0]}" || { eval "$restore_extglob"; return 0; }

    # Options of every subcommand, and those that take a value; an option whose value is
    # one of fixed words ("--tags v1|v2-fallback|v2-first", "[--write existing|v1|v2|both]")
    # has them in choices.
    local -a global=() valued=() parts=() lead=()
    local -A choices=()
    local line word
    local -a synopses
    mapfile -t synopses <<<"${_kelvane_cli_usage%$'\n'}"
    for line in "${synopses[@]}"; do
        [[ $line == -* ]] || continue
        read -r -a parts <<<"${line//,/}"
        for word in "${parts[@]}"; do
            [[ $word == -* ]] && global+=("$word")
        done
        [[ $line =~ ^(--[a-z0-9-]+)\ [^-\ ] ]] && valued+=("${BASH_REMATCH[1]}")
    done

    # The words typed so far, options and their values left out; after "--" every word
    # is an operand. Once the subcommand is known, again with its options.
    local -a given=()
    local i ended=0
    _kelvane_cli_given()
    {
        given=() ended=0
        for ((i = 1; i < COMP_CWORD; i++)); do
            word=${COMP_WORDS[i]}
            if ((ended)); then given+=("$word"); continue; fi
            case $word in
                --) ended=1 ;;
                --*=*) ;;
                -*) [[ " ${valued[*]} " == *" $word "* ]] && ((i++)) ;;
                *) given+=("$word") ;;
            esac
        done
    }
    _kelvane_cli_given

    # The subcommand: the synopsis whose leading lower-case words the first words given
    # are, the longest such one.
    local synopsis="" named=0 n
    for line in "${synopses[@]}"; do
        [[ $line == -* ]] && continue
        read -r -a parts <<<"$line"
        lead=()
        for word in "${parts[@]}"; do
            [[ $word =~ ^[a-z][a-z0-9-]*$ ]] || break
            lead+=("$word")
        done
        n=${#lead[@]}
        ((n > named && n <= ${#given[@]})) || continue
        [[ "${lead[*]}" == "${given[*]:0:n}" ]] && synopsis=$line named=$n
    done

    # The next word of a subcommand's name after the words Names (those given): the
    # names that begin with them.
    _kelvane_cli_names()
    {
        local -a offered=()
        for line in "${synopses[@]}"; do
            [[ $line == -* ]] && continue
            read -r -a parts <<<"$line"
            [[ "${parts[*]:0:$#}" == "$*" ]] || continue
            word=${parts[$#]}
            [[ $word =~ ^[a-z][a-z0-9-]*$ && " ${offered[*]} " != *" $word "* ]] && offered+=("$word")
        done
        COMPREPLY=($(compgen -W "${offered[*]}" -- "$cur"))
    }

    if [[ -z $synopsis ]]; then
        if [[ " ${valued[*]} " == *" $prev "* && $prev == -* ]] && ((!ended)); then
            _kelvane_cli_value "$prev" "$cur"
        elif [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "${global[*]}" -- "$cur"))
        else
            _kelvane_cli_names "${given[@]}"
        fi
        eval "$restore_extglob"
        return 0
    fi

    # This subcommand's options and operands from its synopsis: "[--title T]" is an
    # option that takes a value, "[--json]" one that takes none, "[--null | --json]" two.
    local -a options=("${global[@]}") operands=()
    local bracket=0 closes last=""
    read -r -a parts <<<"$synopsis"
    for word in "${parts[@]:named}"; do
        [[ $word == \[* ]] && bracket=1 word=${word#[}
        closes=0
        [[ $word == *] ]] && closes=1 word=${word%]}
        if ((bracket)); then
            if [[ $word == -* ]]; then
                options+=("$word") last=$word
            elif [[ $word =~ ^[A-Z] && -n $last ]]; then
                valued+=("$last") last=""
            elif [[ $word =~ ^[A-Z] ]]; then
                operands+=("$word")  # an operand that may be left out
            fi
        elif [[ $word =~ ^[A-Z] || $word == *.* ]]; then
            operands+=("$word")
        fi
        ((closes)) && bracket=0 last=""
    done

    _kelvane_cli_given
    if [[ " ${valued[*]} " == *" $prev "* && $prev == -* ]] && ((!ended)); then
        _kelvane_cli_value "$prev" "$cur"
    elif [[ $cur == -* ]] && ((!ended)); then
        COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
    elif ((${#operands[@]} > 0)); then
        # The operand at the cursor; the last one, named "X...", takes every later word.
        n=$((${#given[@]} - named))
        word=""
        if ((n < ${#operands[@]})); then
            word=${operands[n]}
        elif [[ ${operands[-1]} == *... ]]; then
            word=${operands[-1]}
        fi
        if [[ $word == SUBCOMMAND* ]]; then
            _kelvane_cli_names "${given[@]:named}"
        elif [[ -n $word ]]; then
            _kelvane_cli_files "${word%...}" "$cur"
        fi
    fi
    eval "$restore_extglob"
    return 0
}

complete -F _kelvane_cli kelvane-cli
