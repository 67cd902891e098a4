#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <optional>

//! The document pages a web view shows, as its page server reads them: the views' models keep
//! them (and need no web engine for that); the web module's profiles serve them.
class PageSource {
public:
    //! The private scheme of document pages.
    static constexpr char scheme[] = "orvanta-page";

    virtual ~PageSource() = default;
    //! The page at `address`, or none.
    virtual std::optional<QByteArray> page(const QUrl& address) const = 0;
};

#define PageSource_iid "Orvanta.Web.PageSource"
Q_DECLARE_INTERFACE(PageSource, PageSource_iid)
