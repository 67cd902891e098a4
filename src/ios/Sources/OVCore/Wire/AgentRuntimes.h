#pragma once

#include <QMap>
#include <QString>

#include <optional>

//! The agent runtimes the client knows and every rule in which one of them differs from the
//! others, so that a runtime's quirk is written once.
namespace agentRuntime {

inline const QString zudar = QStringLiteral("zudar");
inline const QString qwenpaw = QStringLiteral("qwenpaw");
inline const QString openclaw = QStringLiteral("openclaw");
inline const QString hermes = QStringLiteral("hermes");
inline const QString deepseekTarnwick = QStringLiteral("deepseek-tarnwick");
inline const QString openhuman = QStringLiteral("openhuman");

//! The names a person reads, by runtime id.
const QMap<QString, QString>& labels();

//! The runtimes whose tool approvals are answered by a command in the room.
bool answersApprovals(const QString& runtime);
//! Whether a runtime's approval names the context it is asked in (all but OpenClaw and QwenPaw).
bool approvalNeedsContext(const QString& runtime);
//! Zudar's context ids hold colons; the other runtimes' never do.
bool contextMayHoldColons(const QString& runtime);
//! The command that answers an approval, in the runtime's own form.
QString approvalCommand(const QString& runtime, bool approve, const QString& requestID,
                        const QString& contextID);
//! The person's question inside the text Zudar posts with an approval request; the other
//! runtimes post none.
std::optional<QString> approvalPrompt(const QString& runtime, const QString& requestID,
                                      const QString& text);

//! "zudar:message:" + room + ":" + run, the run id Zudar gives the messages of a run.
QString zudarRunID(const QString& room, const QString& run);
//! QwenPaw turns a run's first progress notice into the answer by editing it; its run ids begin
//! with "qwenpaw:".
bool editsNoticeIntoAnswer(const QString& run);
//! A Zudar message without a run id belongs to the run it replies to.
bool runOfReply(const QString& runtime);

} // namespace agentRuntime
