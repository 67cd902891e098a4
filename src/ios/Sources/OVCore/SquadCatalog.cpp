#include "SquadCatalog.h"

#include <QRegularExpression>

bool SquadCatalog::matches(const QString& value, const QString& pattern) {
    // \z, not $: a trailing line break must not pass as the end of the value.
    const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern +
                                        QStringLiteral(")\\z"));
    return expression.isValid() && expression.match(value).hasMatch();
}
