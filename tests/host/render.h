// Rendering hand-filled characters with varns-roll's formats, in process, with the stand-in
// Common's labels.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/rules/rules.h"
#include "host/run/character.h"
#include "host/view/view.h"

namespace host_test {

inline host::RunInfo RunOf(const host::Character& character, host::CharacterId id,
                           const host::Labels* labels = nullptr) {
    host::RunInfo run;
    run.kind = character.kind;
    run.seed = id.seed;
    run.count = 1;
    run.labels = labels != nullptr ? labels : &host::rules::StandInLabels();
    return run;
}

// One character as the format named `format` writes it first in a run, without the run's
// head and end; with the stand-in's labels, or `labels`.
inline std::string RenderCharacter(std::string_view format, const host::Character& character,
                                   host::CharacterId id, const host::Labels* labels = nullptr) {
    const std::unique_ptr<host::Format> f = host::FindFormat(format)->cards();
    std::string head, out;
    const host::RunInfo run = RunOf(character, id, labels);
    f->Begin(run, head);
    host::CharacterView view(*run.labels);
    view.Show(character.record, character.kind, id);
    f->Character(view, out);
    return out;
}

// A whole run of the format: its head, the character `times` times, its end.
inline std::string RenderRun(std::string_view format, const host::Character& character,
                             host::CharacterId id, int times = 1) {
    const std::unique_ptr<host::Format> f = host::FindFormat(format)->cards();
    const host::RunInfo run = RunOf(character, id);
    std::string out;
    f->Begin(run, out);
    host::CharacterView view(*run.labels);
    view.Show(character.record, character.kind, id);
    for (int i = 0; i < times; ++i)
        f->Character(view, out);
    f->End(run, true, out);
    return out;
}

// A whole run of the format as `run` describes it, the character shown with `labels` (null:
// the run's) `times` times.
inline std::string RenderWith(std::string_view format, const host::Character& character,
                              host::CharacterId id, const host::RunInfo& run,
                              const host::Labels* labels = nullptr, int times = 1) {
    const std::unique_ptr<host::Format> f = host::FindFormat(format)->cards();
    std::string out;
    f->Begin(run, out);
    host::CharacterView view(labels != nullptr ? *labels : *run.labels);
    view.Show(character.record, character.kind, id);
    for (int i = 0; i < times; ++i)
        f->Character(view, out);
    f->End(run, true, out);
    return out;
}

}  // namespace host_test
