/*
 * Keeps pages in a hash under fresh UUID addresses: adding the same bytes twice gives two
 * addresses, and an unknown or removed one yields nullopt.
 */
#include "Files/DocumentPages.h"

#include <QUuid>

QUrl DocumentPages::add(const QByteArray& page) {
    QUrl address;
    address.setScheme(QString::fromLatin1(scheme));
    address.setPath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_pages.insert(address, page);
    return address;
}

std::optional<QByteArray> DocumentPages::page(const QUrl& address) const {
    const auto found = m_pages.constFind(address);
    if (found == m_pages.cend())
        return std::nullopt;
    return *found;
}
