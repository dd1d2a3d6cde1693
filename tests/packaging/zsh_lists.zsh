# zsh -f zsh_lists.zsh COMPLETION_DIR LINE
#
# What zsh's own completion system lists for "LINE<TAB><TAB>" with the completions of
# COMPLETION_DIR, in an interactive zsh on a terminal of its own (zpty): the screen's text, in
# which each offer is a line "word  -- description". The line is then cleared and a marker
# printed, so that the end is found whether anything was listed or not.
zmodload zsh/zpty
zpty z 'TERM=dumb zsh -f -i'
zpty -w z "PS1='READY> '; fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; zstyle ':completion:*' list-separator '--'; print -r -- SET''UP"
zpty -r -m z out '*SETUP*READY> *' || exit 1
zpty -w -n z "$2"$'\t\t\x15'
zpty -w z "print -r -- LIST''ED"
zpty -r -m z out '*LISTED*' || exit 1
print -r -- "$out" | tr -d '\r'
zpty -d z
