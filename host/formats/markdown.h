// Markdown of a character, CommonMark with GitHub tables: a heading with its name, class title
// and how to roll it again; the numbers that its kind writes in one small table a group (the eight
// attributes in one row, the pools in another, the body values, the two bonus blocks), the bonus
// inputs where one is set; its notes as a list of groups, each title in bold. Every text in its
// readable form and escaped only where it would otherwise be read as Markdown (host/formats/
// markdown_text.h), so that no note can open a link, an HTML tag, an emphasis or a table cell
// and the file reads as plain text. MakeMarkdown (host/formats/formats.h) makes the format.
#pragma once
