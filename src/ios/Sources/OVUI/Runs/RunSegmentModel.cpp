#include "Runs/RunSegmentModel.h"

QVariant RunSegmentModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const RunSegmentRow& row = m_rows.at(index.row());
    switch (role) {
    case Key:
        return row.key;
    case Kind:
        return row.kind;
    case Segment:
        return row.segment;
    case Text:
        return row.text;
    case Title:
        return row.title;
    case Sender:
        return row.sender;
    case Streaming:
        return row.streaming;
    case Run:
        return QVariant::fromValue(m_owner);
    default:
        return {};
    }
}

QHash<int, QByteArray> RunSegmentModel::roleNames() const {
    return {{Key, "segmentKey"}, {Kind, "kind"},     {Segment, "segment"},     {Text, "text"},
            {Title, "title"},    {Sender, "sender"}, {Streaming, "streaming"}, {Run, "run"}};
}
