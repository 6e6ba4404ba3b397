#!/usr/bin/env zsh
# The zsh completion of kelvane-cli against the kelvane-cli that was built:
#   completion-test.zsh COMPLETION KELVANE-CLI
# Each row is a command line with the cursor at its end; zsh's own completion functions
# are stood in for by ones that print what they were asked to offer.
emulate -R zsh
setopt extendedglob
completion=${1:A} cli=${2:A} forms=${0:A:h}/usage-forms.txt
work=$(mktemp -d /tmp/kelvane-zsh-completion.XXXXXX)
trap 'rm -rf $work' EXIT
mkdir -p $work/bin && ln -s $cli $work/bin/kelvane-cli
path=($work/bin $path)

compadd() { shift; local w; for w; [[ $w == $PREFIX* ]] && print -rn -- "$w "; }
_files() { print -rn -- "files${*:+ $*} "; }
_message() { print -rn -- "message ${@[-1]} "; }
autoload -Uz +X ${completion}

offered() {
  local line=$1
  local -a words=(${=line})
  [[ $line == *' ' ]] && words+=('')
  local CURRENT=$#words PREFIX=$words[-1]
  local got=$(_kelvane-cli)
  print -r -- ${got% }
}

failures=0
# Reads rows "line | what is offered" and counts the wrong ones.
rows() {
while IFS='|' read -r line expected; do
  [[ -z $line || $line == \#* ]] && continue
  line=${${line%%[[:space:]]#}%<Tab>} expected=${expected##[[:space:]]#}
  got=$(offered $line)
  if [[ $got != $expected ]]; then
    print -r -- "FAIL: '$line' offered '$got', expected '$expected'"
    (( failures++ ))
  fi
done
}

rows <<'ROWS'
kelvane-cli <Tab>                         | info format sort playlist tag picture untag multitag sync-v1 export-html tape rename tags-from-names number undo player cache help
kelvane-cli pl<Tab>                       | playlist player
kelvane-cli playlist <Tab>                | show save convert
kelvane-cli player <Tab>                  | launch play pause stop status
kelvane-cli cache <Tab>                   | stats clear vacuum
kelvane-cli --<Tab>                       | --help --version --tags --id3v1-encoding --jobs --no-cache --files-from --null
kelvane-cli --jobs 4 in<Tab>              | info
kelvane-cli help playlist <Tab>           | show save convert
kelvane-cli info --<Tab>                  | --help --version --tags --id3v1-encoding --jobs --no-cache --files-from --null --json --frames
kelvane-cli tag a.mp3 --t<Tab>            | --tags --title --track
kelvane-cli undo --<Tab>                  | --help --version --tags --id3v1-encoding --jobs --no-cache --files-from --null --list --drop
kelvane-cli tag a.mp3 --title <Tab>       | message value
kelvane-cli --tags <Tab>                  | v1 v2-fallback v2-first
kelvane-cli info --tags v2<Tab>           | v2-fallback v2-first
kelvane-cli --id3v1-encoding <Tab>        | WINDOWS-1252 ISO-8859-1 WINDOWS-1250 WINDOWS-1251 ISO-8859-2 KOI8-R
kelvane-cli playlist save --paths <Tab>   | relative absolute below
kelvane-cli player play --player <Tab>    | audacious mpv vlc strawberry mpris
kelvane-cli player play <Tab>             | files -g *.(#i)mp3(-.)
kelvane-cli info --files-from <Tab>       | files
kelvane-cli info <Tab>                    | files -g *.(#i)mp3(-.)
kelvane-cli --jobs 2 info a.mp3 <Tab>     | files -g *.(#i)mp3(-.)
kelvane-cli playlist show <Tab>           | files -g *.(#i)(m3u|m3u8|pls|xspf)(-.)
kelvane-cli playlist save x.m3u <Tab>     | files -g *.(#i)mp3(-.)
kelvane-cli export-html --title T <Tab>   | files -g *.(#i)(html|htm)(-.)
kelvane-cli tape <Tab>                    | files -g *.(#i)xlsx(-.)
kelvane-cli untag a.mp3 <Tab>             |
kelvane-cli tag a.mp3 <Tab>               | files -g *.(#i)mp3(-.)
kelvane-cli format <Tab>                  | message template
kelvane-cli info -- --<Tab>               | files -g *.(#i)mp3(-.)
kelvane-cli tag a.mp3 --write <Tab>       | v1 v2 both existing
kelvane-cli number --total <Tab>          | keep count none
kelvane-cli multitag --write both <Tab>   | files -g *.(#i)mp3(-.)
kelvane-cli --tags <Tab>                  | v1 v2-fallback v2-first
kelvane-cli info --tags <Tab>             | v1 v2-fallback v2-first
ROWS

# Forms of synopsis the program's usage text does not hold yet (usage-forms.txt).
rm $work/bin/kelvane-cli  # the link to the real one
print -r -- "#!/bin/sh"$'\n'"exec cat ${(qq)forms}" >$work/bin/kelvane-cli
chmod +x $work/bin/kelvane-cli
unset _kelvane_cli_usage
rows <<'ROWS'
kelvane-cli <Tab>                         | playlist tag rename undo
kelvane-cli playlist show --<Tab>         | --help --null --json
kelvane-cli playlist convert --paths <Tab>| relative absolute below
kelvane-cli playlist convert --mode <Tab> | message value
kelvane-cli tag a.mp3 --write <Tab>       | v1 v2 both existing
kelvane-cli playlist convert x <Tab>      | files
kelvane-cli undo <Tab>                    |
ROWS
if (( failures )); then
  print "$failures completion(s) wrong"
  exit 1
fi
print "zsh completion: every row offered what it should"
