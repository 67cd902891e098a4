#pragma once

#include "Style/KeyedListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

//! One line of the trace panel's run area: a run group's label, a trace block's heading, one
//! step row, or a trace's raw-JSON group. Every text is chosen and every colour a token name.
struct TracePanelRow {
    enum class Kind { Run, Trace, Step, Raw };

    Kind kind = Kind::Step;
    QString key;
    //! Run: the title; trace: "name · n 步"; step: the step's name; raw: "原始 Trace".
    QString title;
    //! Run: the start time; trace: the trace id; step: the facts line.
    QString subtitle;
    //! Run: "n 条 Trace · duration"; trace: "所属任务 · id"; step: the tokens line; raw: the JSON.
    QString detail;
    //! Trace: "通过任务房间关联" or "未采集到步骤", one line each.
    QString note;
    bool expanded = false;
    QString symbol;
    QString symbolLabel;
    QString tone;
    QString status;
    int indent = 0;
    //! The step's bar as parts of the track, lower below 0 when there is none.
    double barStart = -1;
    double barEnd = -1;
    QString barTone;

    friend bool operator==(const TracePanelRow&, const TracePanelRow&) = default;
};

class TracePanelRows : public KeyedListModel<TracePanelRow, &TracePanelRow::key> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TitleRole,
        SubtitleRole,
        DetailRole,
        NoteRole,
        ExpandedRole,
        SymbolRole,
        SymbolLabelRole,
        ToneRole,
        StatusRole,
        IndentRole,
        BarStartRole,
        BarEndRole,
        BarToneRole,
    };
    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<TracePanelRow>& rows() const { return m_rows; }
    void apply(QList<TracePanelRow> rows) { applyRows(std::move(rows)); }
};
