#pragma once

#include "Web/PrivateProfile.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

//! The profile of a document's web view: it serves its pages from memory and blocks every other
//! request, so that nothing reaches a network.
class DocumentProfile : public PrivateProfile {
    Q_OBJECT
    QML_ELEMENT
    //! What it serves: a PageSource (a view model's pages); taken once.
    Q_PROPERTY(QObject* pages READ pages WRITE setPages NOTIFY pagesChanged)

public:
    explicit DocumentProfile(QObject* parent = nullptr);

    QObject* pages() const { return m_pages; }
    void setPages(QObject* pages);

signals:
    void pagesChanged();

private:
    QPointer<QObject> m_pages;
};
