#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! A system symbol drawn from its bundled icon file in one colour, as the platform tints symbols.
class SymbolImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    //! Side of the square the symbol fills; symbols follow the text size their callers pick.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    //! Whether the table knows `name`; an unknown symbol draws nothing.
    Q_PROPERTY(bool known READ known NOTIFY nameChanged)

public:
    explicit SymbolImage(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool known() const { return !m_svg.isEmpty(); }

    void paint(QPainter* painter) override;

    //! The icon file with its "currentColor" turned into `color`.
    static QByteArray tinted(const QByteArray& svg, const QColor& color);

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString m_name;
    QByteArray m_svg;
    QColor m_color = Qt::black;
    qreal m_size = 16;
};
