#!/usr/bin/env bash
# The bash completion of kelvane-cli against the kelvane-cli that was built:
#   completion-test.sh COMPLETION KELVANE-CLI [bash_completion]
# Each row types a command line in a folder of sample files, presses Tab and compares what
# is offered. With bash-completion's own script given, its _filedir does the file names;
# without it, the completion's fallback does.
set -uo pipefail
# The rows are in the C order of sort(1) and of the names offered.
export LC_ALL=C
completion=$(realpath "$1") cli=$(realpath "$2") framework=${3-}
forms=$(dirname "$(realpath "$0")")/usage-forms.txt

work=$(mktemp -d /tmp/kelvane-completion.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/files/sub dir"
ln -s "$cli" "$work/bin/kelvane-cli"
cd "$work/files" || exit 2
touch a.mp3 B.MP3 list.m3u radio.PLS mix.xspf notes.txt page.html plan.xlsx

export PATH="$work/bin:$PATH"
if [[ -n $framework ]]; then
    # shellcheck disable=SC1090
    source "$framework"
fi
# shellcheck disable=SC1090
source "$completion"

# The words offered for LINE (Tab at its end), sorted and on one line.
offered()
{
    local line=$1
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line}
    COMPREPLY=()
    _kelvane_cli kelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
# Reads rows "line | what is offered" and counts the wrong ones.
rows()
{
while IFS='|' read -r line expected; do
    [[ -z $line || $line == \#* ]] && continue
    line=${line%"${line##*[![:space:]]}"} expected=${expected#"${expected%%[![:space:]]*}"}
    line=${line%<Tab>}
    got=$(offered "$line")
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' offered '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
done
}

rows <<'ROWS'
# the subcommands and the options of every one
kelvane-cli <Tab>                         | cache export-html format help info multitag number picture player playlist rename sort sync-v1 tag tags-from-names tape undo untag
kelvane-cli pl<Tab>                       | player playlist
kelvane-cli playlist <Tab>                | convert save show
kelvane-cli player <Tab>                  | launch pause play status stop
kelvane-cli cache <Tab>                   | clear stats vacuum
kelvane-cli --<Tab>                       | --files-from --help --id3v1-encoding --jobs --no-cache --null --tags --version
kelvane-cli --jobs 4 in<Tab>              | info
kelvane-cli --tags v1 --jobs 4 pl<Tab>    | player playlist
kelvane-cli help <Tab>                    | cache export-html format help info multitag number picture player playlist rename sort sync-v1 tag tags-from-names tape undo untag
kelvane-cli help playlist <Tab>           | convert save show
# a subcommand's own options, the value of an option left to the user
kelvane-cli info --<Tab>                  | --files-from --frames --help --id3v1-encoding --jobs --json --no-cache --null --tags --version
kelvane-cli tag a.mp3 --t<Tab>            | --tags --title --track
kelvane-cli multitag --a<Tab>             | --album --all-fields --artist
kelvane-cli undo --<Tab>                  | --drop --files-from --help --id3v1-encoding --jobs --list --no-cache --null --tags --version
kelvane-cli tag a.mp3 --title <Tab>       |
kelvane-cli export-html --title <Tab>     |
kelvane-cli number --start <Tab>          |
# the values of options with fixed values, before the subcommand and after it
kelvane-cli --tags <Tab>                  | v1 v2-fallback v2-first
kelvane-cli info --tags <Tab>             | v1 v2-fallback v2-first
kelvane-cli info a.mp3 --tags v2<Tab>     | v2-fallback v2-first
kelvane-cli --id3v1-encoding <Tab>        | ISO-8859-1 ISO-8859-2 KOI8-R WINDOWS-1250 WINDOWS-1251 WINDOWS-1252
kelvane-cli playlist save --paths <Tab>   | absolute below relative
kelvane-cli player play --player <Tab>    | audacious mpris mpv strawberry vlc
kelvane-cli player status --player m<Tab> | mpris mpv
kelvane-cli info --files-from <Tab>       | B.MP3 a.mp3 list.m3u mix.xspf notes.txt page.html plan.xlsx radio.PLS sub dir
kelvane-cli --files-from - info <Tab>     | B.MP3 a.mp3 sub dir
# operands by kind: MP3 files, playlists, pages, workbooks, and folders to go on in
kelvane-cli info <Tab>                    | B.MP3 a.mp3 sub dir
kelvane-cli info a.mp3 <Tab>              | B.MP3 a.mp3 sub dir
kelvane-cli --jobs 2 info <Tab>           | B.MP3 a.mp3 sub dir
kelvane-cli playlist show <Tab>           | list.m3u mix.xspf radio.PLS sub dir
kelvane-cli playlist save <Tab>           | list.m3u mix.xspf radio.PLS sub dir
kelvane-cli playlist save x.m3u <Tab>     | B.MP3 a.mp3 sub dir
kelvane-cli export-html --title T <Tab>   | page.html sub dir
kelvane-cli export-html o.html a.mp3 <Tab>| B.MP3 a.mp3 sub dir
kelvane-cli tape <Tab>                    | plan.xlsx sub dir
kelvane-cli untag a.mp3 <Tab>             |
kelvane-cli tag a.mp3 <Tab>               | B.MP3 a.mp3 sub dir
kelvane-cli player play <Tab>             | B.MP3 a.mp3 sub dir
kelvane-cli player status <Tab>           |
# a template is a text; after "--" an option's name is a file name
kelvane-cli format <Tab>                  |
kelvane-cli sort --descending %A% <Tab>   | B.MP3 a.mp3 sub dir
kelvane-cli info -- <Tab>                 | B.MP3 a.mp3 sub dir
kelvane-cli tag a.mp3 --write <Tab>       | both existing v1 v2
kelvane-cli number --write v<Tab>         | v1 v2
kelvane-cli number --total <Tab>          | count keep none
kelvane-cli multitag --write both <Tab>   | B.MP3 a.mp3 sub dir
kelvane-cli sync-v1 --w<Tab>              | --write
kelvane-cli info --tags <Tab>             | v1 v2-fallback v2-first
kelvane-cli --tags <Tab>                  | v1 v2-fallback v2-first
kelvane-cli --tags v1 in<Tab>             | info
ROWS

# Forms of synopsis the program's usage text does not hold yet (usage-forms.txt): options
# given as alternatives, operands of a kind without a name of its own (any file), a
# subcommand without operands.
rm "$work/bin/kelvane-cli"  # the link to the real one
printf '#!/bin/sh\nexec cat \047%s\047\n' "$forms" >"$work/bin/kelvane-cli"
chmod +x "$work/bin/kelvane-cli"
unset _kelvane_cli_usage
rows <<'ROWS'
kelvane-cli <Tab>                         | playlist rename tag undo
kelvane-cli playlist show --<Tab>         | --help --json --null
kelvane-cli playlist show --json <Tab>    | list.m3u mix.xspf radio.PLS sub dir
kelvane-cli playlist convert --paths <Tab>| absolute below relative
kelvane-cli playlist convert --mode <Tab> |
kelvane-cli tag a.mp3 --write <Tab>       | both existing v1 v2
kelvane-cli playlist convert x <Tab>      | B.MP3 a.mp3 list.m3u mix.xspf notes.txt page.html plan.xlsx radio.PLS sub dir
kelvane-cli rename --replace _ %T% <Tab>  | B.MP3 a.mp3 sub dir
kelvane-cli undo --<Tab>                  | --drop --help --list
kelvane-cli undo <Tab>                    |
ROWS
if ((failures)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "completion: every row offered what it should"
