/*
 * Looks for the name as an SVG in the brand folder, then in the backdrop folder, so the brand one
 * wins if both have it.
 */
#include "Style/BrandImages.h"

#include "Style/ResourceFiles.h"

QString BrandImages::image(const QString& name) {
    for (const auto& folder : {QStringLiteral("brand/"), QStringLiteral("backdrop/")}) {
        if (const QUrl url = ResourceFiles::url(folder + name + QStringLiteral(".svg"));
            !url.isEmpty())
            return url.toString();
    }
    return {};
}
