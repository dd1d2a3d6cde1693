// Characters' names. varns-roll gives every character a name from a names table of its kind: a
// first name, then an epithet where the table has epithets ("Aubrel the Quiet"; a beast's "the
// Ash-backed Stalker"). The name follows from the character's seed, index and (for predators and
// monsters) kind alone, through a hash of its own: it takes nothing from the plug-in's or
// Common's random sources, so it never moves a draw, and `--seed S --index K` gives the same name
// back. The built-in tables are varns-roll's own; a rules file's [names] may give others.
// Constant tables and pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/catalog/kinds.h"

namespace host {

// A names table: one or more first names, and none or more epithets. The texts are valid
// UTF-8 without control characters; whoever makes a table keeps its texts alive.
struct NameTable {
    std::span<const std::string_view> first;
    std::span<const std::string_view> epithets;
};

// The most entries of a list, and the most bytes of a first name and of an epithet.
constexpr std::size_t kMaxNames = 1000;
constexpr std::size_t kFirstNameBytes = 24;
constexpr std::size_t kEpithetBytes = 32;

// varns-roll's own table of the names of `kind`: people's for humans, what a hunter would call a
// beast for predators, and the names of supernatural beings for monsters.
const NameTable& BuiltInNames(Kind kind = Kind::human);

// Which first name and epithet the character `index` of `seed`, of `kind`, takes from a table
// with `first` first names and `epithets` epithets (`epithet` is 0 when there are none). A
// human's hash is the seed's and the index's alone; the others mix their kind in, so that the
// three kinds' characters of one seed and index get names of their own.
struct NamePick {
    std::size_t first = 0;
    std::size_t epithet = 0;
};
NamePick PickName(std::uint32_t seed, long long index, std::size_t first, std::size_t epithets,
                  Kind kind = Kind::human);

// Appends the name of character `index` of `seed`, of `kind`, from `names`, as the table holds
// it.
void AppendName(std::string& out, const NameTable& names, std::uint32_t seed, long long index,
                Kind kind = Kind::human);

}  // namespace host
