#include "host/view/labels.h"

namespace host {

const Labels& DefaultLabels() {
    static const Labels labels = [] {
        Labels made;
        for (const FieldSpec& field : AllFields())
            made.field[field.id] = field.label;
        return made;
    }();
    return labels;
}

}  // namespace host
