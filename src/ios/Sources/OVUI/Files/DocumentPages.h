#pragma once

#include "Web/PageSource.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QUrl>

//! A document view's pages in memory, each under an address of its own in the private scheme;
//! the view's profile serves them (`DocumentProfile` of the web module).
class DocumentPages : public QObject, public PageSource {
    Q_OBJECT
    Q_INTERFACES(PageSource)

public:
    using QObject::QObject;

    //! A new address that answers with `page`.
    QUrl add(const QByteArray& page);
    //! The address answers no more; its page is freed.
    void remove(const QUrl& address) { m_pages.remove(address); }
    std::optional<QByteArray> page(const QUrl& address) const override;

private:
    QHash<QUrl, QByteArray> m_pages;
};
