/* The stand-in Common's two exports of its own, beside the fifteen rules operations: they replace
 * the rows of some of its tables with rows the caller gives, the second with weights too.
 * varns-roll finds them by name in the Common module that the plug-in has loaded (dlsym, or
 * GetProcAddress on Common.dll); a Common without them (the real host's) keeps its own tables,
 * and one with the first alone (an older stand-in) takes no weights. C-compatible: plain structs
 * and cdecl.
 *
 * The caller owns what it passes; the library copies every row before it returns. */
#ifndef VARNSGEN_COMMON_TAKE_TABLES_H
#define VARNSGEN_COMMON_TAKE_TABLES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One row: a title and a text, each NUL-terminated, UTF-8. */
typedef struct CommonRow {
    const char* title; /* fits 16 bytes with its NUL */
    const char* text;  /* fits 256 bytes with its NUL */
} CommonRow;

/* The rows of one table, by the table's name in the rules file: "damage", "abilities", "magic",
 * "food", "orientation", "weakness", "bionic_limbs", "cybernetics", "bionic_accessories_0" to
 * "bionic_accessories_4", "spells_1" to "spells_4", "psionics_0" to "psionics_3". */
typedef struct CommonTable {
    const char* name;
    const CommonRow* rows;
    uint32_t row_count; /* 1 to COMMON_MAX_ROWS */
} CommonTable;

#define COMMON_MAX_ROWS 1000u
#define COMMON_MAX_WEIGHT 1000000u
#define COMMON_TAKE_TABLES_NAME "varnsgen_common_take_tables"
#define COMMON_TAKE_TABLES_WEIGHTED_NAME "varnsgen_common_take_tables_weighted"

/* Gives the library `count` tables: each named table deals from the rows given, every other
 * table from its built-in rows (count 0 restores them all). The whole set is checked first
 * (known, distinct names; 1 to COMMON_MAX_ROWS rows; every title and text present and fitting its
 * field): on any fault nothing changes. Returns the number of faults, 0 when the tables were
 * taken; describes them in `errors`, one per line, cut to `errors_size` bytes and always
 * NUL-terminated when `errors_size` is not 0 (`errors` may be null when it is 0).
 *
 * Call it before any roll, from one thread, while no rules operation runs on any other: the
 * rows change under no lock. A thread that dealt before the call forgets its recent picks. */
uint32_t varnsgen_common_take_tables(const CommonTable* tables, uint32_t count, char* errors,
                                     uint32_t errors_size);

typedef uint32_t (*CommonTakeTables)(const CommonTable*, uint32_t, char*, uint32_t);

/* A table as CommonTable, and the chance of each row. With `weights` (row_count of them, each 1
 * to COMMON_MAX_WEIGHT) every draw deals row r with the chance weights[r] / (sum of weights),
 * whatever the table dealt before: a die's table gives each row the number of faces it covers.
 * A spell level's table still deals no row twice within one run of places: it draws from the
 * rows left, by their weights. Without (null), the table deals as a CommonTable does. */
typedef struct CommonWeightedTable {
    const char* name;
    const CommonRow* rows;
    uint32_t row_count; /* 1 to COMMON_MAX_ROWS */
    const uint32_t* weights;
} CommonWeightedTable;

/* As varnsgen_common_take_tables, with weights; the weights are checked with the rest. */
uint32_t varnsgen_common_take_tables_weighted(const CommonWeightedTable* tables, uint32_t count,
                                              char* errors, uint32_t errors_size);

typedef uint32_t (*CommonTakeTablesWeighted)(const CommonWeightedTable*, uint32_t, char*, uint32_t);

#ifdef __cplusplus
}
#endif

#endif
