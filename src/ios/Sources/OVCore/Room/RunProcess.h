#pragma once

#include "JSON/JSONValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

//! The folded steps of an agent run: one step per thinking block or tool call, updated in place
//! when a later block reports on the same step.
struct RunProcess {
    //! One thinking block or tool call. The members of its block that the run views read are
    //! taken into typed fields whenever the block changes, so that drawing rows reads no JSON.
    class Step {
    public:
        Step(QString id, JSONObject data);

        //! "call:" + tool call id, or "event:" + message id + ":" + block index.
        QString id;

        const JSONObject& data() const { return m_block->data; }
        void insert(const QString& key, const JSONValue& value);
        void remove(const QString& key);
        //! Takes a later report's members over this step's.
        void merge(const Step& report);

        bool thinking() const { return m_block->thinking; }
        bool running() const { return m_block->running; }
        bool failed() const { return m_block->failed; }
        const std::optional<QString>& status() const { return m_block->status; }
        const std::optional<QString>& toolName() const { return m_block->toolName; }
        const std::optional<QString>& subagentAction() const { return m_block->subagentAction; }
        //! A thinking block's "content", else its "text".
        const std::optional<QString>& thinkingText() const { return m_block->thinkingText; }
        //! "arguments", else "args": an object, the object that JSON text decodes to, or other
        //! text as {"value": text}; empty otherwise.
        const JSONObject& arguments() const { return m_block->arguments; }
        //! "result" when it is an object.
        const JSONObject* result() const { return m_block->result ? &*m_block->result : nullptr; }
        //! The coordination tool's receipt, with "ok" false when it reports an error.
        const std::optional<JSONObject>& tarnwickReceipt() const { return m_block->receipt; }
        std::optional<JSONObject> taskReceipt() const;
        std::optional<QString> failureReason() const;

    private:
        //! The block with its members read; shared by the copies of a step, as rows are folded.
        struct Block {
            explicit Block(JSONObject data);

            JSONObject data;
            bool thinking = false;
            bool running = false;
            bool failed = false;
            std::optional<QString> status;
            std::optional<QString> toolName;
            std::optional<QString> subagentAction;
            std::optional<QString> thinkingText;
            JSONObject arguments;
            std::optional<JSONObject> result;
            std::optional<JSONObject> receipt;
        };

        std::shared_ptr<const Block> m_block;
    };

    QList<Step> steps;
    //! Set by execution states and run ends; absent while nothing has set it.
    std::optional<QString> status;
    //! Step id → place in `steps`, made only once a run has many steps: most have a few, found
    //! faster in turn, and a hash takes over a kilobyte for each run message of a room.
    QHash<QString, int> indices;

    int calls() const;
    int failures() const;
    //! The last running step, else the last step; none without steps.
    const Step* current() const;

    //! Adds a step or merges it into the known step with its id. A late "running" report never
    //! reopens a step that already has another status.
    void append(const Step& step);
    //! The place in `steps` of the step with that id.
    std::optional<qsizetype> indexOf(const QString& id) const;

    //! How long the agent thought after its last tool call finished, at `time`; none when the
    //! last step is no finished call or an earlier call was still open.
    static std::optional<JSONValue> thoughtInterval(const QList<JSONObject>& steps, double time);
};

//! One piece of a run message: a standalone block, or a run of thinking and tool blocks.
struct RunSegment {
    //! Index of the block that starts the segment.
    int id = 0;
    JSONObject block;
    std::optional<RunProcess> process;
};
