#include "host/view/labels.h"

#include <utility>

#include "common/labels.h"

namespace host {

std::span<const RankedTitle> BuiltInRankedTitles() {
    static const std::array<RankedTitle, 8> titles = [] {
        std::array<RankedTitle, 8> made;
        for (int i = 0; i < 4; ++i) {
            made[static_cast<std::size_t>(i)] = {stand_in::kSpellTitles[i], NoteKind::spell, i + 1};
            made[static_cast<std::size_t>(i) + 4] = {stand_in::kPsionicTitles[i], NoteKind::psionic,
                                                     i};
        }
        return made;
    }();
    return titles;
}

const Labels& NeutralLabels() {
    static const Labels labels = [] {
        Labels made;
        made.details = &BuiltInDetails();
        for (const FieldSpec& field : AllFields())
            made.field[field.id] = field.label;
        return made;
    }();
    return labels;
}

const Labels& DefaultLabels() {
    static const Labels labels = [] {
        Labels made = NeutralLabels();
        for (const stand_in::NumberLabel& named : stand_in::kNumberLabels) {
            if (const FieldSpec* field = FindField(named.key)) made.field[field->id] = named.label;
        }
        return made;
    }();
    return labels;
}

const std::string_view* LabelSlot(const Labels& labels, std::string_view key) {
    if (key == kBonusesLabel.key) return &labels.bonuses;
    if (key == kExtraBonusesLabel.key) return &labels.extra_bonuses;
    const FieldSpec* field = FindField(key);
    return field != nullptr ? &labels.field[field->id] : nullptr;
}

std::string_view* LabelSlot(Labels& labels, std::string_view key) {
    return const_cast<std::string_view*>(LabelSlot(std::as_const(labels), key));
}

std::string_view GroupHeading(const Labels& labels, FieldGroup group) {
    if (group == FieldGroup::bonuses) return labels.bonuses;
    if (group == FieldGroup::extra_bonuses) return labels.extra_bonuses;
    return FixedGroupHeading(group);
}

bool NamesField(const Labels& labels, const FieldSpec& field) {
    return labels.field[field.id] != NeutralLabels().field[field.id];
}

}  // namespace host
