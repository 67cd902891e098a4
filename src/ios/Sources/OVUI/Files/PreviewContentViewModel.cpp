/*
 * Keeps what a preview is given (URL, source text, tab index, page text) and works out what to
 * show on every read, leaving the choices to PreviewRules. No derived value is stored, so the
 * setters share one changed() signal, which makes QML read all the properties again. A setter
 * given the value it already holds emits nothing.
 */
#include "Files/PreviewContentViewModel.h"

#include "Files/PreviewRules.h"

#include <QJsonDocument>
#include <QJsonParseError>

void PreviewContentViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    emit changed();
}

void PreviewContentViewModel::setHasSource(bool has) {
    if (m_hasSource == has)
        return;
    m_hasSource = has;
    emit changed();
}

void PreviewContentViewModel::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit changed();
}

void PreviewContentViewModel::setMode(int mode) {
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit changed();
}

void PreviewContentViewModel::setReadable(const QString& text) {
    // Only a page's non-empty text replaces what was read before.
    if (text.isEmpty() || m_readable == text)
        return;
    m_readable = text;
    emit changed();
}

// QVariant::toString() would turn a number such as 3 into "3", so the type is tested first and a
// script result that is not a string leaves the reading text alone.
void PreviewContentViewModel::report(const QVariant& text) {
    if (text.typeId() == QMetaType::QString)
        setReadable(text.toString());
}

QString PreviewContentViewModel::extension() const {
    return PreviewRules::extension(m_url.path());
}

// Two rule kinds fold into Notice here; notice() asks PreviewRules again to tell them apart. The
// switch has no default, so a compiler can warn when a rule kind is added.
PreviewContentViewModel::Kind PreviewContentViewModel::kind() const {
    switch (PreviewRules::kind(extension(), m_hasSource)) {
    case PreviewRules::Kind::Text:
        return Kind::Text;
    case PreviewRules::Kind::Web:
        return Kind::Web;
    case PreviewRules::Kind::PDF:
        return Kind::PDF;
    case PreviewRules::Kind::Slides:
        return Kind::Slides;
    case PreviewRules::Kind::Quick:
        return Kind::Quick;
    case PreviewRules::Kind::WebTooLarge:
    case PreviewRules::Kind::Unsupported:
        break;
    }
    return Kind::Notice;
}

QStringList PreviewContentViewModel::tabLabels() const {
    return m_hasSource ? PreviewRules::tabLabels(extension()) : QStringList();
}

bool PreviewContentViewModel::markdown() const {
    return kind() == Kind::Text &&
           PreviewRules::textStyle(extension(), m_mode) == PreviewRules::TextStyle::Markdown;
}

// With extension "json", mode 0 parses and reformats the text on every read, while mode 1 gives it
// as it came. Markdown comes back as raw source.
QString PreviewContentViewModel::shownText() const {
    if (!m_hasSource)
        return {};
    if (PreviewRules::textStyle(extension(), m_mode) == PreviewRules::TextStyle::JSON)
        return formattedJSON(m_source);
    return m_source;
}

QString PreviewContentViewModel::readingShown() const {
    return m_readable.isEmpty() ? QStringLiteral("暂无可提取的正文，请切换至源码。") : m_readable;
}

QString PreviewContentViewModel::notice() const {
    if (kind() != Kind::Notice)
        return {};
    if (PreviewRules::kind(extension(), m_hasSource) == PreviewRules::Kind::WebTooLarge)
        return QStringLiteral("网页过大或编码不支持。");
    return QStringLiteral("此格式无法预览。");
}

QString PreviewContentViewModel::formattedJSON(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A parse failure falls back to the raw text, so a broken file still shows. On success the
    // layout is Qt's: object keys come out sorted, so {"b":1,"a":2} shows "a" first.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return text;
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}
