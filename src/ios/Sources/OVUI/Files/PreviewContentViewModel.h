#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

//! The content of a local copy: the text tabs when text was given, else the viewer its
//! extension names, else a notice. The choice rests on the extension and the text alone.
class PreviewContentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(bool hasSource READ hasSource WRITE setHasSource NOTIFY changed)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    //! The visible text of an HTML page, once the page reported one.
    Q_PROPERTY(QString readable READ readable WRITE setReadable NOTIFY changed)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
    //! The text tab shows rendered Markdown.
    Q_PROPERTY(bool markdown READ markdown NOTIFY changed)
    //! The text a monospaced text tab shows: the source, or pretty-printed JSON.
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    //! The page tab of an HTML file; the reading tab of one.
    Q_PROPERTY(bool webPage READ webPage NOTIFY changed)
    Q_PROPERTY(bool readingText READ readingText NOTIFY changed)
    Q_PROPERTY(QString readingShown READ readingShown NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    enum class Kind { Text, Web, PDF, Slides, Quick, Notice };
    Q_ENUM(Kind)

    using QObject::QObject;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    bool hasSource() const { return m_hasSource; }
    void setHasSource(bool has);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    int mode() const { return m_mode; }
    void setMode(int mode);
    QString readable() const { return m_readable; }
    void setReadable(const QString& text);

    //! What a page's text script gave: only a non-empty string replaces the reading text.
    Q_INVOKABLE void report(const QVariant& text);

    Kind kind() const;
    QStringList tabLabels() const;
    bool markdown() const;
    QString shownText() const;
    bool webPage() const { return kind() == Kind::Web && m_mode == 0; }
    bool readingText() const { return kind() == Kind::Web && m_mode == 1; }
    QString readingShown() const;
    QString notice() const;

    //! Pretty-printed JSON, or the text unchanged when it does not parse.
    static QString formattedJSON(const QString& text);

signals:
    void changed();

private:
    QString extension() const;

    QUrl m_url;
    bool m_hasSource = false;
    QString m_source;
    int m_mode = 0;
    QString m_readable;
};
