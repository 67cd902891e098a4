#include "Messages/MarkdownContentModel.h"

#include "Messages/ExternalLinks.h"
#include "Messages/MarkdownMarkup.h"
#include "Style/TextStyle.h"
#include "JSON/OffThread.h"

#include <QPointer>
#include <QVariantMap>

MarkdownContentModel::MarkdownContentModel(QObject* parent) : QObject(parent) {}

void MarkdownContentModel::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    parse();
}

void MarkdownContentModel::setMentions(const MessageMentions& mentions) {
    if (m_mentions == mentions)
        return;
    m_mentions = mentions;
    emit mentionsChanged();
    render();
}

void MarkdownContentModel::setColorScheme(Environment::ColorScheme scheme) {
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    emit colorSchemeChanged();
    render();
}

void MarkdownContentModel::setTextSize(Environment::TextSize size) {
    if (m_textSize == size)
        return;
    m_textSize = size;
    emit textSizeChanged();
    render();
}

void MarkdownContentModel::setVisibleWidth(double width) {
    if (qFuzzyCompare(m_visibleWidth, width))
        return;
    m_visibleWidth = width;
    emit visibleWidthChanged();
    render();
}

double MarkdownContentModel::cellWidth() const {
    return scaledPointSize(152, TextStyle::Caption, m_textSize);
}

QColor MarkdownContentModel::linkColor() const {
    return kMentionBlue.resolve(m_scheme);
}

void MarkdownContentModel::parse() {
    const quint64 reading = ++m_reading;
    if (m_source.size() <= readAtOnce) {
        m_parsed = m_source.isEmpty() ? QList<MarkdownBlock>() : MarkdownBlock::parse(m_source);
        render();
        return;
    }
    m_parsed.clear();
    render();
    parseElsewhere(m_source, reading);
}

QCoro::Task<> MarkdownContentModel::parseElsewhere(QString source, quint64 reading) {
    QPointer<MarkdownContentModel> self(this);
    // Made outside co_await: GCC 12 mishandles lambdas inside one.
    QCoro::Task<QList<MarkdownBlock>> parsing = offThread([source = std::move(source)] {
        return MarkdownBlock::inPieces(MarkdownBlock::parse(source));
    });
    QList<MarkdownBlock> blocks = co_await std::move(parsing);
    if (!self || self->m_reading != reading)
        co_return;
    self->m_parsed = std::move(blocks);
    self->render();
}

void MarkdownContentModel::render() {
    const auto rendered = [this](const MarkdownText& text) {
        return renderMarkdownText(text, m_mentions, m_scheme);
    };
    const QColor link = linkColor();
    QVariantList blocks;
    for (qsizetype at = 0; at < m_parsed.size(); ++at) {
        const MarkdownBlock& block = m_parsed.at(at);
        // Text past what was read is shown as it is, as plain text: no member links, and no rich
        // text layout, which costs many times as much.
        const RenderedText text =
            block.unread ? RenderedText{plainCharacters(block.text), {}} : rendered(block.text);
        const QList<double> widths = markdownColumnWidths(block, cellWidth(), m_visibleWidth);
        QVariantList rows;
        for (qsizetype r = 0; r < block.rows.size(); ++r) {
            QVariantList cells;
            for (qsizetype c = 0; c < block.rows.at(r).size(); ++c)
                cells.append(QVariantMap{
                    {QStringLiteral("markup"), rendered(block.rows.at(r).at(c)).markup},
                    {QStringLiteral("header"), r == 0},
                    {QStringLiteral("width"), widths.value(c)},
                    {QStringLiteral("linkColor"), link},
                });
            rows.append(QVariant(cells));
        }
        blocks.append(QVariantMap{
            {QStringLiteral("kind"), int(block.kind)},
            {QStringLiteral("plain"), block.unread},
            {QStringLiteral("markup"), text.markup},
            {QStringLiteral("label"), text.accessibleLabel},
            {QStringLiteral("linkColor"), link},
            {QStringLiteral("marker"), block.marker},
            // A bullet is decoration; a number is read out.
            {QStringLiteral("markerSpoken"), block.marker != QStringLiteral("•")},
            {QStringLiteral("code"), block.code},
            {QStringLiteral("topInset"), at == 0 ? 0 : 4},
            {QStringLiteral("rows"), rows},
        });
    }
    if (blocks == m_blocks)
        return;
    m_blocks = blocks;
    emit blocksChanged();
}

bool MarkdownContentModel::open(const QString& link) const {
    return openExternally(QUrl(link, QUrl::StrictMode));
}
