#pragma once

#include <QString>

//! The Matrix names the client speaks: event types, message types, content keys and relation
//! names, each spelled once. Plain strings built at compile time, so comparing with them or
//! handing them to a JSON object copies nothing.
namespace wire {

//! Event types of timelines, state, receipts and account data.
namespace event {
inline const QString message = QStringLiteral("m.room.message");
inline const QString redaction = QStringLiteral("m.room.redaction");
inline const QString member = QStringLiteral("m.room.member");
inline const QString name = QStringLiteral("m.room.name");
inline const QString avatar = QStringLiteral("m.room.avatar");
inline const QString powerLevels = QStringLiteral("m.room.power_levels");
inline const QString encryption = QStringLiteral("m.room.encryption");
inline const QString encrypted = QStringLiteral("m.room.encrypted");
inline const QString receipt = QStringLiteral("m.receipt");
inline const QString direct = QStringLiteral("m.direct");
inline const QString fullyRead = QStringLiteral("m.fully_read");
//! A message to the agents of a group room, sent beside the room's timeline.
inline const QString groupControl = QStringLiteral("com.orvanta.group_control");
inline const QString groupControlAck = QStringLiteral("com.orvanta.group_control_ack");
inline const QString sessionReceipt = QStringLiteral("com.orvanta.session_receipt");
} // namespace event

//! Values of a message's "msgtype".
namespace msgtype {
inline const QString text = QStringLiteral("m.text");
inline const QString notice = QStringLiteral("m.notice");
inline const QString image = QStringLiteral("m.image");
inline const QString file = QStringLiteral("m.file");
} // namespace msgtype

//! Members of event contents that carry a namespace.
namespace key {
inline const QString relatesTo = QStringLiteral("m.relates_to");
inline const QString inReplyTo = QStringLiteral("m.in_reply_to");
inline const QString newContent = QStringLiteral("m.new_content");
inline const QString mentions = QStringLiteral("m.mentions");
//! The receipt type of a receipt's content and of the read markers.
inline const QString read = QStringLiteral("m.read");
inline const QString execution = QStringLiteral("com.orvanta.execution");
inline const QString control = QStringLiteral("com.orvanta.control");
inline const QString answer = QStringLiteral("com.orvanta.answer");
inline const QString readAudience = QStringLiteral("com.orvanta.read_audience");
inline const QString fileRefs = QStringLiteral("com.orvanta.file_refs");
inline const QString run = QStringLiteral("org.orvanta.run");
inline const QString runID = QStringLiteral("org.orvanta.run_id");
inline const QString status = QStringLiteral("org.orvanta.status");
inline const QString approval = QStringLiteral("org.orvanta.approval");
inline const QString answerPreview = QStringLiteral("org.orvanta.answer_preview");
inline const QString answerSegment = QStringLiteral("org.orvanta.answer_segment");
inline const QString progressOnly = QStringLiteral("org.orvanta.progress_only");
inline const QString replyTxn = QStringLiteral("org.orvanta.reply_txn");
inline const QString coordination = QStringLiteral("org.orvanta.coordination");
inline const QString taskArtifact = QStringLiteral("org.orvanta.task_artifact");
inline const QString assistantReminder = QStringLiteral("org.orvanta.assistant_reminder");
//! The three spellings of a streaming message's flag, and the live marker of MSC4357.
inline const QString streaming = QStringLiteral("org.orvanta.streaming");
inline const QString matrixStreaming = QStringLiteral("m.streaming");
inline const QString live = QStringLiteral("org.matrix.msc4357.live");
} // namespace key

//! Values of "rel_type".
namespace rel {
inline const QString replace = QStringLiteral("m.replace");
inline const QString thread = QStringLiteral("m.thread");
inline const QString reference = QStringLiteral("m.reference");
} // namespace rel

//! The password sign-in's types.
namespace login {
inline const QString password = QStringLiteral("m.login.password");
inline const QString userIdentifier = QStringLiteral("m.id.user");
} // namespace login

} // namespace wire
