# Tidies scdoc's output into a page that `mandoc -T lint` passes: no empty paragraph (scdoc
# starts one after every heading, and one before the end of each indented block, which here
# moves after it), the title in capitals as manual pages have it, and text lines of at most 80
# bytes (filled text is broken at a space, which changes nothing of what a reader sees; lines
# of an example stay as they are). awk -f man-tidy.awk < scdoc's page > the page.
function is_break(line) {
    return line ~ /^\.(SH|SS|TH|P|PP)( |$)/
}
function emit(line) {
    print line
    previous = line
}
function wrap(line,    cut) {
    while (length(line) > 80) {
        cut = 0
        for (i = 80; i > 1; i--) {
            if (substr(line, i, 1) == " " && substr(line, i - 1, 1) != "\\") { cut = i; break }
        }
        if (cut == 0) break
        emit(substr(line, 1, cut - 1))
        line = substr(line, cut + 1)
        if (line ~ /^[.']/) line = "\\&" line
    }
    emit(line)
}
function flush_paragraph(next_line) {
    if (!pending) return
    pending = 0
    if (is_break(previous) || is_break(next_line)) return
    emit(".P")
}
{
    line = $0
    if (line ~ /^\.TH "/) {
        split(line, parts, "\"")
        sub(/^\.TH "[^"]*"/, ".TH \"" toupper(parts[2]) "\"", line)
    }
    if (line == ".P") {
        if (pending) next  # two in a row: one is empty
        pending = 1
        next
    }
    if (pending && line ~ /^\.RE( |$)/) {  # the paragraph after the indented block, not in it
        emit(line)
        next
    }
    flush_paragraph(line)
    if (line == ".nf") verbatim = 1
    if (line == ".fi") verbatim = 0
    if (!verbatim && line !~ /^[.']/ && length(line) > 80) wrap(line)
    else emit(line)
}
END { flush_paragraph("") }
