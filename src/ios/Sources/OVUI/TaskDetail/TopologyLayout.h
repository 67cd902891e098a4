#pragma once

#include "Tasks/TaskSnapshot.h"

#include <QHash>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

//! How wide a topology card is at 100 % and how far the drawing may shrink.
struct TaskGraphScale {
    double nodeWidth = 142;
    double fit = 1;     // the scale at which the widest row fits the viewport
    double minimum = 1; // the smallest allowed scale

    TaskGraphScale(double viewport, int columns, double statusWidth);

    //! The zoom in effect: the chosen scale (else the fit) times a pinch in progress, kept
    //! between the minimum and 200 %.
    double zoom(std::optional<double> chosen, double pinch) const;
    double clamp(double scale) const;
};

//! One card of the drawing, placed in its dependency row.
struct TopologyCard {
    QString key; // the node's id, with a count appended when an id repeats
    TaskNode node;
    int row = 0;
    QRectF frame;
};

//! The cards of a task's nodes in layered rows and the edges between them, in the drawing's own
//! coordinates before any magnification.
struct TopologyLayout {
    QList<TopologyCard> cards;
    QList<QLineF> edges;
    QSizeF size;
    int columns = 1; // the length of the longest row

    static constexpr double padding = 8;
    static constexpr double rowSpacing = 18;
    static constexpr double cardSpacing = 8;
    static constexpr double cardHeight = 54; // until a card reports its own

    //! Rows centred under one another; a row is as tall as its tallest reported card.
    static TopologyLayout place(const QList<TaskNode>& nodes, double cardWidth,
                                const QHash<QString, double>& heights = {});
    //! The widest row of the nodes' layers, 1 when there is none.
    static int widestRow(const QList<QList<TaskNode>>& layers);

private:
    void connect(const QList<TaskNode>& nodes);
};
