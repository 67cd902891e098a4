/*
 * Places the cards of a task graph in centred rows and draws the dependency edges between them,
 * and works out the scale at which that drawing is shown. The scale takes the widest row's card
 * count and yields a fit, a lower bound and the zoom in effect. Placement goes row by row, using
 * reported heights where there are any, and connects the edges last because they start and end on
 * finished frames.
 */
#include "TaskDetail/TopologyLayout.h"

#include <algorithm>

// A status label of 54 gives a 142 wide card and a minimum of 0.6, as 74 / 142 is only 0.52. A
// label of 100 raises the minimum to 120 / 142, about 0.85, so a shrunken card still holds its
// label and the 20 around it.
TaskGraphScale::TaskGraphScale(double viewport, int columns, double statusWidth)
    : nodeWidth(std::max(statusWidth + 20, 142.0)),
      minimum(std::max((statusWidth + 20) / nodeWidth, 0.6)) {
    // Before the viewport is known, fit keeps its default of 1.
    if (viewport <= 0)
        return;
    const int count = std::max(columns, 1);
    // The gaps count both outer paddings and the spaces between cards. A viewport of 390 with
    // three 142 wide cards gives (390 - 32) / 426, about 0.84.
    fit = std::min(1.0, std::max(minimum, (viewport - 8.0 * (count + 1)) / (nodeWidth * count)));
}

double TaskGraphScale::clamp(double scale) const {
    // The minimum is at most 1, so the bounds are in the order std::clamp requires.
    return std::clamp(scale, minimum, 2.0);
}

double TaskGraphScale::zoom(std::optional<double> chosen, double pinch) const {
    return clamp(chosen.value_or(fit) * pinch);
}

int TopologyLayout::widestRow(const QList<QList<TaskNode>>& layers) {
    int widest = 1;
    for (const auto& row : layers)
        widest = std::max(widest, int(row.size()));
    return widest;
}

TopologyLayout TopologyLayout::place(const QList<TaskNode>& nodes, double cardWidth,
                                     const QHash<QString, double>& heights) {
    TopologyLayout layout;
    const QList<QList<TaskNode>> rows = TaskNode::layers(nodes);
    layout.columns = widestRow(rows);
    const double inner = layout.columns * cardWidth + (layout.columns - 1) * cardSpacing;
    QHash<QString, int> seen;
    double y = padding;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<TaskNode>& row = rows.at(r);
        const double width = row.size() * cardWidth + (row.size() - 1) * cardSpacing;
        double x = padding + (inner - width) / 2;
        const qsizetype first = layout.cards.size();
        double height = cardHeight;
        for (const TaskNode& node : row) {
            // The first card with an id keeps it as its key, the next becomes "id#1", so each can
            // have its own height.
            const int repeat = seen[node.id]++;
            const QString key = repeat ? node.id + u'#' + QString::number(repeat) : node.id;
            height = std::max(height, heights.value(key, cardHeight));
            // The height stays 0 here because the row's tallest card is known only after the whole
            // row is read.
            layout.cards.append({key, node, int(r), QRectF(x, y, cardWidth, 0)});
            x += cardWidth + cardSpacing;
        }
        for (qsizetype at = first; at < layout.cards.size(); ++at) {
            QRectF& frame = layout.cards[at].frame;
            const double own = heights.value(layout.cards.at(at).key, cardHeight);
            // Cards stand centred in their row, as a row of different heights centres them.
            frame.setTop(y + (height - own) / 2);
            // setTop moves only the top edge and so changes the height, which is why the height is
            // set after it.
            frame.setHeight(own);
        }
        y += height + (r + 1 < rows.size() ? rowSpacing : 0);
    }
    // y already includes the top padding; without rows only one padding of height remains.
    layout.size = QSizeF(inner + 2 * padding, (rows.isEmpty() ? 0 : y) + padding);
    layout.connect(nodes);
    return layout;
}

void TopologyLayout::connect(const QList<TaskNode>& nodes) {
    // A later card with the same task id takes the anchor, row by row, leading to trailing.
    QHash<QString, QRectF> anchors;
    for (const TopologyCard& card : std::as_const(cards))
        anchors.insert(card.node.taskId, card.frame);
    for (const TaskNode& node : nodes) {
        const auto own = anchors.constFind(node.taskId);
        if (own == anchors.cend())
            continue;
        for (const QString& upstream : node.dependsOn.value_or(QStringList())) {
            const auto from = anchors.constFind(upstream);
            if (from == anchors.cend())
                continue;
            edges.append(QLineF(from->center().x(), from->bottom(), own->center().x(), own->top()));
        }
    }
}
