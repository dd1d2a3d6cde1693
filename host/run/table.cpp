/*
 * Rolls one named table by itself and appends its results. RollTable first looks for the name
 * among the detail tables, which are worked out from seed and number alone, and then among the
 * Common tables. Those go to RollCommonTable, which finds the operation in the loaded library by
 * its linker name and calls it through a function pointer on a thread from StartFresh. A table's
 * position in TableNames() is also its position in kTableOperations, so the two lists must keep
 * the same order.
 */
#include "host/run/table.h"

#include <varnsgen/common.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "host/catalog/tables.h"
#include "host/run/fresh.h"
#include "host/run/plugin.h"
#include "host/system/system.h"
#include "host/view/text.h"

namespace host {
namespace {

// How a table's operation is called: with the entry alone, with an index slot, or with a
// number (the accessory's limb, the spell's level, the power's category).
enum class Call { entry, indexed, limb, spell, psionic };

// One library function: its linker name in two compilers' spellings, from which OperationName
// gives the one to look up, and the shape of its parameter list. `call` picks the pointer type in
// Draw, so it has to agree with the parameters that the names encode.
struct Operation {
    OperationNames names;
    Call call;
};

// The parameters can be read off the first name: after the length 10 and FindDamage, R8SpecData is
// a SpecData& and Ri an int&, which is IndexedCall.
constexpr Operation kDamage{{"_Z10FindDamageR8SpecDataRi", "@FindDamage$qr8SpecDatari"},
                            Call::indexed};
constexpr Operation kAbilities{{"_Z13FindAbilitiesR8SpecDataRi", "@FindAbilities$qr8SpecDatari"},
                               Call::indexed};
constexpr Operation kMagic{{"_Z9FindMagicR8SpecData", "@FindMagic$qr8SpecData"}, Call::entry};
constexpr Operation kFood{{"_Z8FindFoodR8SpecData", "@FindFood$qr8SpecData"}, Call::entry};
constexpr Operation kOrientation{{"_Z15FindOrientationR8SpecData", "@FindOrientation$qr8SpecData"},
                                 Call::entry};
constexpr Operation kWeakness{{"_Z12FindWeaknessR8SpecData", "@FindWeakness$qr8SpecData"},
                              Call::entry};
constexpr Operation kBionicLimb{{"_Z14FindBionicLimbR8SpecData", "@FindBionicLimb$qr8SpecData"},
                                Call::entry};
constexpr Operation kCybernetic{
    {"_Z23FindCyberneticAccessoryR8SpecData", "@FindCyberneticAccessory$qr8SpecData"}, Call::entry};
constexpr Operation kAccessory{{"_Z19FindBionicAccessoryR8SpecData12bionic_limbs",
                                "@FindBionicAccessory$qr8SpecData12bionic_limbs"},
                               Call::limb};
// The entry comes last here and in kPsionic, after the numbers, while kAccessory takes it first.
constexpr Operation kSpells{{"_Z10FindSpellsiiR8SpecData", "@FindSpells$qiir8SpecData"},
                            Call::spell};
constexpr Operation kPsionic{
    {"_Z11FindPsionic11psionic_catR8SpecData", "@FindPsionic$q11psionic_catr8SpecData"},
    Call::psionic};

// The operation of each table in the stand-in's table order, with its number.
struct TableOperation {
    const Operation* operation;
    int number;
};
// Indexed by the table's id: id 9 is {&kAccessory, 1}, so limb 1, and id 13 is {&kSpells, 1}, so
// level 1. The number is not read for entry and indexed calls, where it stands as 0.
constexpr std::array<TableOperation, 21> kTableOperations = {{
    {&kDamage, 0},    {&kAbilities, 0},  {&kMagic, 0},      {&kFood, 0},      {&kOrientation, 0},
    {&kWeakness, 0},  {&kBionicLimb, 0}, {&kCybernetic, 0}, {&kAccessory, 0}, {&kAccessory, 1},
    {&kAccessory, 2}, {&kAccessory, 3},  {&kAccessory, 4},  {&kSpells, 1},    {&kSpells, 2},
    {&kSpells, 3},    {&kSpells, 4},     {&kPsionic, 0},    {&kPsionic, 1},   {&kPsionic, 2},
    {&kPsionic, 3},
}};
// Catches a table added to one list alone, but not two rows swapped: the order has to be kept by
// hand.
static_assert(kTableOperations.size() == vocabulary::kTableNames.size());

using EntryCall = void (*)(SpecData&);
using IndexedCall = void (*)(SpecData&, int&);
using LimbCall = void (*)(SpecData&, bionic_limbs);
using SpellCall = void (*)(int, int, SpecData&);
using PsionicCall = void (*)(psionic_cat, SpecData&);

// One draw of the table through `address`, its operation.
void Draw(const TableOperation& table, void* address, SpecData& entry) {
    // The address comes untyped from the symbol lookup, so neither compiler nor loader checks
    // these casts. A pointer type that differs from the real function is undefined behaviour.
    switch (table.operation->call) {
        case Call::entry:
            reinterpret_cast<EntryCall>(address)(entry);
            break;
        case Call::indexed: {
            // The operation needs an int it can refer to. It starts at 0 for each draw, and what
            // is left in it is dropped.
            int index = 0;
            reinterpret_cast<IndexedCall>(address)(entry, index);
            break;
        }
        case Call::limb:
            reinterpret_cast<LimbCall>(address)(entry, static_cast<bionic_limbs>(table.number));
            break;
        case Call::spell:
            reinterpret_cast<SpellCall>(address)(0, table.number, entry);
            break;
        case Call::psionic:
            reinterpret_cast<PsionicCall>(address)(static_cast<psionic_cat>(table.number), entry);
            break;
    }
}

// A field of the entry as text: up to its NUL or its end, made readable.
std::string FieldText(const char* field, std::size_t size) {
    // Without a NUL, find returns the end and the whole field is taken, so an unterminated field
    // is not read past its size.
    const std::size_t length = std::find(field, field + size, '\0') - field;
    return MakeText(std::string_view(field, length), TextForm::readable);
}

// Draws come one after another from the thread's generator, so result K is reached by making the K
// - 1 draws before it. With `first` 3 and `last` 5 there are five draws and three results. `seed`
// is just recorded in the results here: the thread takes its own from the environment, which must
// hold the same seed by then.
bool RollCommonTable(std::size_t id, const Plugin& plugin, std::uint32_t seed, long long first,
                     long long last, std::vector<TableResult>& results, std::string& error) {
    const TableOperation& table = kTableOperations[id];
    void* address = CommonSymbol(plugin.handle, OperationName(table.operation->names));
    if (address == nullptr) {
        error = "the rules library has no " + std::string(OperationName(table.operation->names)) +
                " to roll the table " + std::string(TableNames()[id]) + " with";
        return false;
    }
    // An exception that leaves a thread's function ends the process, so it is caught there,
    // carried over and sorted out after the join.
    std::exception_ptr failure;
    std::thread roller = StartFresh([&] {
        try {
            for (long long k = 1; k <= last; ++k) {
                // A new entry for each draw, so that nothing of the previous draw's text carries
                // over.
                SpecData entry{};
                Draw(table, address, entry);
                // Skipped after the draw, not before it: the draw is what moves the generator on.
                if (k < first) continue;
                results.push_back({TableNames()[id], seed, k,
                                   FieldText(entry.title, sizeof entry.title),
                                   FieldText(entry.text, sizeof entry.text)});
            }
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The join comes before `failure` and `results` are read, since the thread writes both.
    // StartFresh may also hand back a thread that is not joinable.
    if (roller.joinable()) roller.join();
    if (!failure) return true;
    try {
        // Rethrown to tell the types apart: running out of memory goes on to the caller, anything
        // else becomes `error`. Results appended before the failure stay in `results`.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        error = "the rules library failed while rolling " + std::string(TableNames()[id]) + ": " +
                e.what();
    } catch (...) {
        error = "the rules library failed while rolling " + std::string(TableNames()[id]);
    }
    return false;
}

}  // namespace

std::span<const std::string_view> CommonTableNames() {
    return TableNames();
}

bool IsTableName(std::string_view name, const Labels& labels) {
    const auto names = TableNamesFor(labels);
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string_view> TableNamesFor(const Labels& labels) {
    std::vector<std::string_view> names;
    const DetailTables& details = labels.details != nullptr ? *labels.details : BuiltInDetails();
    for (const DetailTableSpec& table : details.specs())
        names.emplace_back(table.name);
    for (const std::string_view name : TableNames())
        names.push_back(name);
    return names;
}

// Detail tables are asked first, so a name found in both lists rolls the detail table. RollOne
// takes the number itself, so this loop can start at `first` without rolling the earlier ones.
// With `first` greater than `last` nothing is appended and the result is still true.
bool RollTable(std::string_view table, const Labels& labels, const Plugin& plugin,
               std::uint32_t seed, long long first, long long last,
               std::vector<TableResult>& results, std::string& error) {
    const DetailTables& details = labels.details != nullptr ? *labels.details : BuiltInDetails();
    if (const std::optional<std::size_t> id = details.Find(table)) {
        const DetailTableSpec& spec = details.specs()[*id];
        for (long long k = first; k <= last; ++k)
            results.push_back({spec.name, seed, k, spec.title, details.RollOne(*id, seed, k)});
        return true;
    }
    const auto name = std::find(TableNames().begin(), TableNames().end(), table);
    if (name == TableNames().end()) {
        error = "no table " + std::string(table);
        return false;
    }
    return RollCommonTable(static_cast<std::size_t>(name - TableNames().begin()), plugin, seed,
                           first, last, results, error);
}

}  // namespace host
