#include "Composer/AttachmentIntake.h"

#include "Conversation/Execution.h"
#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Wire/WireNames.h"
#include "JSON/APIError.h"

#include <QMetaObject>

namespace {

bool sameAttachment(const AppStore& store, const QString& key, const QUuid& id) {
    const auto draft = store.drafts().constFind(key);
    return draft != store.drafts().constEnd() && draft->attachment && draft->attachment->id == id;
}

void changeDraft(AppStore& store, const QString& key, const std::function<void(Draft&)>& change) {
    store.changeDrafts([&](QMap<QString, Draft>& drafts) {
        if (const auto draft = drafts.find(key); draft != drafts.end())
            change(*draft);
    });
}

} // namespace

namespace AttachmentIntake {

QCoro::Task<> receive(QPointer<AppStore> store, QList<Attachments::ItemProvider> providers,
                      QString key, bool imagesOnly) {
    if (!store || !store->session())
        co_return;
    const Draft draft = store->drafts().value(key, Draft());
    if (draft.edit || draft.busy())
        co_return;
    if (draft.attachment) {
        store->setError(QStringLiteral("请先移除已选附件。"));
        co_return;
    }
    const QUuid session = store->session()->id();
    // Built outside co_await: GCC 12 mishandles lambdas inside one, and destroyed the providers
    // twice.
    const Loader load = [providers, imagesOnly]() {
        return Attachments::imported(providers, imagesOnly);
    };
    const Failure failure = co_await attempt(read(store, key, load));
    if (!failure || !store || !store->session() || store->session()->id() != session ||
        isCancellation(failure))
        co_return;
    store->setError(failure.description());
}

QCoro::Task<> read(QPointer<AppStore> store, QString key, Loader load) {
    if (!store || !store->session() || store->drafts().value(key, Draft()).busy())
        co_return;
    const QUuid session = store->session()->id();
    const QUuid token = QUuid::createUuid();
    store->changeDrafts([&](QMap<QString, Draft>& drafts) {
        if (!drafts.contains(key))
            drafts.insert(key, Draft());
        drafts[key].reading = token;
    });
    std::optional<Attachment> loaded;
    Failure failure = co_await attempt(load(), loaded);
    if (!store)
        co_return;
    const bool current = store->drafts().value(key).reading == token;
    if (current)
        changeDraft(*store, key, [](Draft& draft) { draft.reading.reset(); });
    if (failure)
        std::rethrow_exception(failure);
    if (!current || !store->session() || store->session()->id() != session)
        co_return;
    changeDraft(*store, key, [&](Draft& draft) {
        draft.attachment = std::move(*loaded);
        draft.transaction = newTransactionID();
        draft.failed = false;
        draft.deliveryError.reset();
        draft.failedRoute.reset();
        draft.failedQueue.reset();
    });
}

QCoro::Task<Attachment> upload(QPointer<AppStore> store, Attachment attachment, QString key,
                               QString room, SendRoute route, std::optional<Execution> queue) {
    const QString event =
        !queue && route.group() ? wire::event::groupControl : wire::event::message;
    if (!store || !store->session() || !store->drafts().contains(key) ||
        !sameAttachment(*store, key, attachment.id) || store->drafts().value(key).busy() ||
        !store->canPost(room, event))
        throw TransportError::cancelled();
    if (attachment.mediaURI)
        co_return attachment;
    const QUuid session = store->session()->id();
    const QString transaction = store->drafts().value(key).transaction;
    changeDraft(*store, key, [](Draft& draft) { draft.uploadPercent = 0; });
    const QUuid id = attachment.id;
    QPointer<AppStore> weak = store;
    // Reports may come in any order; the shown percentage only grows.
    const auto progress = [weak, key, id](int percent) {
        QMetaObject::invokeMethod(weak, [weak, key, id, percent] {
            if (!weak || !sameAttachment(*weak, key, id))
                return;
            const auto shown = weak->drafts().value(key).uploadPercent;
            if (shown && *shown < percent)
                changeDraft(*weak, key, [percent](Draft& draft) { draft.uploadPercent = percent; });
        });
    };
    std::optional<QString> uri;
    Failure failure =
        co_await attempt(store->api().upload(*store->session(), attachment.name, attachment.data,
                                             attachment.mime, progress),
                         uri);
    if (!store)
        throw TransportError::cancelled();
    if (sameAttachment(*store, key, id))
        changeDraft(*store, key, [](Draft& draft) { draft.uploadPercent.reset(); });
    const bool sameSession = store->session() && store->session()->id() == session;
    if (!failure && (!sameSession || !sameAttachment(*store, key, id)))
        failure.error = std::make_exception_ptr(TransportError::cancelled());
    if (failure) {
        if (sameSession && store->drafts().contains(key) &&
            store->drafts().value(key).transaction == transaction)
            changeDraft(*store, key, [&](Draft& draft) {
                draft.failed = true;
                draft.failedRoute = route;
                draft.failedQueue = queue;
            });
        std::rethrow_exception(failure);
    }
    attachment.mediaURI = uri;
    changeDraft(*store, key, [&](Draft& draft) { draft.attachment = attachment; });
    co_return attachment;
}

} // namespace AttachmentIntake
