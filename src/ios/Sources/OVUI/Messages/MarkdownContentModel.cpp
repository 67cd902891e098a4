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

namespace {

//! One table's rows as QML reads them; `characters` counts the cells' characters.
QVariantList tableRows(const MarkdownBlock& table, const MarkdownRendering& with,
                       qsizetype& characters) {
    const QList<double> widths = markdownColumnWidths(table, with.cellWidth, with.visibleWidth);
    const QColor link = kMentionBlue.resolve(with.scheme);
    QVariantList rows;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        QVariantList cells;
        for (qsizetype c = 0; c < table.rows.at(r).size(); ++c) {
            const MarkdownText& cell = table.rows.at(r).at(c);
            characters += characterCount(cell);
            cells.append(QVariantMap{
                {QStringLiteral("markup"),
                 renderMarkdownText(cell, with.mentions, with.scheme).markup},
                {QStringLiteral("header"), r == 0},
                {QStringLiteral("width"), widths.value(c)},
                {QStringLiteral("linkColor"), link},
            });
        }
        rows.append(QVariant(cells));
    }
    return rows;
}

QVariantMap renderedBlock(const MarkdownBlock& block, bool first, const MarkdownRendering& with) {
    // Text past what was read is shown as it is, as plain text: no member links, and no rich
    // text layout, which costs many times as much.
    const QString plain = plainCharacters(block.text);
    const RenderedText text = block.unread
                                  ? RenderedText{plain, {}}
                                  : renderMarkdownText(block.text, with.mentions, with.scheme);
    qsizetype cellCharacters = 0;
    const QVariantList rows = tableRows(block, with, cellCharacters);
    const QString& characters = block.kind == MarkdownBlock::Kind::Code ? block.code : plain;
    return QVariantMap{
        {QStringLiteral("kind"), int(block.kind)},
        {QStringLiteral("characters"), characters.size() + cellCharacters},
        {QStringLiteral("lines"), block.kind == MarkdownBlock::Kind::Table
                                      ? block.rows.size()
                                      : characters.count(u'\n') + 1},
        {QStringLiteral("plain"), block.unread},
        {QStringLiteral("markup"), text.markup},
        {QStringLiteral("label"), text.accessibleLabel},
        {QStringLiteral("linkColor"), kMentionBlue.resolve(with.scheme)},
        {QStringLiteral("marker"), block.marker},
        // A bullet is decoration; a number is read out.
        {QStringLiteral("markerSpoken"), block.marker != QStringLiteral("•")},
        {QStringLiteral("code"), block.code},
        {QStringLiteral("topInset"), first ? 0 : 4},
        {QStringLiteral("rows"), rows},
    };
}

QVariantList renderedBlocks(const QList<MarkdownBlock>& parsed, const MarkdownRendering& with) {
    QVariantList blocks;
    blocks.reserve(parsed.size());
    for (qsizetype at = 0; at < parsed.size(); ++at)
        blocks.append(renderedBlock(parsed.at(at), at == 0, with));
    return blocks;
}

} // namespace

MarkdownRendering MarkdownContentModel::rendering() const {
    return {m_mentions, m_scheme, cellWidth(), m_visibleWidth};
}

void MarkdownContentModel::parse() {
    const quint64 reading = ++m_reading;
    if (!inPieces()) {
        m_parsed = m_source.isEmpty() ? QList<MarkdownBlock>() : MarkdownBlock::parse(m_source);
        setBlocks(renderedBlocks(m_parsed, rendering()));
        return;
    }
    m_parsed.clear();
    setBlocks({});
    readElsewhere({}, reading);
}

void MarkdownContentModel::render() {
    if (!inPieces()) {
        setBlocks(renderedBlocks(m_parsed, rendering()));
        return;
    }
    // A reading still under way starts again with what changed.
    readElsewhere(m_parsed, ++m_reading);
}

QCoro::Task<> MarkdownContentModel::readElsewhere(QList<MarkdownBlock> parsed, quint64 reading) {
    struct Reading {
        QList<MarkdownBlock> parsed;
        QVariantList blocks;
    };
    QPointer<MarkdownContentModel> self(this);
    // Made outside co_await: GCC 12 mishandles lambdas inside one.
    QCoro::Task<Reading> work =
        offThread([source = m_source, parsed = std::move(parsed), with = rendering()]() mutable {
            if (parsed.isEmpty())
                parsed = MarkdownBlock::inPieces(MarkdownBlock::parse(source));
            QVariantList blocks = renderedBlocks(parsed, with);
            return Reading{std::move(parsed), std::move(blocks)};
        });
    Reading read = co_await std::move(work);
    if (!self || self->m_reading != reading)
        co_return;
    self->m_parsed = std::move(read.parsed);
    self->setBlocks(std::move(read.blocks));
}

void MarkdownContentModel::setBlocks(QVariantList blocks) {
    if (blocks == m_blocks)
        return;
    m_blocks = std::move(blocks);
    emit blocksChanged();
}

bool MarkdownContentModel::open(const QString& link) const {
    return openExternally(QUrl(link, QUrl::StrictMode));
}
