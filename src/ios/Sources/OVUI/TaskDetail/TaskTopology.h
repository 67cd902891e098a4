#pragma once

#include "Style/Environment.h"
#include "Style/KeyedListModel.h"
#include "TaskDetail/LegendChip.h"
#include "TaskDetail/TopologyLayout.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

//! One card of the topology as it is drawn.
struct TopologyCardRow {
    QString key;
    QString taskId;
    QString title;
    QString symbol;
    QString symbolTone;
    QColor accent;
    QString name; // the shown assignee, "待分配" when none
    bool avatar = false;
    QString avatarUser;
    QString stageLabel; // empty for a completed stage: no capsule
    bool selected = false;
    QRectF frame;
    QString accessibleValue;
    friend bool operator==(const TopologyCardRow&, const TopologyCardRow&) = default;
};

class TopologyCardModel : public KeyedListModel<TopologyCardRow, &TopologyCardRow::key> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TaskIdRole,
        TitleRole,
        SymbolRole,
        SymbolToneRole,
        AccentRole,
        NameRole,
        AvatarRole,
        AvatarUserRole,
        StageLabelRole,
        SelectedRole,
        FrameRole,
        AccessibleValueRole
    };
    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void apply(QList<TopologyCardRow> rows) { applyRows(std::move(rows), true); }
};

//! The topology tab's drawing and zoom: the scale the person chose, a pinch in progress, the
//! viewport width and the cards' reported heights. It lives as long as the task screen, so the
//! chosen zoom survives switching tabs.
class TaskTopology : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the task screen.")
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(double viewport READ viewport WRITE setViewport NOTIFY changed)
    Q_PROPERTY(Environment::TextSize textSize READ textSize WRITE setTextSize NOTIFY changed)
    Q_PROPERTY(double zoom READ zoom NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(bool zoomOutEnabled READ zoomOutEnabled NOTIFY changed)
    Q_PROPERTY(bool zoomInEnabled READ zoomInEnabled NOTIFY changed)
    //! Above 100 % the whole drawing is magnified by this; below, the cards narrow instead.
    Q_PROPERTY(double magnify READ magnify NOTIFY changed)
    Q_PROPERTY(double diagramWidth READ diagramWidth NOTIFY changed)
    Q_PROPERTY(double diagramHeight READ diagramHeight NOTIFY changed)
    //! Each edge as a list of its two end points, for a multi-line path.
    Q_PROPERTY(QVariantList edges READ edges NOTIFY changed)
    //! One chip per distinct status.
    Q_PROPERTY(QList<LegendChip> legend READ legend NOTIFY changed)
    Q_PROPERTY(TopologyCardModel* cards READ cards CONSTANT)

public:
    explicit TaskTopology(QObject* parent = nullptr);

    void setNodes(const QList<TaskNode>& nodes);
    void setFocused(const QString& taskId);
    void setAgents(const QList<Assistant>& agents);

    bool empty() const { return m_nodes.isEmpty(); }
    double viewport() const { return m_viewport; }
    void setViewport(double width);
    Environment::TextSize textSize() const { return m_textSize; }
    void setTextSize(Environment::TextSize size);
    //! The width a status label is given: 54 points, scaled as captions are.
    double statusWidth() const;
    TaskGraphScale scale() const;
    double zoom() const { return scale().zoom(m_chosen, m_pinch); }
    QString percent() const;
    bool zoomOutEnabled() const { return zoom() > scale().minimum; }
    bool zoomInEnabled() const { return zoom() < 2; }
    double magnify() const { return std::max(zoom(), 1.0); }
    double diagramWidth() const { return m_layout.size.width(); }
    double diagramHeight() const { return m_layout.size.height(); }
    QVariantList edges() const;
    QList<LegendChip> legend() const;
    TopologyCardModel* cards() { return &m_cards; }
    const TopologyLayout& layout() const { return m_layout; }

    //! "适配": follow the fit scale again.
    Q_INVOKABLE void fit();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void pinch(double magnification);
    Q_INVOKABLE void endPinch(double magnification);
    //! A card's measured height, by its key.
    Q_INVOKABLE void reportHeight(const QString& key, double height);

signals:
    void changed();

private:
    void choose(double scale);
    void relayout();

    QList<TaskNode> m_nodes;
    QList<Assistant> m_agents;
    int m_columns = 1;
    QString m_focused;
    std::optional<double> m_chosen;
    double m_pinch = 1;
    double m_viewport = 0;
    Environment::TextSize m_textSize = Environment::TextSize::Large;
    QHash<QString, double> m_heights;
    TopologyLayout m_layout;
    TopologyCardModel m_cards;
};
