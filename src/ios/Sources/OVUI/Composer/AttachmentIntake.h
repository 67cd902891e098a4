#pragma once

#include "Composer/Attachments.h"
#include "Conversation/Execution.h"
#include "Store/Draft.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppStore;

//! Moves an attachment into a draft of the store and up to the media store. Every result that
//! arrives after a wait is applied only while the session, the read token or the attachment
//! are still those of the attempt.
namespace AttachmentIntake {

using Loader = std::function<QCoro::Task<Attachment>()>;

//! A paste or drop; a failure becomes the store's error text.
QCoro::Task<> receive(QPointer<AppStore> store, QList<Attachments::ItemProvider> providers,
                      QString key, bool imagesOnly);
//! Runs `load` under the draft's read marker and stores its attachment. Throws the loader's
//! error; silent refusals return.
QCoro::Task<> read(QPointer<AppStore> store, QString key, Loader load);
//! Uploads the draft's attachment (or returns it when already uploaded), with the progress in
//! the draft. Refusals throw the cancellation error; failures mark the draft failed.
QCoro::Task<Attachment> upload(QPointer<AppStore> store, Attachment attachment, QString key,
                               QString room, SendRoute route, std::optional<Execution> queue);

} // namespace AttachmentIntake
