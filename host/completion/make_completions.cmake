# cmake -DWORDS=host/cli/words.txt -DOUT=<folder> -P make_completions.cmake
#
# Writes varns-roll's completions, OUT/varns-roll.bash, OUT/_varns-roll (zsh) and
# OUT/varns-roll.fish, from the word list. Each of its lines is "SET: word word ..."; the sets:
#   kinds, commands                 the words of the first place (what to roll, a subcommand)
#   formats, classes                the values of the format options and of the class options
#   flags                           options without a value
#   numbers, files                  options that take a number (nothing to offer) or a path
#   texts                           options that take some other text (nothing to offer)
#   format-options, class-options   options that take a format or a class
# A set this script does not know stops the build, so that a new kind of word is not dropped.
cmake_minimum_required(VERSION 3.25)
if(NOT WORDS OR NOT OUT)
    message(FATAL_ERROR "usage: cmake -DWORDS=words.txt -DOUT=folder -P make_completions.cmake")
endif()

set(known kinds commands formats classes flags numbers texts files format-options
          class-options)
foreach(set IN LISTS known)
    set(words_${set} "")
endforeach()
file(STRINGS ${WORDS} lines)
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
        continue()
    endif()
    if(NOT line MATCHES "^([a-z-]+):(.*)$")
        message(FATAL_ERROR "${WORDS}: not a line \"SET: word ...\": ${line}")
    endif()
    set(set ${CMAKE_MATCH_1})
    if(NOT set IN_LIST known)
        message(FATAL_ERROR "${WORDS}: the set \"${set}\" is new to make_completions.cmake; "
                            "teach it what the words of that set complete to")
    endif()
    separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_2}")
    list(APPEND words_${set} ${words})
endforeach()
foreach(set kinds formats classes)
    if(NOT words_${set})
        message(FATAL_ERROR "${WORDS}: no words in the set ${set}")
    endif()
endforeach()

set(first ${words_kinds} ${words_commands})
set(options ${words_flags} ${words_numbers} ${words_texts} ${words_files}
            ${words_format-options} ${words_class-options})
set(banner "varns-roll completion, generated from host/cli/words.txt at build time: do not edit")
list(JOIN first " " first_text)
list(JOIN options " " options_text)
list(JOIN words_formats " " formats_text)
list(JOIN words_classes " " classes_text)
list(JOIN words_numbers "|" numbers_case)
list(JOIN words_texts "|" texts_case)
list(JOIN words_files "|" files_case)
list(JOIN words_format-options "|" format_case)
list(JOIN words_class-options "|" class_case)

# bash: the word before the cursor decides; class words match without regard to case.
string(CONCAT bash "# bash ${banner}.\n_varns_roll() {\n"
         "    local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]}\n"
         "    case \$prev in\n")
if(format_case)
    string(APPEND bash "        ${format_case})\n"
        "            COMPREPLY=(\$(compgen -W \"${formats_text}\" -- \"\$cur\"))\n"
        "            return ;;\n")
endif()
if(class_case)
    string(APPEND bash "        ${class_case})\n"
        "            COMPREPLY=(\$(compgen -W \"${classes_text}\" -- \"\${cur,,}\"))\n"
        "            return ;;\n")
endif()
if(files_case)
    string(APPEND bash "        ${files_case})\n"
        "            COMPREPLY=(\$(compgen -f -- \"\$cur\"))\n"
        "            compopt -o filenames 2>/dev/null\n"
        "            return ;;\n")
endif()
foreach(case IN ITEMS numbers_case texts_case)
    if(${case})
        string(APPEND bash "        ${${case}})\n            return ;;\n")
    endif()
endforeach()
string(APPEND bash "    esac\n"
    "    if [[ \$cur == -* ]]; then\n"
    "        COMPREPLY=(\$(compgen -W \"${options_text}\" -- \"\$cur\"))\n"
    "    else\n"
    "        COMPREPLY=(\$(compgen -W \"${first_text}\" -- \"\$cur\"))\n"
    "    fi\n}\ncomplete -F _varns_roll varns-roll\n")
file(WRITE ${OUT}/varns-roll.bash "${bash}")

# zsh: the body of the autoloaded function _varns-roll.
string(CONCAT zsh "#compdef varns-roll\n# zsh ${banner}.\n"
        "case \${words[CURRENT-1]} in\n")
if(format_case)
    string(APPEND zsh "    ${format_case})\n        compadd -- ${formats_text}\n        return ;;\n")
endif()
if(class_case)
    string(APPEND zsh "    ${class_case})\n"
        "        compadd -M 'm:{a-zA-Z}={A-Za-z}' -- ${classes_text}\n        return ;;\n")
endif()
if(files_case)
    string(APPEND zsh "    ${files_case})\n        _files\n        return ;;\n")
endif()
if(numbers_case)
    string(APPEND zsh "    ${numbers_case})\n        _message 'a number'\n        return ;;\n")
endif()
if(texts_case)
    string(APPEND zsh "    ${texts_case})\n        _message 'a text'\n        return ;;\n")
endif()
string(APPEND zsh "esac\n"
    "if [[ \$PREFIX == -* ]]; then\n    compadd -- ${options_text}\n"
    "else\n    compadd -- ${first_text}\nfi\n")
file(WRITE ${OUT}/_varns-roll "${zsh}")

# fish: one line per option; an option's value set follows it.
string(CONCAT fish "# fish ${banner}.\ncomplete -c varns-roll -f\n"
         "complete -c varns-roll -n 'not __fish_seen_subcommand_from ${first_text}' -a '${first_text}'\n")
function(fish_option option rest out)
    if(option MATCHES "^--(.+)$")
        set(${out} "complete -c varns-roll -l ${CMAKE_MATCH_1}${rest}\n" PARENT_SCOPE)
    elseif(option MATCHES "^-(.)$")
        set(${out} "complete -c varns-roll -s ${CMAKE_MATCH_1}${rest}\n" PARENT_SCOPE)
    else()
        message(FATAL_ERROR "${WORDS}: ${option} is not an option")
    endif()
endfunction()
foreach(option IN LISTS words_flags)
    fish_option(${option} "" line)
    string(APPEND fish "${line}")
endforeach()
foreach(option IN LISTS words_numbers words_texts)
    fish_option(${option} " -x" line)
    string(APPEND fish "${line}")
endforeach()
foreach(option IN LISTS words_files)
    fish_option(${option} " -r -F" line)
    string(APPEND fish "${line}")
endforeach()
foreach(option IN LISTS words_format-options)
    fish_option(${option} " -x -a '${formats_text}'" line)
    string(APPEND fish "${line}")
endforeach()
foreach(option IN LISTS words_class-options)
    fish_option(${option} " -x -a '${classes_text}'" line)
    string(APPEND fish "${line}")
endforeach()
file(WRITE ${OUT}/varns-roll.fish "${fish}")
