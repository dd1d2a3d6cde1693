/* The stand-in Common's log of the rows it deals: varnsgen_common_log_draws, an export of its own
 * beside common/take_tables.h, which varns-roll finds by name in the Common module that the
 * plug-in has loaded, so that --stats counts each row of Common's tables that a character was
 * dealt. A Common without the export (the real host's) keeps its draws to itself, and the
 * summary says its tables are not counted. Logging changes no draw and no byte an operation
 * writes. C-compatible: plain structs and cdecl. */
#ifndef VARNSGEN_COMMON_DEALT_H
#define VARNSGEN_COMMON_DEALT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One row dealt: the table's position in the order of common/take_tables.h's names ("damage"
 * 0, ..., "psionics_3" 20) and the row's position in the rows the table deals from (the ones
 * given through take_tables, else its built-in ones). */
typedef struct CommonDraw {
    uint16_t table;
    uint16_t row;
} CommonDraw;

/* The caller's log. Each row dealt goes to draws[count] while count is below capacity, and
 * count goes up by one either way: a count above capacity says that draws were not kept. */
typedef struct CommonDrawLog {
    CommonDraw* draws;
    uint32_t capacity;
    uint32_t count;
} CommonDrawLog;

#define COMMON_LOG_DRAWS_NAME "varnsgen_common_log_draws"

/* From now on the calling thread's operations log every row they deal in `log`; null stops.
 * Only that thread writes the log, within its operations: the caller reads it and sets count
 * between them, and keeps it alive until it stops the logging or the thread ends. */
void varnsgen_common_log_draws(CommonDrawLog* log);

typedef void (*CommonLogDraws)(CommonDrawLog*);

#ifdef __cplusplus
}
#endif

#endif
