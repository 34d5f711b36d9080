# bash completion for seqvet
_seqvet() {
  local cur prev words cword
  _init_completion || return
  local command=""
  local i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      check | fix | rules | help) command=${words[i]}; break ;;
    esac
  done
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "check fix rules help -h --help -V --version" -- "$cur"))
    return
  fi
  case "$prev" in
    -f | --format) COMPREPLY=($(compgen -W "vcf fastq fasta bed gff3 gtf sam bam cram bcf" -- "$cur")); return ;;
    --chr-style) COMPREPLY=($(compgen -W "ucsc ensembl" -- "$cur")); return ;;
    --output-format) COMPREPLY=($(compgen -W "text compact json" -- "$cur")); return ;;
    --select | --ignore)
      COMPREPLY=($(compgen -W "VCF FQ FA BED GFF SAM GLB" -- "$cur")); return ;;
    --max-errors | -j | --threads) return ;;
    -o | --output | --reference | --genome | --pairs) _filedir; return ;;
  esac
  case "$command" in
    check)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-h --help -f --format --chr-style --max-errors --output-format
          -q --quiet --select --ignore --strict -j --threads --reference --genome --pairs
          --no-pairs" -- "$cur"))
      else
        _filedir
      fi ;;
    fix)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-h --help -f --format -o --output -i --in-place --chr-style --sort
          --clean-fasta --no-delimiters --no-newlines --diff -j --threads" -- "$cur"))
      else
        _filedir
      fi ;;
    help) COMPREPLY=($(compgen -W "check fix rules" -- "$cur")) ;;
  esac
}
complete -F _seqvet seqvet
