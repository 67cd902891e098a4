/*
 * Checks the speech draft as a plain value, without audio or a recogniser: a test puts a draft in
 * some phase, calls an operation and compares the fields. The tables expect results to be taken in
 * while a draft is recording or transcribing and to be ignored under a foreign id. Text can be
 * taken out or accepted once the draft is editing. Failures and interruptions also decide what
 * becomes of a send that was waiting for the transcript.
 */
#include "Voice/SpeechDraftTests.h"

#include "Voice/SpeechDraft.h"

#include <QTest>

using Phase = SpeechDraft::Phase;
// These types are columns of the data tables, and QTest needs a meta type for them, the optional
// ones included.
Q_DECLARE_METATYPE(SpeechDraft::Phase)
Q_DECLARE_METATYPE(SpeechLanguage)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<SpeechLanguage>)

namespace {

// Sets the phase and the text directly, so a test can start anywhere without running through a
// dictation. The scope is the one the takeTranscript rows use when a take is meant to succeed.
SpeechDraft draftIn(Phase phase, const QString& text = {},
                    SpeechLanguage language = SpeechLanguage::chinese) {
    SpeechDraft draft(QStringLiteral("!room:example|"), language);
    draft.phase = phase;
    draft.text = text;
    return draft;
}

SpeechDraft::SendRequest sendRequest() {
    return {SendRoute::message(), QStringLiteral("TX-1")};
}

// Has the column's full type, which a bare std::nullopt streamed into a row would not have.
const std::optional<QString> none;

} // namespace

void SpeechDraftTests::receive_data() {
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<SpeechLanguage>("language");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("final");
    QTest::addColumn<Phase>("after");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("failure");

    const SpeechLanguage zh = SpeechLanguage::chinese;
    const SpeechLanguage en = SpeechLanguage::english;
    // A partial result replaces the earlier text and is not added to it: "hello" gives way to
    // "hello there", with the white space at both ends gone.
    QTest::newRow("partial replaces, trimmed")
        << Phase::recording << en << "hello"
        << "  hello there \n"
        << false << Phase::recording << "hello there" << none;
    QTest::newRow("final moves to editing")
        << Phase::transcribing << en << "hello"
        << "hello world" << true << Phase::editing << "hello world" << none;
    // U+2028 is the line separator, so the text received is white space throughout and must not
    // wipe out what was heard before.
    QTest::newRow("blank partial keeps the text")
        << Phase::recording << en << "hello"
        << " \n\t\u2028" << false << Phase::recording << "hello" << none;
    // A blank final result still ends the dictation. Text heard earlier is kept for editing, with
    // a failure saying that it is incomplete; without such text, in the row below, the draft goes
    // back to ready.
    QTest::newRow("blank final after text keeps it")
        << Phase::recording << en << "hello"
        << "\n " << true << Phase::editing << "hello"
        << std::optional(QStringLiteral("未收到完整转写，已保留部分文字。"));
    QTest::newRow("blank final without text")
        << Phase::transcribing << en << ""
        << "" << true << Phase::ready << ""
        << std::optional(QStringLiteral("未识别到文字，可以重试。"));
    // The conversion hangs on the draft's language and not on the characters: 這是 becomes 这是 here
    // but stays as it is in the English row below.
    QTest::newRow("traditional becomes simplified in Chinese")
        << Phase::recording << zh << ""
        << "這是語音輸入，請發送" << false << Phase::recording << "这是语音输入，请发送" << none;
    QTest::newRow("simplified stays simplified")
        << Phase::recording << zh << ""
        << "这是语音" << true << Phase::editing << "这是语音" << none;
    QTest::newRow("English text stays as received")
        << Phase::recording << en << ""
        << " 這是 " << false << Phase::recording << "這是" << none;
}

void SpeechDraftTests::receive() {
    QFETCH(Phase, phase);
    QFETCH(SpeechLanguage, language);
    QFETCH(QString, before);
    QFETCH(QString, received);
    QFETCH(bool, final);
    SpeechDraft draft = draftIn(phase, before, language);
    // Uses the draft's own id, because a result under any other id would be ignored.
    draft.receive(draft.id(), received, final);
    QTEST(draft.phase, "after");
    QTEST(draft.text, "text");
    QTEST(draft.failure, "failure");
}

void SpeechDraftTests::lateResultsChangeNothing_data() {
    // The rows cover two separate reasons to ignore a result: an id from another dictation, and a
    // phase in which this draft expects none.
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<bool>("sameID");
    QTest::addColumn<bool>("final");

    QTest::newRow("another dictation, partial") << Phase::recording << false << false;
    QTest::newRow("another dictation, final") << Phase::transcribing << false << true;
    QTest::newRow("editing, partial") << Phase::editing << true << false;
    QTest::newRow("editing, final") << Phase::editing << true << true;
    QTest::newRow("ready, final") << Phase::ready << true << true;
    QTest::newRow("requesting, final") << Phase::requesting << true << true;
}

void SpeechDraftTests::lateResultsChangeNothing() {
    QFETCH(Phase, phase);
    QFETCH(bool, sameID);
    QFETCH(bool, final);
    SpeechDraft draft = draftIn(phase, QStringLiteral("kept"));
    const SpeechDraft before = draft;
    // A new UUID plays the id of another dictation.
    draft.receive(sameID ? draft.id() : QUuid::createUuid(), QStringLiteral("late"), final);
    QCOMPARE(draft, before);
    // An empty final result takes another path than one with text, since it can set a failure, so
    // it has to be ignored too.
    draft.receive(sameID ? draft.id() : QUuid::createUuid(), QString(), true);
    QCOMPARE(draft, before);
}

void SpeechDraftTests::takeTranscript_data() {
    QTest::addColumn<QString>("scope");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("failure");
    QTest::addColumn<bool>("usePartial");
    QTest::addColumn<QString>("composer");
    QTest::addColumn<std::optional<QString>>("result");

    const QString scope = QStringLiteral("!room:example|");
    const std::optional<QString> failed(QStringLiteral("转写超时，请检查识别结果或重试。"));
    QTest::newRow("empty composer") << scope << Phase::editing << "你好" << none << false << ""
                                    << std::optional(QStringLiteral("你好"));
    // The transcript goes behind the composer's text with one blank between them, unless that text
    // is empty or already ends in white space: "hello" and "world" give "hello world", "hello\n"
    // and "world" give "hello\nworld".
    QTest::newRow("letter gets a blank") << scope << Phase::editing << "world" << none << false
                                         << "hello" << std::optional(QStringLiteral("hello world"));
    QTest::newRow("Chinese character gets a blank")
        << scope << Phase::editing << "世界" << none << false << "你好"
        << std::optional(QStringLiteral("你好 世界"));
    QTest::newRow("trailing blank adds none")
        << scope << Phase::editing << "world" << none << false << "hello "
        << std::optional(QStringLiteral("hello world"));
    QTest::newRow("trailing line break adds none")
        << scope << Phase::editing << "world" << none << false << "hello\n"
        << std::optional(QStringLiteral("hello\nworld"));
    // The room is the same but the scope differs, so a transcript dictated in one thread does not
    // end up in another.
    QTest::newRow("another thread") << QStringLiteral("!room:example|$root") << Phase::editing
                                    << "world" << none << false << "" << none;
    // A draft with a failure may hold just part of what was said, so its text is withheld unless
    // the caller asks for partial text.
    QTest::newRow("failure without the flag")
        << scope << Phase::editing << "part" << failed << false << "" << none;
    QTest::newRow("failure with the flag") << scope << Phase::editing << "part" << failed << true
                                           << "a" << std::optional(QStringLiteral("a part"));
    // The flag lifts the check for a failure but not the one for the phase: text that may still
    // change is not given out.
    QTest::newRow("still transcribing")
        << scope << Phase::transcribing << "part" << none << true << "" << none;
    QTest::newRow("blank transcript")
        << scope << Phase::editing << " " << none << false << "" << none;
}

void SpeechDraftTests::takeTranscript() {
    QFETCH(QString, scope);
    QFETCH(Phase, phase);
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, failure);
    QFETCH(bool, usePartial);
    QFETCH(QString, composer);
    QFETCH(std::optional<QString>, result);
    // English differs from the language of a fresh draft, so the language check further down shows
    // that the take has reset it.
    SpeechDraft draft = draftIn(phase, text, SpeechLanguage::english);
    draft.failure = failure;
    draft.pendingSend = sendRequest();
    const SpeechDraft before = draft;
    QCOMPARE(draft.takeTranscript(scope, composer, usePartial), result);
    // A refused take must leave the draft untouched, with its text and pending send, so that it
    // can still be taken later.
    if (!result) {
        QCOMPARE(draft, before);
        return;
    }
    // A take empties the draft: a fresh one in every field, with a new id.
    QVERIFY(draft.id() != before.id());
    QCOMPARE(draft.phase, Phase::ready);
    QCOMPARE(draft.scope, QString());
    QCOMPARE(draft.language, SpeechLanguage::chinese);
    QCOMPARE(draft.text, QString());
    QCOMPARE(draft.failure, none);
    QVERIFY(!draft.pendingSend);
    // The same call again finds an empty draft and returns nothing, so one transcript cannot be
    // inserted twice.
    QCOMPARE(draft.takeTranscript(scope, composer, usePartial), none);
}

void SpeechDraftTests::accepted_data() {
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("accepted");

    QTest::newRow("editing") << Phase::editing << " done \n"
                             << std::optional(QStringLiteral("done"));
    // U+3000 is the ideographic space; the text counts as blank, and there is nothing to accept
    // even while editing.
    QTest::newRow("editing, white space") << Phase::editing << " \n\u3000" << none;
    // From here on the text is there but the phase is not editing, which alone is enough to refuse
    // it.
    QTest::newRow("ready") << Phase::ready << "done" << none;
    QTest::newRow("requesting") << Phase::requesting << "done" << none;
    QTest::newRow("recording") << Phase::recording << "done" << none;
    QTest::newRow("transcribing") << Phase::transcribing << "done" << none;
}

void SpeechDraftTests::accepted() {
    QFETCH(Phase, phase);
    QFETCH(QString, text);
    QTEST(draftIn(phase, text).accepted(), "accepted");
}

void SpeechDraftTests::failDropsThePendingSend_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Phase>("after");

    // Text that was already heard stays open for editing after a failure; with none, the draft
    // returns to ready for another attempt.
    QTest::newRow("with text") << "part" << Phase::editing;
    QTest::newRow("without text") << "" << Phase::ready;
}

void SpeechDraftTests::failDropsThePendingSend() {
    QFETCH(QString, text);
    SpeechDraft draft = draftIn(Phase::transcribing, text);
    draft.pendingSend = sendRequest();
    const QUuid id = draft.id();
    draft.fail(QStringLiteral("转写超时，请检查识别结果或重试。"));
    // Were the send kept, an incomplete transcript could go out without the user having looked at
    // it.
    QVERIFY(!draft.pendingSend);
    QCOMPARE(draft.failure, std::optional(QStringLiteral("转写超时，请检查识别结果或重试。")));
    QTEST(draft.phase, "after");
    QCOMPARE(draft.text, text);
    // A failure keeps the id and the scope, unlike a take, which starts a fresh draft.
    QCOMPARE(draft.id(), id);
    QCOMPARE(draft.scope, QStringLiteral("!room:example|"));
}

void SpeechDraftTests::interrupt_data() {
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Phase>("after");
    QTest::addColumn<std::optional<QString>>("failure");

    // An interrupted recording ends like a failure: ready when nothing was heard, editing when
    // some text was, each with its own message.
    QTest::newRow("recording, nothing heard")
        << Phase::recording << "" << Phase::ready
        << std::optional(QStringLiteral("录音已中断，请重试。"));
    QTest::newRow("recording, part heard")
        << Phase::recording << "part" << Phase::editing
        << std::optional(QStringLiteral("录音已中断，已保留部分转写文字。"));
    // In this row and the two below nothing is being recorded, so the interruption leaves phase
    // and failure alone. A transcription goes on to its result.
    QTest::newRow("transcribing") << Phase::transcribing << "part" << Phase::transcribing << none;
    QTest::newRow("requesting") << Phase::requesting << "" << Phase::requesting << none;
    QTest::newRow("editing") << Phase::editing << "part" << Phase::editing << none;
}

void SpeechDraftTests::interrupt() {
    QFETCH(Phase, phase);
    QFETCH(QString, text);
    SpeechDraft draft = draftIn(phase, text);
    draft.pendingSend = sendRequest();
    draft.interrupt();
    QTEST(draft.phase, "after");
    QTEST(draft.failure, "failure");
    // Holds in both directions: an interrupt that sets a failure drops the send, and one that
    // changes nothing keeps it.
    QCOMPARE(draft.pendingSend.has_value(), !draft.failure.has_value());
    QCOMPARE(draft.text, text);
}

void SpeechDraftTests::languageRawValues_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<SpeechLanguage>>("language");
    QTest::addColumn<QString>("locale");

    QTest::newRow("Chinese") << "中文" << std::optional<SpeechLanguage>(SpeechLanguage::chinese)
                             << "zh_CN";
    QTest::newRow("English") << "English" << std::optional<SpeechLanguage>(SpeechLanguage::english)
                             << "en_US";
    // Raw values have to match exactly: neither another case nor the enumerator's name finds a
    // language.
    QTest::newRow("lower case is none") << "english" << std::optional<SpeechLanguage>() << "";
    QTest::newRow("case name is none") << "chinese" << std::optional<SpeechLanguage>() << "";
    QTest::newRow("empty is none") << "" << std::optional<SpeechLanguage>() << "";
}

void SpeechDraftTests::languageRawValues() {
    QFETCH(QString, raw);
    QFETCH(std::optional<SpeechLanguage>, language);
    QFETCH(QString, locale);
    QCOMPARE(SpeechLanguage::fromRawValue(raw), language);
    // Rows without a language have nothing to convert back, and their empty locale column is not
    // read.
    if (language) {
        QCOMPARE(language->rawValue(), raw);
        QCOMPARE(language->locale().name(), locale);
    }
}

// Each draft is created and fed under the same default locale, so the test holds whether the
// system language is looked up on creation or on receiving.
void SpeechDraftTests::systemLanguageFollowsTheLocale() {
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("zh_TW")));
    SpeechDraft chinese = draftIn(Phase::recording, {}, SpeechLanguage::system);
    chinese.receive(chinese.id(), QStringLiteral("語音"), false);
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    SpeechDraft english = draftIn(Phase::recording, {}, SpeechLanguage::system);
    english.receive(english.id(), QStringLiteral("語音"), false);
    // The default locale belongs to the whole process, so it is put back before the checks, any of
    // which may return early.
    QLocale::setDefault(before);
    // Even the zh_TW locale yields simplified characters: what counts is that the language is
    // Chinese, not which script the region uses.
    QCOMPARE(chinese.text, QStringLiteral("语音"));
    QCOMPARE(english.text, QStringLiteral("語音"));
    // The lists are compared in order, so moving a language within allCases fails here.
    QCOMPARE(SpeechLanguage::allCases(),
             (QList<SpeechLanguage>{SpeechLanguage::chinese, SpeechLanguage::english,
                                    SpeechLanguage::system}));
    QCOMPARE(SpeechLanguage(SpeechLanguage::system).rawValue(), QStringLiteral("系统语言"));
}

QTEST_GUILESS_MAIN(SpeechDraftTests)
