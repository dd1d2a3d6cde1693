// The plug-in bound statically, for the WebAssembly build: the module links the plug-in's and
// Common's objects, so "loading" the plug-in finds its generators and Common's own exports and
// operations by their names in a table, and seeds both as a load of the two libraries would (from
// the seed variable, else the clock). Any path names the one plug-in there is.
#include <varnsgen/common.h>
#include <varnsgen/varnsgen.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/dealt.h"
#include "common/number_labels.h"
#include "common/reseed.h"
#include "common/take_tables.h"
#include "host/system/system.h"
#include "plugin/wasm/reseed.h"

namespace host {
namespace {

struct Export {
    const char* name;
    void* address;
};

template <typename Function>
void* Address(Function* function) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(function));
}

const Export kPluginExports[] = {
    {VARNSGEN_HUMAN_EXPORT, Address(&MakeHumanRCC)},
    {VARNSGEN_PREDATOR_EXPORT, Address(&MakePredator)},
    {VARNSGEN_MONSTER_EXPORT, Address(&MakeIntelligentMonster)},
};

const Export kCommonExports[] = {
    {COMMON_TAKE_TABLES_NAME, Address(&varnsgen_common_take_tables)},
    {COMMON_TAKE_TABLES_WEIGHTED_NAME, Address(&varnsgen_common_take_tables_weighted)},
    {COMMON_LABELS_NAME, Address(&varnsgen_common_labels)},
    {COMMON_LOG_DRAWS_NAME, Address(&varnsgen_common_log_draws)},
    // The operations that `table` rolls Common's tables with, by their ELF names.
    {"_Z10FindDamageR8SpecDataRi", Address(&FindDamage)},
    {"_Z13FindAbilitiesR8SpecDataRi", Address(&FindAbilities)},
    {"_Z9FindMagicR8SpecData", Address(&FindMagic)},
    {"_Z8FindFoodR8SpecData", Address(&FindFood)},
    {"_Z15FindOrientationR8SpecData", Address(&FindOrientation)},
    {"_Z12FindWeaknessR8SpecData", Address(&FindWeakness)},
    {"_Z14FindBionicLimbR8SpecData", Address(&FindBionicLimb)},
    {"_Z23FindCyberneticAccessoryR8SpecData", Address(&FindCyberneticAccessory)},
    {"_Z19FindBionicAccessoryR8SpecData12bionic_limbs", Address(&FindBionicAccessory)},
    {"_Z10FindSpellsiiR8SpecData", Address(&FindSpells)},
    {"_Z11FindPsionic11psionic_catR8SpecData", Address(&FindPsionic)},
};

template <std::size_t N>
void* Find(const Export (&exports)[N], const char* name) {
    for (const Export& entry : exports) {
        if (std::strcmp(entry.name, name) == 0) return entry.address;
    }
    return nullptr;
}

// The handle of the one plug-in: any non-null value.
char g_plugin;

}  // namespace

void* OpenLibrary(const std::string& /*path*/, std::string& /*why*/) {
    ReseedPlugin();
    CommonReseed();
    return &g_plugin;
}

void* LibrarySymbol(void* library, const char* name) {
    return library == &g_plugin ? Find(kPluginExports, name) : nullptr;
}

void CloseLibrary(void* /*library*/) {}

const char* OperationName(const OperationNames& names) {
    return names.elf;
}

void* CommonSymbol(void* library, const char* name) {
    return library == &g_plugin ? Find(kCommonExports, name) : nullptr;
}

}  // namespace host
