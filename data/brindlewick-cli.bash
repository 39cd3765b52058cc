# bash completion for brindlewick-cli: commands, their options, option values, and project files
# (*.ssp) where a command takes a project. Needs nothing beyond bash itself.
# The engine tests compare the options offered here with the program's own --help.

_brindlewick_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # The command the words so far name ("", "check", "settings set", ...), and how many plain
  # arguments it has been given.
  local command= word i positionals=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --settings | --folder | --types | --exclude | --target | --deletion | --view | --report | \
        --max-delete)
        ((i++)) # the option's value
        ;;
      -*) ;;
      *)
        case "$command:$word" in
          ":crc" | ":new" | ":show" | ":check" | ":sync" | ":watch" | ":settings" | \
            "settings:show" | "settings:set" | "settings:reset" | "settings:clear-recent")
            command="${command:+$command }$word"
            ;;
          *) ((positionals++)) ;;
        esac
        ;;
    esac
  done

  local IFS=$'\n'
  case $prev in
    --settings)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return
      ;;
    --folder | --target | --report)
      COMPREPLY=($(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null
      return
      ;;
    --view)
      COMPREPLY=($(compgen -W $'all\nnew\nchanged\ndeleted\nunchanged\nduplicates' -- "$cur"))
      return
      ;;
    --deletion)
      COMPREPLY=($(compgen -W $'trash\nversions\npermanent' -- "$cur"))
      return
      ;;
    --types | --exclude | --max-delete)
      return # free text
      ;;
  esac

  local options=
  case $command in
    "") options=$'--help\n--version\n--settings' ;;
    crc) options=$'--help\n--crc16' ;;
    new)
      options=$'--help\n--folder\n--types\n--all-files\n--subfolders\n--exclude\n--target'
      options+=$'\n--sync-new\n--sync-modified\n--sync-delete\n--sync-all\n--only-newer\n--ask'
      options+=$'\n--deletion\n--force\n--quick'
      ;;
    check) options=$'--help\n--accept\n--view\n--json\n--report\n--background\n--quick' ;;
    sync)
      options=$'--help\n--dry-run\n--yes\n--json\n--background\n--quick\n--allow-empty-source'
      options+=$'\n--allow-mass-delete\n--max-delete\n--deletion'
      ;;
    watch) options=$'--help\n--sync\n--json' ;;
    *) options=--help ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  case $command in
    "")
      COMPREPLY=($(compgen -W $'crc\nnew\nshow\ncheck\nsync\nwatch\nsettings' -- "$cur"))
      ;;
    settings)
      COMPREPLY=($(compgen -W $'show\nset\nreset\nclear-recent' -- "$cur"))
      ;;
    "settings set")
      if ((positionals == 0)); then
        local keys=$'AUTOCHECK\nCHECKDOUBLE\nINCNULL\nINCROOT\nPOPUPSUM\nSUMTIMEOUT\nTIMEINTERVAL'
        keys+=$'\nRUNSYNC\nPROWIN\nLOGGING\nTRAY\nEXCLUDE\nSHOWLOG\nLOGPATH\nLOCALLOG'
        COMPREPLY=($(compgen -W "$keys" -- "${cur^^}"))
      fi
      ;;
    crc)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      ;;
    new | show | check | sync | watch)
      # One project each; folders on the way to it.
      if ((positionals == 0)); then
        COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.ssp' -- "$cur"))
        compopt -o filenames 2>/dev/null
      fi
      ;;
  esac
}

complete -F _brindlewick_cli brindlewick-cli
