#pragma once

#include "Messages/MarkdownBlock.h"
#include "Messages/MessageMentions.h"
#include "Style/Environment.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

//! What the blocks' markup depends on besides the source.
struct MarkdownRendering {
    MessageMentions mentions;
    Environment::ColorScheme scheme = Environment::ColorScheme::Light;
    //! The base width of table columns, and the width tables scroll within.
    double cellWidth = 0;
    double visibleWidth = 0;
};

//! The blocks of one Markdown source as `MarkdownContent` draws them: kinds, escaped markup,
//! list markers, code, table cells and spoken labels. A source within `readAtOnce` (every
//! message the Matrix event limit lets through) has its blocks as soon as it is set; a longer
//! one is read and rendered off the main thread, has none until then, and comes in pieces of
//! bounded size and number (`MarkdownBlock::inPieces`).
class MarkdownContentModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(MessageMentions mentions READ mentions WRITE setMentions NOTIFY mentionsChanged)
    Q_PROPERTY(Environment::ColorScheme colorScheme READ colorScheme WRITE setColorScheme NOTIFY
                   colorSchemeChanged)
    Q_PROPERTY(
        Environment::TextSize textSize READ textSize WRITE setTextSize NOTIFY textSizeChanged)
    //! The width tables scroll within; numbered tables fill it.
    Q_PROPERTY(
        double visibleWidth READ visibleWidth WRITE setVisibleWidth NOTIFY visibleWidthChanged)
    //! One map per block: kind, markup, label, linkColor, marker, markerSpoken, code, topInset,
    //! rows of cells (markup, header, width, linkColor), plain for text past what was read (its
    //! markup is the text itself, to be drawn as plain text), and what its height is guessed
    //! from before it is drawn: its characters and its lines (a table's rows).
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY blocksChanged)
    //! A source read off the main thread comes in pieces, of which the view draws only those
    //! near the screen.
    Q_PROPERTY(bool inPieces READ inPieces NOTIFY sourceChanged)
    //! The base width of table columns, growing with the text size.
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY textSizeChanged)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY colorSchemeChanged)

public:
    //! Block kinds as QML compares them.
    enum Kind { Text, Heading, ListItem, Code, Table };
    Q_ENUM(Kind)

    //! Longer sources take tens of milliseconds and more to read.
    static constexpr qsizetype readAtOnce = 64 * 1024;

    explicit MarkdownContentModel(QObject* parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString& source);
    MessageMentions mentions() const { return m_mentions; }
    void setMentions(const MessageMentions& mentions);
    Environment::ColorScheme colorScheme() const { return m_scheme; }
    void setColorScheme(Environment::ColorScheme scheme);
    Environment::TextSize textSize() const { return m_textSize; }
    void setTextSize(Environment::TextSize size);
    double visibleWidth() const { return m_visibleWidth; }
    void setVisibleWidth(double width);
    QVariantList blocks() const { return m_blocks; }
    bool inPieces() const { return m_source.size() > readAtOnce; }
    double cellWidth() const;
    QColor linkColor() const;

    //! A tapped link the embedding view left alone: web and mail addresses open outside.
    Q_INVOKABLE bool open(const QString& link) const;

signals:
    void sourceChanged();
    void mentionsChanged();
    void colorSchemeChanged();
    void textSizeChanged();
    void visibleWidthChanged();
    void blocksChanged();

private:
    MarkdownRendering rendering() const;
    void parse();
    void render();
    //! Reads a long source on the thread pool, unless `parsed` holds its blocks already, and
    //! renders them; a newer source or rendering makes the result go unused.
    QCoro::Task<> readElsewhere(QList<MarkdownBlock> parsed, quint64 reading);
    void setBlocks(QVariantList blocks);

    QString m_source;
    MessageMentions m_mentions;
    Environment::ColorScheme m_scheme = Environment::ColorScheme::Light;
    Environment::TextSize m_textSize = Environment::TextSize::Large;
    double m_visibleWidth = 0;
    QList<MarkdownBlock> m_parsed;
    //! Counts the sources read and rendered, so that only the latest reading lands.
    quint64 m_reading = 0;
    QVariantList m_blocks;
};
