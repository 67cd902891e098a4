#include "Messages/Paper.h"

#include "JSON/JSONValue.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Unreadable {};

const JSONValue* member(const JSONObject& object, const QString& key) {
    const auto found = object.constFind(key);
    return found == object.cend() || found->isNull() ? nullptr : &*found;
}

QString text(const JSONValue& value) {
    const std::optional<QString> string = value.string();
    if (!string)
        throw Unreadable{};
    return *string;
}

std::optional<QString> optionalText(const JSONObject& object, const QString& key) {
    const JSONValue* value = member(object, key);
    return value ? std::optional(text(*value)) : std::nullopt;
}

const JSONArray& list(const JSONValue& value) {
    const JSONArray* array = value.array();
    if (!array)
        throw Unreadable{};
    return *array;
}

QStringList texts(const JSONValue& value) {
    QStringList result;
    for (const JSONValue& element : list(value))
        result.append(text(element));
    return result;
}

qint64 integer(const JSONValue& value) {
    const std::optional<double> number = value.number();
    if (!number || std::floor(*number) != *number || std::abs(*number) > 9e15)
        throw Unreadable{};
    return qint64(*number);
}

Paper paperOf(const JSONObject& work) {
    Paper paper;
    const JSONValue* title = member(work, u"title"_s);
    if (!title)
        throw Unreadable{};
    paper.title = texts(*title);
    if (const JSONValue* authors = member(work, u"author"_s))
        for (const JSONValue& entry : list(*authors)) {
            const JSONObject* author = entry.object();
            if (!author)
                throw Unreadable{};
            paper.author.append({optionalText(*author, u"given"_s),
                                 optionalText(*author, u"family"_s),
                                 optionalText(*author, u"name"_s)});
        }
    paper.abstract = optionalText(work, u"abstract"_s);
    if (const JSONValue* published = member(work, u"published"_s)) {
        const JSONObject* dates = published->object();
        if (!dates)
            throw Unreadable{};
        for (auto entry = dates->cbegin(); entry != dates->cend(); ++entry) {
            QList<QList<qint64>> parts;
            for (const JSONValue& date : list(*entry)) {
                QList<qint64> numbers;
                for (const JSONValue& number : list(date))
                    numbers.append(integer(number));
                parts.append(numbers);
            }
            paper.published.insert(entry.key(), parts);
        }
    }
    if (const JSONValue* journal = member(work, u"container-title"_s))
        paper.journal = texts(*journal);
    return paper;
}

} // namespace

std::optional<Paper> Paper::fromReply(const QByteArray& body) {
    try {
        const JSONValue reply = JSONValue::decode(body);
        const JSONObject* envelope = reply.object();
        const JSONValue* message = envelope ? member(*envelope, u"message"_s) : nullptr;
        const JSONObject* work = message ? message->object() : nullptr;
        if (!work)
            return std::nullopt;
        Paper paper = paperOf(*work);
        if (paper.title.isEmpty() || paper.title.first().isEmpty())
            return std::nullopt;
        return paper;
    } catch (...) {
        return std::nullopt;
    }
}

QString Paper::publication() const {
    QStringList parts;
    if (!journal.isEmpty())
        parts.append(journal.first());
    const QList<QList<qint64>> dates = published.value(u"date-parts"_s);
    if (!dates.isEmpty() && !dates.first().isEmpty())
        parts.append(QString::number(dates.first().first()));
    return parts.join(u" · "_s);
}

QString Paper::authors() const {
    QStringList names;
    for (const Author& one : author) {
        if (one.name) {
            names.append(*one.name);
            continue;
        }
        QStringList parts;
        if (one.given)
            parts.append(*one.given);
        if (one.family)
            parts.append(*one.family);
        names.append(parts.join(u' '));
    }
    return names.join(u", "_s);
}

std::optional<QString> Paper::summary() const {
    if (!abstract)
        return std::nullopt;
    static const QRegularExpression tags(u"<[^>]+>"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    QString plain = *abstract;
    plain.replace(tags, u" "_s);
    return plain.split(blanks, Qt::SkipEmptyParts).join(u' ');
}
