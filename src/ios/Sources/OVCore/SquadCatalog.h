#pragma once

#include <QString>

//! The squad template catalogue and the small text checks its instructions share.
class SquadCatalog {
public:
    //! Whether the whole value matches the pattern, case-sensitively.
    static bool matches(const QString& value, const QString& pattern);
};
