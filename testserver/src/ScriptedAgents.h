#pragma once

#include "Fixture.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ots {

//! Fixture rules "when X writes in room R (matching a pattern), agent A posts these events
//! after these delays". Posts are templates: "{{run_id}}", "{{trigger_event_id}}",
//! "{{trigger_body}}", "{{trigger_sender}}", "{{room_id}}", "{{event:N}}" (the id of the N-th
//! post of the same run) and "{{now_ms}}" or "{{now_ms+D}}" (a number when it is the whole text).
//! A message carrying "com.orvanta.control" addresses a run and starts none; a stop of a run that
//! still has posts to come replaces them by its rule's "on_stop" posts. An answer that replies to
//! a post of such a run replaces them by the rule's "on_answer" posts for its "answer", in which
//! "{{answer_event_id}}" is the answer's event id.
class ScriptedAgents {
public:
    ScriptedAgents(State& state, std::vector<AgentRule> rules);
    ~ScriptedAgents();
    //! Makes every post still to come due now; answers how many there were.
    size_t hurry();

private:
    //! What goes on in place of the rest of a run: its posts, with template values to add.
    struct Replacement {
        const json* posts = nullptr;
        std::map<std::string, std::string> vars;
    };
    struct Run {
        const AgentRule* rule;
        //! The rule's posts, or its stop posts once the run was stopped.
        const json* posts;
        //! Guarded by mutex_: what goes on in place of the rest, once stopped.
        Replacement instead;
        std::map<std::string, std::string> vars;
        std::vector<std::string> posted;
        //! The post being sent, or the one to send next; the loop changes it with mutex_ held.
        size_t next = 0;
        //! One clock reading per post, so offsets inside a post ("now_ms-300") stay exact.
        int64_t now = 0;
        //! Guarded by mutex_: nothing more of these posts is scheduled.
        bool stopped = false;
        //! Guarded by mutex_: its next post is due at once (hurried while a post was going out).
        bool hurried = false;
    };
    //! The replacement of the rest of a run, without posts when it is not the run addressed.
    using Replacer = std::function<Replacement(const Run&)>;
    struct Due {
        std::chrono::steady_clock::time_point at;
        std::shared_ptr<Run> run;
    };

    void observe(const std::vector<NewEvent>& events);
    void trigger(const AgentRule& rule, const json& event, const std::string& room);
    void stop(const json& control, const std::string& sender, const std::string& room);
    //! True when the answer went to a run waiting for it.
    bool answerRun(const json& event, const std::string& room);
    //! Ends the first run still to post that `replacer` addresses; true when there was one.
    bool replaceRest(const Replacer& replacer);
    //! The same run, going on with the posts that replaced the rest of it (stop or answer posts).
    static std::shared_ptr<Run> stopAnswer(const Run& stopped);
    void schedule(std::shared_ptr<Run> run);
    //! schedule() with mutex_ held.
    void enqueue(std::shared_ptr<Run> run);
    //! With mutex_ held: whether a post follows the one `run` is sending.
    static bool hasPostAfter(const Run& run);
    void loop();
    //! Sends the run's next post; false when the agent could not.
    bool post(Run& run);
    json expand(const json& value, const Run& run) const;
    std::string substitute(const std::string& text, const Run& run) const;

    State& state_;
    std::vector<AgentRule> rules_;
    std::set<size_t> spent_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Due> queue_;
    //! The run whose post is being sent, outside the queue meanwhile.
    std::shared_ptr<Run> posting_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ots
